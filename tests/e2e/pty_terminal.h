#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codewash {

/// Appends the UTF-8 bytes of `c`.
void AppendUtf8(std::string& out, char32_t c);

/// How long an end-to-end wait goes on before it counts as a failure. Every wait ends as soon
/// as what it waits for happens, so this only has to be long enough that a loaded machine
/// (two cores running the whole suite) slows a test down but never fails it.
inline constexpr std::chrono::seconds kPatience{120};

/// A real terminal for end-to-end tests: runs a command under a pseudo-terminal and reads
/// what it draws back through libvterm. Rows and columns count from 1, as on the program's
/// screen. Every wait has a deadline; nothing sleeps for a fixed time.
class PtyTerminal {
 public:
  using Clock = std::chrono::steady_clock;

  /// One cell as the terminal shows it.
  struct Cell {
    char32_t ch = U' ';  ///< U' ' for an empty cell
    int fg = -1;         ///< palette index 0-255; -1 the default colour, -2 an RGB colour
    int bg = -1;
    bool bold = false;
    bool reverse = false;
  };

  /// How the child ended: its exit code, or the signal that killed it.
  struct Exit {
    int code = -1;   ///< -1 when killed by a signal
    int signal = 0;  ///< 0 when it exited
  };

  PtyTerminal(int rows = 25, int columns = 80);
  /// Kills a child that still runs.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  /// A UTF-8 environment for children: LANG and LC_ALL C.UTF-8, TERM xterm, and PATH,
  /// HOME, TMPDIR and the sanitizer options passed on from this process.
  static std::vector<std::string> Utf8Environment();

  /// Starts `argv` (argv[0] found on PATH unless it holds "/") with exactly `env` as its
  /// environment, in `cwd` unless empty, every signal at its default. One child per
  /// terminal.
  void Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
           const std::string& cwd = "");

  /// Reads what arrives until `done()` holds or the deadline passes; true when it held.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  /// Waits until `text` (UTF-8) stands somewhere on one row of the screen.
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kPatience);
  /// Waits for the child to end and reads everything it wrote; empty on timeout.
  std::optional<Exit> WaitExit(std::chrono::milliseconds timeout = kPatience);

  /// Types `bytes` as keys ("\x03" is Ctrl-C, which the line discipline turns into SIGINT).
  void SendKeys(std::string_view bytes);
  /// Sends `signal_number` to the child.
  void Signal(int signal_number);
  /// Changes the terminal's size; the child gets SIGWINCH.
  void Resize(int rows, int columns);

  /// The row as UTF-8 text, empty cells as blanks, trailing blanks kept.
  std::string RowText(int row) const;
  /// `count` cells of the row from `column` on, as UTF-8 text.
  std::string TextAt(int row, int column, int count) const;
  /// The whole screen, rows joined with "\n", for failure messages.
  std::string ScreenText() const;
  Cell CellAt(int row, int column) const;
  /// The cursor as the terminal has it.
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursor_visible_; }
  /// True when no SGR attribute is left set: default colours, no bold, reverse or the like.
  bool PenIsDefault() const;
  /// True once the child switched to the alternate screen.
  bool UsedAlternateScreen() const { return used_alternate_screen_; }
  int Bells() const { return bells_; }
  /// Every byte read from the terminal so far, unparsed.
  const std::string& Output() const { return output_; }
  /// The terminal's current modes (ICANON, ECHO...), as the child left them.
  termios Modes() const;
  /// The child's process id, -1 before Run().
  pid_t pid() const { return child_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  static int OnSetTermProp(VTermProp prop, VTermValue* value, void* user);
  static int OnBell(void* user);
  static void OnOutput(const char* bytes, std::size_t length, void* user);
  /// Reads once, waiting at most `timeout`; false at the end of the child's output.
  bool ReadSome(std::chrono::milliseconds timeout);
  /// Hands the terminal the unfed bytes up to the end of the next whole frame; false when
  /// there was nothing to hand over.
  bool FeedOneFrame();

  int rows_, columns_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  int master_ = -1;
  pid_t child_ = -1;
  bool output_ended_ = false;
  std::optional<Exit> exit_;
  bool cursor_visible_ = true;
  bool used_alternate_screen_ = false;
  int bells_ = 0;
  std::string output_;
  std::string unfed_;  // read from the child, not yet handed to the terminal
};

}  // namespace codewash
