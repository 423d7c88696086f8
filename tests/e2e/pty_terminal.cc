/*
 * Runs a single child under a pseudo-terminal and keeps a libvterm model of the screen it draws.
 * ReadSome takes bytes from the master descriptor into output_ and unfed_, and FeedOneFrame passes
 * them on to libvterm, whose callbacks record the cursor's visibility, the alternate screen and
 * the bells. Nothing reads in the background: the model moves on only inside WaitFor, WaitForText
 * and WaitExit, so CellAt, RowText and the cursor methods show the state as of the last wait. Run
 * has to come before keys, waits or a resize.
 */
#include "e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace codewash {
namespace {

int Colour(const VTermColor& colour, bool is_default) {
  // A default colour also carries an RGB or indexed type in libvterm, so this test has to come
  // before the type is looked at.
  if (is_default) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Any other failure drops the remaining bytes, and the caller is not told.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

// The lead byte holds the top bits and each following byte six more: U+2592 becomes 0xE2 (0xE0 |
// 2), 0x96 (0x80 | 0x16), 0x92 (0x80 | 0x12). `c` is taken as a valid code point and not checked.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

PtyTerminal::PtyTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  // Answers that libvterm makes to the child's queries go back to the child as input. libvterm
  // keeps `this` here and below, so the object must stay at one address.
  vterm_output_set_callback(vterm_, &PtyTerminal::OnOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  callbacks_.settermprop = &PtyTerminal::OnSetTermProp;
  callbacks_.bell = &PtyTerminal::OnBell;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Without this libvterm refuses a switch to the alternate screen and does not report it, so
  // used_alternate_screen_ would stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  // Once exit_ is set the child has been reaped and its pid may belong to another process, so it
  // must not be killed then. The waitpid leaves no zombie behind.
  if (child_ > 0 && !exit_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vterm_);
}

std::vector<std::string> PtyTerminal::Utf8Environment() {
  std::vector<std::string> env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TERM=xterm"};
  for (const char* name :
       {"PATH", "HOME", "TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

void PtyTerminal::Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& cwd) {
  // child_ keeps its pid after the child has ended, so a second Run throws even then. After a
  // failed forkpty it is -1 and Run may be tried again.
  if (child_ > 0) throw std::logic_error("PtyTerminal runs one child");
  if (argv.empty()) throw std::invalid_argument("empty argv");
  // Everything the child needs is built before the fork.
  std::vector<char*> args, vars;
  // The pointers lead into the caller's strings; the forked child has its own copy of that memory
  // until the exec.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    // A terminal session starts with every signal at its default and none blocked; the
    // test runner may have been started with SIGINT ignored (a background job).
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // _exit skips the exit handlers and stdio buffers copied from the parent. A failed chdir shows
    // up as exit code 126, a failed exec as 127.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // Set before execvp, which then searches the PATH given in `env` and not the parent's.
    environ = vars.data();
    execvp(args[0], args.data());
    _exit(127);
  }
  // Programs started later by this process must not inherit the master: a copy held there would
  // keep the terminal from hanging up when the destructor closes this one.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

bool PtyTerminal::FeedOneFrame() {
  // Whole frames only, one at a time, so that a wait sees every frame the program drew and
  // never half of one, however the terminal's reads cut the output.
  static constexpr std::string_view kFrameBegin = "\x1b[?2026h";
  static constexpr std::string_view kFrameEnd = "\x1b[?2026l";
  // With no marker in sight everything is fed. For "abc" followed by a begin marker and no end
  // marker, `length` is 3: "abc" goes out, and the next call finds the marker at 0 and returns
  // false until more arrives.
  std::size_t length = unfed_.size();
  const std::size_t end = unfed_.find(kFrameEnd);
  const std::size_t begin = unfed_.find(kFrameBegin);
  if (end != std::string::npos) {
    length = end + kFrameEnd.size();
  } else if (begin != std::string::npos && !output_ended_) {
    length = begin;  // the frame's end is still on its way
  }
  if (length == 0) return false;
  vterm_input_write(vterm_, unfed_.data(), length);
  unfed_.erase(0, length);
  return true;
}

bool PtyTerminal::ReadSome(std::chrono::milliseconds timeout) {
  // A frame already read goes first, so one call feeds at most one: three frames from a single
  // read take three calls, and WaitFor tests its condition after each.
  if (FeedOneFrame()) return true;
  if (output_ended_) return false;
  pollfd master{master_, POLLIN, 0};
  const int ready = poll(&master, 1, static_cast<int>(timeout.count()));
  // A timeout or an interrupted poll also returns true, which means only that the output has not
  // ended.
  if (ready <= 0) return true;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, static_cast<std::size_t>(n));
    unfed_.append(buffer, static_cast<std::size_t>(n));
    FeedOneFrame();
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  output_ended_ = true;  // EIO: every process holding the terminal has closed it
  FeedOneFrame();
  return true;
}

bool PtyTerminal::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The condition is tested before the deadline, so it gets one test even with a timeout of zero.
  while (!done()) {
    if (output_ended_ && unfed_.empty()) return false;  // nothing more will change the screen
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // The cap of 100 ms has `done` tested again while the child is silent, for conditions that no
    // output announces, such as terminal modes or a process state.
    ReadSome(std::min(left, std::chrono::milliseconds(100)));
  }
  return true;
}

bool PtyTerminal::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitFor(
      [&] {
        for (int row = 1; row <= rows_; ++row) {
          if (RowText(row).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

std::optional<PtyTerminal::Exit> PtyTerminal::WaitExit(std::chrono::milliseconds timeout) {
  // A reaped child cannot be waited for twice, so later calls return the stored result.
  if (exit_) return exit_;
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  while (true) {
    // Polling for the exit alternates with reading, because a child blocked on a full terminal
    // buffer would never get to its end. On timeout the child is left running and a later call can
    // wait again.
    const pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) break;
    if (Clock::now() >= deadline) return std::nullopt;
    if (!ReadSome(std::chrono::milliseconds(20))) {
      // The terminal is closed; the child is about to be reapable.
      if (waitpid(child_, &status, 0) == child_) break;
      return std::nullopt;
    }
  }
  // What the child wrote before it ended is still in the terminal's buffer.
  while (Clock::now() < deadline && ReadSome(std::chrono::milliseconds(100))) {
  }
  // One of the two fields is set and the other keeps its default: exit(3) gives code 3 and signal
  // 0, SIGKILL gives code -1 and signal 9.
  Exit exit;
  if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
  exit_ = exit;
  return exit_;
}

void PtyTerminal::SendKeys(std::string_view bytes) { WriteAll(master_, bytes); }

void PtyTerminal::Signal(int signal_number) {
  // After WaitExit has reaped the child, its pid may be in use by another process.
  if (child_ > 0 && !exit_) kill(child_, signal_number);
}

void PtyTerminal::Resize(int rows, int columns) {
  // Three sizes must agree: rows_ and columns_ bound the text methods, libvterm's size places what
  // is drawn, and the ioctl tells the child.
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

std::string PtyTerminal::RowText(int row) const { return TextAt(row, 1, columns_); }

std::string PtyTerminal::TextAt(int row, int first, int count) const {
  std::string text;
  // Cells past the right edge are left out: from column 79 with a count of 4, an 80-column screen
  // gives two cells. A wide character fills two cells but is appended once, so the text may hold
  // fewer characters than `count`.
  for (int column = first; column < first + count && column <= columns_; ++column) {
    VTermScreenCell cell;
    // libvterm counts from 0, so row 1, column 1 is {0, 0}.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    if (cell.chars[0] == 0xFFFFFFFF) continue;  // the right half of a wide character
    AppendUtf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
  }
  return text;
}

std::string PtyTerminal::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

PtyTerminal::Cell PtyTerminal::CellAt(int row, int column) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  Cell out;
  // The right half of a wide character comes back as 0xFFFFFFFF here, where TextAt skips it.
  out.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  out.fg = Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  out.bg = Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  out.bold = cell.attrs.bold;
  out.reverse = cell.attrs.reverse;
  return out;
}

int PtyTerminal::CursorRow() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int PtyTerminal::CursorColumn() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

bool PtyTerminal::PenIsDefault() const {
  const VTermState* state = vterm_obtain_state(vterm_);
  VTermValue value;
  // The pen is what the next character would be drawn with, not the look of a cell already on the
  // screen.
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color)) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  if (!VTERM_COLOR_IS_DEFAULT_BG(&value.color)) return false;
  for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK,
                         VTERM_ATTR_REVERSE, VTERM_ATTR_STRIKE}) {
    vterm_state_get_penattr(state, attr, &value);
    if (value.number != 0) return false;  // booleans and numbers share the storage
  }
  return true;
}

termios PtyTerminal::Modes() const {
  termios modes{};
  tcgetattr(master_, &modes);  // a pty's master reports the modes of its terminal side
  return modes;
}

int PtyTerminal::OnSetTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
  // Set once and not cleared when the child switches back, so a short visit still shows.
  if (prop == VTERM_PROP_ALTSCREEN && value->boolean) self->used_alternate_screen_ = true;
  // Returning 0 would make libvterm refuse the change, so properties not looked at here are
  // accepted too.
  return 1;
}

int PtyTerminal::OnBell(void* user) {
  ++static_cast<PtyTerminal*>(user)->bells_;
  return 1;
}

void PtyTerminal::OnOutput(const char* bytes, std::size_t length, void* user) {
  WriteAll(static_cast<PtyTerminal*>(user)->master_, std::string_view(bytes, length));
}

}  // namespace codewash
