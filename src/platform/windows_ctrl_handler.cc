/*
 * Puts the console's colours, cursor and input modes back when a control event arrives, then lets
 * Windows end the process. Arming stores what to restore and raises the armed flag before
 * installing the handler, which runs on a thread of its own and reads that shared state.
 */
#include "platform/windows_ctrl_handler.h"

#include <windows.h>

#include <atomic>

namespace codewash {
namespace {

struct CtrlState {
  ConsoleRestore restore;
  std::atomic<bool> armed{false};
  std::atomic<int> row{-1};
  std::atomic<int> column{0};
};

CtrlState g_ctrl;

BOOL WINAPI OnCtrlEvent(DWORD) {
  if (!g_ctrl.armed.load()) return FALSE;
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
  // Not handled: Windows goes on to its default, which ends the process.
  return FALSE;
}

}  // namespace

void ArmConsoleCtrlHandler(const ConsoleRestore& restore) {
  if (g_ctrl.armed.load()) return;
  g_ctrl.restore = restore;
  // Forgets the row of an earlier arming; until a new one is set the cursor stays put.
  g_ctrl.row = -1;
  g_ctrl.armed = true;  // the restore data is complete before the handler may read it
  SetConsoleCtrlHandler(OnCtrlEvent, TRUE);
}

void DisarmConsoleCtrlHandler() {
  if (!g_ctrl.armed.load()) return;
  SetConsoleCtrlHandler(OnCtrlEvent, FALSE);
  g_ctrl.armed = false;
}

void SetCtrlRestoreCursor(int row, int column) {
  // The handler loads the row first, so storing the column before it means a newly seen row never
  // comes with an older column.
  g_ctrl.column = column;
  g_ctrl.row = row;
}

}  // namespace codewash
