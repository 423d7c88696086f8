/*
 * Takes the program from its first screen to the command tail. StartUp shows a short notice,
 * checks for file sharing, sets up the windows, paints the title row and background, and then
 * gives control to HandleCommandTail, which does not come back. All stages work on the one Run,
 * whose screen keeps the current colour and position between calls, so each stage sets both before
 * it prints.
 */
#include "startup/start_up.h"

#include <array>

#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/program_end.h"
#include "runtime/run.h"
#include "runtime/waits.h"
#include "startup/command_tail.h"
#include "strings/text.h"

namespace codewash {
namespace {

constexpr std::uint8_t kMediumShade = 177;

// Several programs may have the error log open at once, which needs file sharing.
void CheckEnvironment(Run& run) {
  // Either one is enough to go on; with neither, the message is shown and the program ends with
  // exit code 0.
  if (run.host.ShareLoaded() || run.host.NetWareShellLoaded()) return;
  run.screen.SetColor(15, 0);
  run.screen.Clear();
  CloseAllFiles(run);
  Tone(run, 1000, 1);
  ShowMessage(run, {"DOS Share / Novell not detected.  See Bramble.doc for information."});
  EndProgram(run, 0);
}

}  // namespace

void StartUp(Run& run, std::string tail) {
  run.failure.error_stage = 66;
  ArmHandler(run, HandlerGroup::kMain);
  // The screen model is always 80 columns by 25 rows.
  run.screen.SetColor(0, 0);
  run.screen.Clear();
  run.screen.Locate(1, 1);
  run.screen.SetColor(15, 0);
  run.screen.Print("Initalizing...", true);
  ShowScreen(run);
  CheckEnvironment(run);
  InitMenuBar(run.windows);
  InitTextWindows(run.windows);
  SetUpScreen(run);
  HandleCommandTail(run, std::move(tail));
}

void SetUpScreen(Run& run) {
  run.failure.error_stage = 4;
  // Lives until the function returns, so the date header is painted under it as well.
  HandlerScope scope(run, HandlerGroup::kScreen);
  Screen& screen = run.screen;
  screen.SetCursorVisible(false);
  screen.SetColor(15, 1);
  screen.Locate(1, 1);
  // CenterText("") is 80 blanks, which lay the title colour across the whole row; name and date
  // are then written over it.
  screen.Print(CenterText(""), false);
  screen.Locate(1, 12);
  screen.Print(kProgramName, true);
  ShowDateHeader(run);
  screen.SetColor(1, 4);
  const std::string shade(Screen::kColumns, static_cast<char>(kMediumShade));
  // Row 1 stays the title and row 25 is left as it was.
  for (int row = 2; row <= 24; ++row) {
    screen.Locate(row, 1);
    screen.Print(shade, false);
  }
  ShowScreen(run);
}

// Nothing here can fail on this host (the date always comes in its fixed form), so there is
// no failure for it to absorb.
void ShowDateHeader(Run& run) {
  Screen& screen = run.screen;
  screen.Locate(1, 45);
  screen.SetCursorVisible(false);
  screen.SetColor(14, 1);
  // The pieces are cut by position: "03-05-1994" gives "March ", then "05, ", then "1994".
  const std::string date = run.host.Date();
  screen.Print(MonthName(date) + " ", false);
  screen.Print(std::string(MiddleCharacters(date, 3, 2)) + ", ", false);
  screen.Print(LastCharacters(date, 4), false);
}

std::string MonthName(std::string_view date) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // Only the length and the two month digits are checked. The digits still allow 00 and 13 to 19,
  // hence the range test below.
  if (date.size() == 10 && date[0] >= '0' && date[0] <= '1' && date[1] >= '0' && date[1] <= '9') {
    const int month = (date[0] - '0') * 10 + (date[1] - '0');
    if (month >= 1 && month <= 12) return std::string(kMonths[month - 1]);
  }
  return "?MonthName?";
}

std::string CenterText(std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  // Signed, so a text longer than the row gives a negative number instead of wrapping to a huge
  // one.
  const int d = Screen::kColumns - static_cast<int>(trimmed.size());
  if (d <= 0) return std::string(trimmed);
  // An odd blank goes to the right: 5 characters leave 75 blanks, 37 before and 38 behind.
  return std::string(d / 2, ' ') + std::string(trimmed) + std::string(d - d / 2, ' ');
}

}  // namespace codewash
