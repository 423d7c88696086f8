#include "platform/posix/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/posix/temporaries.h"

namespace codewash {
namespace {

// The other signals whose default ends the program; the run has no use for them. Their
// handler removes the temporaries and gives the terminal back, then lets the signal do its
// usual work, so the parent still sees the program killed by it.
constexpr int kDyingSignals[] = {
    SIGQUIT, SIGABRT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
};
constexpr int kSignalCount = sizeof kDyingSignals / sizeof kDyingSignals[0];
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];
// Sent to a thread only to cut its system call short; ignored by default, so catching it
// changes nothing for anyone else who sends it.
constexpr int kWakeSignal = SIGURG;

static_assert(std::atomic<int>::is_always_lock_free, "the handlers share these with threads");

// Two buffers: the text being replaced is never the one the handler may be reading.
struct SignalState {
  char text[2][128];
  std::size_t length[2];
  std::atomic<int> current;
  termios modes;
  std::atomic<int> have_modes;
  std::atomic<int> resized;
  struct sigaction previous[kSignalCount];
  bool caught[kSignalCount];
  struct sigaction previous_winch;
  struct sigaction previous_stop;
  bool caught_stop;
  bool armed;
  std::atomic<int> end_signal;
  int end_pipe[2] = {-1, -1};
  struct sigaction previous_end[kEndSignalCount];
  bool caught_end[kEndSignalCount];
  struct sigaction previous_file_size;
  bool ignored_file_size;
  struct sigaction previous_wake;
  bool end_armed;
};

SignalState g_signals;

void GiveTerminalBack() {
  const int which = g_signals.current;
  const char* text = g_signals.text[which];
  std::size_t left = g_signals.length[which];
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, text, left);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) {
      text += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  if (g_signals.have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_signals.modes);
}

void OnDyingSignal(int signal_number) {
  const int saved_errno = errno;
  RemoveNotedTemporaries();
  GiveTerminalBack();
  errno = saved_errno;
  // The handler was installed with SA_RESETHAND and SA_NODEFER: this raise meets the
  // default action at once.
  raise(signal_number);
}

// Only a note: the program looks at its reads, waits and lines and ends through its own
// path, which writes what it has and gives the terminal back.
void OnEndSignal(int signal_number) {
  const int saved_errno = errno;
  int none = 0;
  if (!g_signals.end_signal.compare_exchange_strong(none, signal_number)) {
    // Asked twice: whatever holds the program up, the user wants it gone now.
    RemoveNotedTemporaries();
    GiveTerminalBack();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
  } else {
    const char byte = 1;
    if (g_signals.end_pipe[1] >= 0) (void)!::write(g_signals.end_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void OnResize(int) { g_signals.resized = 1; }

// Only the interruption matters: the thread's call returns with EINTR and it looks again.
void OnWake(int) {}

// The threads in a call that may wait for as long as another process likes.
std::mutex g_waiting_lock;
std::vector<pthread_t> g_waiting;

// Ctrl-Z: the shell gets its terminal back while the program is stopped, and on SIGCONT the
// program takes it again and draws the whole screen anew, since anything may be on it now.
// SIGSTOP rather than the default SIGTSTP, which the kernel drops for an orphaned group.
void OnStopSignal(int) {
  const int saved_errno = errno;
  termios running;
  const bool have_running = tcgetattr(STDIN_FILENO, &running) == 0;
  GiveTerminalBack();
  raise(SIGSTOP);
  if (have_running && g_signals.have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &running);
  g_signals.resized = 1;
  errno = saved_errno;
}

// Installs `handler` for the signal unless the signal is ignored (nohup) or someone else
// handles it: then it stays theirs. True when installed; `previous` holds what to put back.
bool CatchUnlessTaken(int signal_number, void (*handler)(int), int flags,
                      struct sigaction* previous) {
  struct sigaction old {};
  sigaction(signal_number, nullptr, &old);
  if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return sigaction(signal_number, &action, previous) == 0;
}

}  // namespace

void ArmEndSignals() {
  if (g_signals.end_armed) return;
  g_signals.end_armed = true;
  g_signals.end_signal = 0;
  if (pipe2(g_signals.end_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_signals.end_pipe[0] = g_signals.end_pipe[1] = -1;
  }
  for (int i = 0; i < kEndSignalCount; ++i) {
    // No SA_RESTART: a read or wait that blocks returns, and the program looks at the flag.
    g_signals.caught_end[i] =
        CatchUnlessTaken(kEndSignals[i], OnEndSignal, SA_NODEFER, &g_signals.previous_end[i]);
  }
  for (int i = 0; i < kSignalCount; ++i) {
    g_signals.caught[i] = CatchUnlessTaken(kDyingSignals[i], OnDyingSignal,
                                           SA_RESETHAND | SA_NODEFER, &g_signals.previous[i]);
  }
  // Ours whatever it was before: an ignored one would wake nobody.
  struct sigaction wake {};
  wake.sa_handler = OnWake;
  sigemptyset(&wake.sa_mask);
  sigaction(kWakeSignal, &wake, &g_signals.previous_wake);
  // A file-size limit (ulimit -f) would kill the program mid-write, without a word and with
  // the terminal as the run left it: ignored, the write fails with EFBIG instead, and the
  // run ends through its full-disk path.
  g_signals.ignored_file_size = false;
  struct sigaction old_file_size {};
  sigaction(SIGXFSZ, nullptr, &old_file_size);
  if (old_file_size.sa_handler == SIG_DFL && !(old_file_size.sa_flags & SA_SIGINFO)) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    g_signals.ignored_file_size = sigaction(SIGXFSZ, &ignore, &g_signals.previous_file_size) == 0;
  }
}

void DisarmEndSignals() {
  if (!g_signals.end_armed) return;
  for (int i = 0; i < kEndSignalCount; ++i) {
    if (g_signals.caught_end[i]) sigaction(kEndSignals[i], &g_signals.previous_end[i], nullptr);
    g_signals.caught_end[i] = false;
  }
  for (int i = 0; i < kSignalCount; ++i) {
    if (g_signals.caught[i]) sigaction(kDyingSignals[i], &g_signals.previous[i], nullptr);
    g_signals.caught[i] = false;
  }
  sigaction(kWakeSignal, &g_signals.previous_wake, nullptr);
  if (g_signals.ignored_file_size) sigaction(SIGXFSZ, &g_signals.previous_file_size, nullptr);
  g_signals.ignored_file_size = false;
  for (int& fd : g_signals.end_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  g_signals.end_armed = false;
}

int PendingEndSignal() { return g_signals.end_signal; }

int EndSignalFd() { return g_signals.end_pipe[0]; }

InterruptibleCall::InterruptibleCall() {
  std::lock_guard lock(g_waiting_lock);
  g_waiting.push_back(pthread_self());
}

InterruptibleCall::~InterruptibleCall() {
  std::lock_guard lock(g_waiting_lock);
  const auto self = std::find_if(g_waiting.begin(), g_waiting.end(), [](pthread_t thread) {
    return pthread_equal(thread, pthread_self());
  });
  if (self != g_waiting.end()) g_waiting.erase(self);
}

void InterruptWaitingCalls() {
  // Under the lock no listed thread can leave its call and end, so each one is still there.
  std::lock_guard lock(g_waiting_lock);
  for (pthread_t thread : g_waiting) pthread_kill(thread, kWakeSignal);
}

void ArmTerminalSignals() {
  if (g_signals.armed) return;
  g_signals.armed = true;
  struct sigaction winch {};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &g_signals.previous_winch);
  g_signals.caught_stop =
      CatchUnlessTaken(SIGTSTP, OnStopSignal, SA_RESTART, &g_signals.previous_stop);
}

void DisarmTerminalSignals() {
  if (!g_signals.armed) return;
  sigaction(SIGWINCH, &g_signals.previous_winch, nullptr);
  if (g_signals.caught_stop) sigaction(SIGTSTP, &g_signals.previous_stop, nullptr);
  g_signals.caught_stop = false;
  g_signals.armed = false;
}

void SetSignalRestoreText(std::string_view text) {
  const int next = 1 - g_signals.current.load();
  const std::size_t length = std::min(text.size(), sizeof g_signals.text[next]);
  std::memcpy(g_signals.text[next], text.data(), length);
  g_signals.length[next] = length;
  g_signals.current = next;  // after the text: a handler sees only a complete one
}

void SetSignalRestoreModes(const termios* modes) {
  g_signals.have_modes = 0;
  if (modes == nullptr) return;
  g_signals.modes = *modes;
  g_signals.have_modes = 1;
}

bool TakeResize() { return g_signals.resized.exchange(0) != 0; }

}  // namespace codewash
