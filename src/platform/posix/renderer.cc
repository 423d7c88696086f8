#include "platform/posix/renderer.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/posix/signals.h"

namespace codewash {
namespace {

// The terminal's size; 80x25 is assumed when it will not say.
void ReadSize(TerminalCaps& caps) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    caps.rows = size.ws_row;
    caps.columns = size.ws_col;
  } else {
    caps.rows = Screen::kRows;
    caps.columns = Screen::kColumns;
  }
}

}  // namespace

bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

TerminalRenderer::TerminalRenderer(bool use_terminal, ByteSink sink)
    : active_(use_terminal && (sink != nullptr || isatty(STDOUT_FILENO))), sink_(std::move(sink)) {
  if (!active_ || sink_) return;
  caps_.utf8 = LocaleIsUtf8();
  const char* no_colour = std::getenv("NO_COLOR");
  caps_.colour = no_colour == nullptr || *no_colour == '\0';
  ReadSize(caps_);
}

TerminalRenderer::~TerminalRenderer() { GiveBack(); }

void TerminalRenderer::Send(const std::string& bytes) {
  if (sink_) {
    if (!sink_(bytes)) active_ = false;
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd output{STDOUT_FILENO, POLLOUT, 0};  // someone made the terminal non-blocking
      poll(&output, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      active_ = false;  // the terminal has gone; stop drawing
      return;
    }
  }
}

void TerminalRenderer::CheckResize() {
  if (sink_ || !TakeResize()) return;  // a sink's terminal keeps its size
  ReadSize(caps_);
  view_.known = false;  // what a resize did to the terminal's contents is anyone's guess
  pacer_.Ask();
}

void TerminalRenderer::Draw(std::uint64_t now_ns) {
  pacer_.Drawn(now_ns);
  const Frame frame = Frame::Of(*screen_);
  drawn_version_ = screen_->Version();
  // Each frame is one synchronized update: a terminal that knows the mode shows it whole,
  // one that does not ignores the two marks.
  out_.assign(kBeginUpdate);
  AppendFrameUpdate(frame, caps_, view_, out_);
  if (out_.size() == kBeginUpdate.size()) return;
  out_ += kEndUpdate;
  // The restore text goes first: a signal that lands while the frame is on its way must
  // already undo what the frame does.
  restore_ = std::string(kEndUpdate) + RestoreText(view_, caps_);
  SetSignalRestoreText(restore_);
  Send(out_);
}

void TerminalRenderer::Present(const Screen& screen, std::uint64_t now_ns) {
  if (!active_) return;
  screen_ = &screen;
  CheckResize();
  // Cheap when nothing moved: no copy of the screen. The cursor is not counted as a
  // change by Version(), so it is compared apart.
  if (pacer_.drawn_once() && view_.known && screen.Version() == drawn_version_ &&
      view_.shown.cursor_row == screen.CursorRow() &&
      view_.shown.cursor_column == std::min(screen.CursorColumn(), Screen::kColumns) &&
      view_.shown.cursor_visible == screen.CursorVisible()) {
    return;
  }
  pacer_.Ask();
  FlushDue(now_ns);
}

void TerminalRenderer::FlushDue(std::uint64_t now_ns) {
  if (!active_) return;
  CheckResize();
  if (!pacer_.waiting() || screen_ == nullptr || !pacer_.Due(now_ns)) return;
  Draw(now_ns);
}

std::optional<std::uint64_t> TerminalRenderer::PendingDue() const {
  if (!active_ || screen_ == nullptr) return std::nullopt;
  return pacer_.WaitingDue();
}

void TerminalRenderer::Finish(const Screen& screen) {
  if (!active_) return;
  screen_ = &screen;
  CheckResize();
  Draw(pacer_.last_frame_ns());
  GiveBack();
}

void TerminalRenderer::Bell() {
  if (active_) Send("\a");
}

void TerminalRenderer::GiveBack() {
  if (!active_) return;
  if (!restore_.empty()) Send(restore_);
  active_ = false;
  screen_ = nullptr;
  SetSignalRestoreText("");
}

}  // namespace codewash
