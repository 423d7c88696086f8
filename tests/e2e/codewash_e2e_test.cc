// The real program, in a real pseudo-terminal and with no terminal at all.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/pty_terminal.h"
#include "support/scratch_dir.h"
#include "support/source_files.h"

namespace codewash {
namespace {

// vterm reads SGR colours in ANSI order: PC blue is ANSI 4, PC red ANSI 1.
constexpr int kAnsiBlue = 4;
constexpr int kAnsiRed = 1;
// ANSI numbers the bright colours 8 above the plain ones: yellow is 3, so bright yellow is 8 + 3 =
// 11.
constexpr int kAnsiYellow = 11;

// The time zone is fixed so that the date the program draws can be compared with Today(), which
// works in UTC whatever the machine's own zone is.
std::vector<std::string> Environment() {
  std::vector<std::string> env = PtyTerminal::Utf8Environment();
  env.push_back("TZ=UTC");
  return env;
}

// The date as the title row shows it, with the month spelled out and the day padded to two digits,
// as in "March 05, 2024".
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%B %d, %Y", &tm);
  return text;
}

// Each run gets a folder of its own because both write a work file of the same name; the two files
// are compared byte for byte at the end.
TEST(Codewash, StripRunInATerminalWritesWhatARunWithoutOneWrites) {
  ScratchDir with_terminal, without_terminal;
  with_terminal.Write("FILES.PCB", ExampleText("FILES.PCB"));
  without_terminal.Write("FILES.PCB", ExampleText("FILES.PCB"));

  PtyTerminal terminal;
  // Small letters on the command line: the name arrives in capitals and is still found.
  terminal.Run({CODEWASH_BINARY, "files.pcb;RBLANK"}, Environment(), with_terminal.path());
  // The checks down to the hidden cursor look at the screen while the program still holds it, so
  // they must come before WaitExit().
  ASSERT_TRUE(terminal.WaitForText("Done!")) << terminal.ScreenText();
  // The start-up screen under the windows: the title row and the shaded background.
  EXPECT_EQ(terminal.RowText(1).substr(0, 24), "           Codewash v1.0");
  const std::string date = Today();
  EXPECT_NE(terminal.RowText(1).find(date), std::string::npos) << terminal.RowText(1);
  EXPECT_EQ(terminal.CellAt(1, 12).bg, kAnsiBlue);
  // Rows 2 and 24 lie outside the windows, whose first frame begins in row 3, so the background
  // shows there.
  for (int row : {2, 24}) {
    const PtyTerminal::Cell shade = terminal.CellAt(row, 1);
    EXPECT_EQ(shade.ch, U'\u2592') << terminal.ScreenText();
    EXPECT_EQ(shade.fg, kAnsiBlue);
    EXPECT_EQ(shade.bg, kAnsiRed);
  }
  EXPECT_EQ(terminal.CellAt(3, 1).ch, U'┌');
  EXPECT_NE(terminal.ScreenText().find("Codewash v1.0 "), std::string::npos);
  EXPECT_EQ(terminal.CellAt(20, 2).fg, kAnsiYellow);
  EXPECT_FALSE(terminal.CursorVisible());
  const auto exit = terminal.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  // The drawing went to the normal screen, and the cursor and colours must be given back on exit.
  EXPECT_FALSE(terminal.UsedAlternateScreen());
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_TRUE(terminal.PenIsDefault());

  const ProcessResult plain = RunWithoutTerminal({CODEWASH_BINARY, "files.pcb;RBLANK"},
                                                 Environment(), without_terminal.path());
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "");  // standard error is no terminal either: nobody to tell
  const std::string result = with_terminal.Read("Strip.$$$");
  // Two empty files would also compare equal, so the result must hold something first.
  EXPECT_FALSE(result.empty());
  EXPECT_TRUE(result == without_terminal.Read("Strip.$$$"));
  // Equality alone would also pass if neither run had stripped anything; these two searches rule
  // that out.
  EXPECT_EQ(result.find("@X"), std::string::npos);
  EXPECT_EQ(result.find("Uploaded by"), std::string::npos);
}

// A work file from an earlier run is put in place first: neither the run without a name nor the
// one with an unknown name may touch it.
TEST(Codewash, WithoutATerminalMessagesGoToStandardError) {
  ScratchDir dir;
  dir.Write("Strip.$$$", "old\r\n");
  const ProcessResult usage = RunWithoutTerminal({CODEWASH_BINARY}, Environment(), dir.path());
  EXPECT_EQ(usage.exit_code, 0);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err,
            "Codewash v1.0\n\nYou must supply a FileName.Ext to Strip!\ncodewash: name the file "
            "to strip (codewash FILE), or read standard input with - after an option (codewash "
            "-o - -)\n");
  const ProcessResult missing =
      RunWithoutTerminal({CODEWASH_BINARY, "nosuch.pcb"}, Environment(), dir.path());
  EXPECT_EQ(missing.exit_code, 53);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "Codewash v1.0\n  NOSUCH.PCB Not Found!\ncodewash: nosuch.pcb: no such file\n");
  EXPECT_EQ(dir.Read("Strip.$$$"), "old\r\n");
}

TEST(Codewash, TheNotFoundMessageStaysOnTheScreen) {
  ScratchDir dir;
  PtyTerminal terminal;
  terminal.Run({CODEWASH_BINARY, "nosuch.pcb"}, Environment(), dir.path());
  // The screen is read only after the program has ended, so the message must outlast it.
  const auto exit = terminal.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 53);
  EXPECT_EQ(terminal.RowText(1).substr(0, 13), "Codewash v1.0");
  EXPECT_EQ(terminal.RowText(2).substr(0, 23), "  NOSUCH.PCB Not Found!");
  EXPECT_GE(terminal.Bells(), 2);
  EXPECT_TRUE(terminal.CursorVisible());
}

// The second run takes the first run's work file as its input and writes its result under that
// same name, so the input must be read whole before it is replaced.
TEST(Codewash, EncodingThenDecodingTheWorkFileGivesTheLinesBack) {
  ScratchDir dir;
  const std::string original = ExampleText("WELCOME.PCB");
  dir.Write("WELCOME.PCB", original);
  const ProcessResult encode =
      RunWithoutTerminal({CODEWASH_BINARY, "welcome.pcb;ENCRIPT"}, Environment(), dir.path());
  EXPECT_EQ(encode.exit_code, 0);
  EXPECT_EQ(encode.out, "");
  const std::string encoded = dir.Read("Strip.$$$");
  EXPECT_EQ(encoded.find("@X"), std::string::npos);
  const ProcessResult decode =
      RunWithoutTerminal({CODEWASH_BINARY, "strip.$$$;DECRIPT"}, Environment(), dir.path());
  EXPECT_EQ(decode.exit_code, 0);
  // Only the text before the DOS end-of-file mark (0x1A) is expected back: "ab\x1acd" would give
  // "ab". Without a mark, find() returns npos and substr() keeps the whole text.
  EXPECT_EQ(dir.Read("Strip.$$$"), original.substr(0, original.find('\x1a')));
}

}  // namespace
}  // namespace codewash
