#include "strip/strip_windows.h"

#include "runtime/handler.h"
#include "runtime/messages.h"
#include "runtime/run.h"
#include "runtime/waits.h"
#include "strip/work_files.h"
#include "window/text_windows.h"
#include "window/window_print.h"

namespace codewash {
namespace {

constexpr std::size_t kStripWidth = 77;
constexpr std::size_t kOutputRoom = 30;

// A long path keeps its end, where the file's own name stands.
std::string Shortened(std::string_view path, std::size_t room) {
  if (path.size() <= room) return std::string(path);
  return "..." + std::string(path.substr(path.size() - (room - 3)));
}

}  // namespace

std::string StripWindowFooter(std::string_view input, std::string_view output) {
  const std::string tail = " -> " + Shortened(output, kOutputRoom) + " ";
  const std::size_t room = kStripWidth - 2 - tail.size() - 4;
  if (input.size() > room) return " ..." + std::string(input.substr(input.size() - room)) + tail;
  return " " + std::string(input) + tail;
}

void OpenStripWindow(Run& run, std::string_view input) {
  TextWindows& windows = run.windows;
  OpenTextWindow(windows, {.handle = 4,
                           .top = 4,
                           .left = 2,
                           .bottom = 21,
                           .right = 78,
                           .print_fg = 1,
                           .print_bg = 0,
                           .window_fg = 1,
                           .window_bg = 0,
                           .title_color = 14,
                           .border = 1,
                           .title = ""});
  SetTextWindowColor(windows, 15, 4);
  SetTextWindowCursor(windows, 0, 1);
  PrintInTextWindow(windows, WindowPrint::kCentred, " " + std::string(kProgramName) + " ");
  SetTextWindowColor(windows, 15, 1);
  // Row 19 is the bottom frame of the 18-row interior; printing there leaves the print
  // position on the last interior row, where every echoed line then appears.
  SetTextWindowCursor(windows, 19, 1);
  PrintInTextWindow(windows, WindowPrint::kCentred,
                    StripWindowFooter(ShownInputName(run, input), run.options.output));
  ShowScreen(run);
}

void EchoLine(Run& run, std::string_view line) {
  run.echo.Add(line, 14, 0);
  ShowScreenIfDue(run);
}

void ShowDoneWindow(Run& run) {
  HandlerScope scope(run, HandlerGroup::kScreen);
  // The window keeps the cells under it, so they must be the echoed lines first.
  PaintPendingEcho(run);
  TextWindows& windows = run.windows;
  OpenTextWindow(windows, {.handle = 5,
                           .top = 12,
                           .left = 25,
                           .bottom = 15,
                           .right = 55,
                           .print_fg = 4,
                           .print_bg = 0,
                           .window_fg = 4,
                           .window_bg = 0,
                           .title_color = 14,
                           .border = 1,
                           .title = ""});
  SetTextWindowColor(windows, 15, 0);
  SetTextWindowCursor(windows, 2, 1);
  PrintInTextWindow(windows, WindowPrint::kCentred, "Done!");
  ShowScreen(run);
}

}  // namespace codewash
