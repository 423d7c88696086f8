#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/frame_pacer.h"
#include "platform/posix/terminal_frame.h"
#include "platform/screen.h"

namespace codewash {

/// True when the locale the user set (LC_ALL, LC_CTYPE, LANG) encodes text as UTF-8. The
/// program's own locale is left as it was.
bool LocaleIsUtf8();

/// Shows the screen on the terminal behind standard output, paced by a FramePacer. Without
/// a terminal it writes nothing at all.
class TerminalRenderer {
 public:
  /// The marks around every frame (synchronized output, DEC private mode 2026).
  static constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
  static constexpr std::string_view kEndUpdate = "\x1b[?2026l";

  /// Takes every byte the renderer writes; false when the terminal has gone.
  using ByteSink = std::function<bool(std::string_view bytes)>;

  /// Takes standard output when `use_terminal` and it is a terminal. With a `sink`, the
  /// frames of an 80x25 UTF-8 terminal go there and standard output is left alone. Writes
  /// nothing yet.
  explicit TerminalRenderer(bool use_terminal, ByteSink sink = nullptr);
  /// Gives the terminal back if Finish() has not.
  ~TerminalRenderer();
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  bool active() const { return active_; }
  /// Draws `screen` now unless the last frame is younger than a frame time; then the frame
  /// waits for FlushDue(). `screen` must live until Finish() or the next Present().
  void Present(const Screen& screen, std::uint64_t now_ns);
  /// True when a Present at `now_ns` would draw at once.
  bool FrameDue(std::uint64_t now_ns) const { return active_ && pacer_.Due(now_ns); }
  /// Draws the waiting frame, or a full one after a resize, once its time has come.
  void FlushDue(std::uint64_t now_ns);
  /// When the waiting frame may be drawn; empty when none waits.
  std::optional<std::uint64_t> PendingDue() const;
  /// Draws `screen` at once, then gives the terminal back; nothing is drawn afterwards.
  void Finish(const Screen& screen);
  /// Rings the terminal's bell.
  void Bell();
  /// Gives the terminal back without drawing again; nothing is drawn afterwards.
  void GiveBack();
  /// The restore bytes for the signal handler, kept current after every frame.
  const std::string& restore_text() const { return restore_; }

 private:
  void Draw(std::uint64_t now_ns);
  void CheckResize();
  void Send(const std::string& bytes);

  bool active_ = false;
  ByteSink sink_;
  TerminalCaps caps_;
  TerminalView view_;
  const Screen* screen_ = nullptr;
  FramePacer pacer_;
  std::uint64_t drawn_version_ = 0;
  std::string out_;
  std::string restore_;
};

}  // namespace codewash
