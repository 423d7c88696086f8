#include "platform/windows/signals.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "platform/windows/temporaries.h"

namespace codewash {
namespace {

struct CtrlState {
  std::mutex mutex;  // guards restore, which the handler's thread reads
  ConsoleRestore restore;
  std::atomic<int> signal{0};
  std::atomic<int> row{-1};
  std::atomic<int> column{0};
  std::atomic<HANDLE> run_thread{nullptr};  // the thread whose waiting read a signal cuts short
  bool armed = false;
};

CtrlState g_ctrl;

void GiveConsoleBack() {
  std::lock_guard<std::mutex> lock(g_ctrl.mutex);
  const ConsoleRestore& restore = g_ctrl.restore;
  if (restore.output != nullptr) {
    SetConsoleTextAttribute(restore.output, restore.attributes);
    const CONSOLE_CURSOR_INFO cursor{restore.cursor_size, restore.cursor_visible};
    SetConsoleCursorInfo(restore.output, &cursor);
    const int row = g_ctrl.row.load();
    if (row >= 0) {
      SetConsoleCursorPosition(
          restore.output, COORD{static_cast<SHORT>(g_ctrl.column.load()), static_cast<SHORT>(row)});
    }
  }
  if (restore.input != nullptr) SetConsoleMode(restore.input, restore.input_mode);
}

BOOL WINAPI OnCtrlEvent(DWORD event) {
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  int expected = 0;
  if (!g_ctrl.signal.compare_exchange_strong(expected, interrupt ? 2 : 1) && interrupt) {
    // Asked twice: the user will not wait for the run to notice.
    RemoveNotedTemporaries();
    GiveConsoleBack();
    return FALSE;
  }
  if (HANDLE thread = g_ctrl.run_thread.load()) CancelSynchronousIo(thread);
  // Windows ends the process as soon as the handler returns from these: give the run the
  // seconds it has to close its files. Its end ends this thread too.
  if (!interrupt) {
    Sleep(4500);
    // Time is up, and what the run has not removed yet goes with the process.
    RemoveNotedTemporaries();
  }
  return TRUE;
}

}  // namespace

void ArmEndSignals() {
  if (g_ctrl.armed) return;
  g_ctrl.armed = true;
  HANDLE thread = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  g_ctrl.run_thread = thread;
  SetConsoleCtrlHandler(OnCtrlEvent, TRUE);
}

void DisarmEndSignals() {
  if (!g_ctrl.armed) return;
  SetConsoleCtrlHandler(OnCtrlEvent, FALSE);
  if (HANDLE thread = g_ctrl.run_thread.exchange(nullptr)) CloseHandle(thread);
  g_ctrl.armed = false;
  ClearConsoleRestore();
}

void SetConsoleRestore(const ConsoleRestore& restore) {
  std::lock_guard<std::mutex> lock(g_ctrl.mutex);
  g_ctrl.restore = restore;
}

void ClearConsoleRestore() { SetConsoleRestore(ConsoleRestore{}); }

void SetCtrlRestoreCursor(int row, int column) {
  g_ctrl.column = column;
  g_ctrl.row = row;
}

int PendingEndSignal() { return g_ctrl.signal.load(); }

}  // namespace codewash
