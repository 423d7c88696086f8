// The options in front of the tail and names from the root, on the real program.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/pty_terminal.h"
#include "support/scratch_dir.h"

namespace codewash {
namespace {

// A colour code to strip, CP437 double lines and an ESC that must not reach a terminal raw.
const std::string kInput = "@X1FHello\r\n\xCD\xCD\x1b[2J\r\n\r\nend";
const std::string kPlain = "Hello\r\n\xCD\xCD\x1b[2J\r\n\r\nend\r\n";

std::vector<std::string> Environment() {
  std::vector<std::string> env = PtyTerminal::Utf8Environment();
  env.push_back("TZ=UTC");
  return env;
}

ProcessResult Codewash(const std::vector<std::string>& arguments, const ScratchDir& dir) {
  std::vector<std::string> argv = {CODEWASH_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunWithoutTerminal(argv, Environment(), dir.path());
}

TEST(Options, HelpAndVersionGoToStandardOutput) {
  ScratchDir dir;
  for (const char* option : {"-h", "--help"}) {
    SCOPED_TRACE(option);
    const ProcessResult help = Codewash({option}, dir);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(
        help.out.starts_with("Usage: codewash [OPTION]... FILENAME.EXT[;OPTION[;OPTION]]\n"))
        << help.out;
    EXPECT_NE(help.out.find("-o, --output=FILE"), std::string::npos);
    EXPECT_EQ(help.err, "");
  }
  for (const char* option : {"-V", "--version"}) {
    SCOPED_TRACE(option);
    const ProcessResult version = Codewash({option}, dir);
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_TRUE(
        version.out.starts_with("Codewash v1.0\nCopyright (c) 2026 The Codewash developers\nMIT"))
        << version.out;
    EXPECT_EQ(version.err, "");
  }
  EXPECT_EQ(dir.Read("Strip.$$$"), "");
}

TEST(Options, AnUnknownOptionIsOneLineAndCodeTwo) {
  ScratchDir dir;
  dir.Write("IN.PCB", kInput);
  const ProcessResult bad = Codewash({"--frobnicate", "in.pcb"}, dir);
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.out, "");
  ASSERT_TRUE(bad.err.ends_with("\n"));
  EXPECT_EQ(bad.err.find('\n'), bad.err.size() - 1) << bad.err;  // one line
  EXPECT_NE(bad.err.find("'--frobnicate'"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("codewash --help"), std::string::npos) << bad.err;
  EXPECT_EQ(dir.Read("Strip.$$$"), "");
}

TEST(Options, HelpOnATerminalIsPlainText) {
  ScratchDir dir;
  PtyTerminal terminal;
  terminal.Run({CODEWASH_BINARY, "--help"}, Environment(), dir.path());
  const auto exit = terminal.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(terminal.Output().find('\x1b'), std::string::npos);  // nothing drawn, no modes
  // Longer than the screen: its end is what stays in view.
  EXPECT_NE(terminal.ScreenText().find("  128+N  ended by signal N"), std::string::npos)
      << terminal.ScreenText();
  EXPECT_EQ(terminal.Modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

TEST(Options, OutputFileTakesThePlaceOfTheWorkFile) {
  ScratchDir dir;
  dir.Write("IN.PCB", kInput);
  dir.Write("Strip.$$$", "old\r\n");
  dir.MakeFolder("Out");
  dir.Write("Out/result.txt", "an older result, longer than the new one\r\n");
  const ProcessResult run = Codewash({"-o", "out/result.txt", "in.pcb"}, dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read("Out/result.txt"), kPlain);
  EXPECT_EQ(dir.Read("Strip.$$$"), "old\r\n");

  // The input named as the output is read before it is replaced.
  dir.Write("self.txt", kInput);
  EXPECT_EQ(Codewash({"--output=self.txt", "self.txt"}, dir).exit_code, 0);
  EXPECT_EQ(dir.Read("self.txt"), kPlain);
  EXPECT_EQ(dir.Read("self.txt.ASIDE1"), "");
}

TEST(Options, OutputDashWritesStandardOutput) {
  ScratchDir dir;
  dir.Write("IN.PCB", kInput);
  const ProcessResult run = Codewash({"-o", "-", "in.pcb;RBLANK"}, dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Hello\r\n\xCD\xCD\x1b[2J\r\nend\r\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read("Strip.$$$"), "");
  EXPECT_EQ(dir.Read("-"), "");

  const ProcessResult missing = Codewash({"-o", "-", "nosuch.pcb"}, dir);
  EXPECT_EQ(missing.exit_code, 53);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "Codewash v1.0\n  NOSUCH.PCB Not Found!\ncodewash: nosuch.pcb: no such file\n");
}

TEST(Options, OutputDashOnATerminalDrawsNothingAndShowsGlyphs) {
  ScratchDir dir;
  dir.Write("IN.PCB", kInput);
  PtyTerminal terminal;
  terminal.Run({CODEWASH_BINARY, "-o", "-", "in.pcb"}, Environment(), dir.path());
  const auto exit = terminal.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  // No start-up screen, no window, no escape sequence: only the text, each byte a glyph.
  EXPECT_EQ(terminal.Output().find('\x1b'), std::string::npos) << terminal.ScreenText();
  EXPECT_EQ(terminal.RowText(1).substr(0, 5), "Hello");
  EXPECT_EQ(terminal.TextAt(2, 1, 6), "══←[2J");
  EXPECT_EQ(terminal.TextAt(4, 1, 3), "end");
  EXPECT_FALSE(terminal.UsedAlternateScreen());
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.Modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  EXPECT_EQ(terminal.Bells(), 0);
}

// The coloured and Unicode formats are glyphs already: a terminal must get them as they are,
// standard output or a terminal named by -o, and only the writer's own colour codes.
TEST(Options, EveryFormatOnATerminalShowsTheTextAsItReads) {
  ScratchDir dir;
  dir.Write("IN.PCB", kInput);
  const struct {
    const char* format;
    int glyph_row;  // where "══←[2J" shows
    bool colours;
  } kCases[] = {{"text", 2, false},
                {"utf8", 2, false},
                {"ansi", 2, true},
                {"html-fragment", 4, false}};  // its first line takes two rows
  for (const auto& c : kCases) {
    for (const char* output : {"-", "/dev/tty"}) {
      SCOPED_TRACE(std::string(c.format) + " to " + output);
      PtyTerminal terminal;
      // -q: a terminal named by -o would otherwise share the screen with the windows.
      terminal.Run(
          {CODEWASH_BINARY, "-q", std::string("--format=") + c.format, "-o", output, "in.pcb"},
          Environment(), dir.path());
      const auto exit = terminal.WaitExit();
      ASSERT_TRUE(exit);
      EXPECT_EQ(exit->code, 0);
      EXPECT_NE(terminal.RowText(c.glyph_row).find("══←[2J"), std::string::npos)
          << terminal.ScreenText();
      EXPECT_NE(terminal.ScreenText().find("Hello"), std::string::npos) << terminal.ScreenText();
      // Every escape that arrives is one of the writer's colour codes.
      const std::string& bytes = terminal.Output();
      for (std::size_t at = bytes.find('\x1b'); at != std::string::npos;
           at = bytes.find('\x1b', at + 1)) {
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        EXPECT_TRUE(c.colours && bytes.compare(at, 2, "\x1b[") == 0 && end != std::string::npos &&
                    bytes[end] == 'm')
            << "escape at " << at << " of " << bytes.size();
      }
      if (c.colours) {
        const PtyTerminal::Cell cell = terminal.CellAt(1, 1);
        EXPECT_EQ(cell.ch, U'H');
        EXPECT_EQ(cell.fg, 7);  // bright white, as bold light grey
        EXPECT_TRUE(cell.bold);
        EXPECT_EQ(cell.bg, 4);  // the PC's blue is ANSI colour 4
        EXPECT_TRUE(terminal.PenIsDefault());
      }
    }
  }
}

// At a shell, `codewash F > out.txt` leaves out.txt empty: the terminal is told where the
// text went, and the DOS-style run keeps its work file and exit code.
TEST(Options, OutputToAFileAtAShellSaysWhereTheTextWent) {
  ScratchDir dir;
  dir.Write("IN.PCB", kInput);
  PtyTerminal terminal;
  terminal.Run({"/bin/sh", "-c", std::string("exec ") + CODEWASH_BINARY + " in.pcb > out.txt"},
               Environment(), dir.path());
  const auto exit = terminal.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "");
  EXPECT_EQ(dir.Read("Strip.$$$"), "Hello\r\n\xCD\xCD\x1b[2J\r\n\r\nend\r\n");
  EXPECT_EQ(terminal.RowText(1).substr(0, 68),
            "codewash: the text is in Strip.$$$; -o - sends it to standard output")
      << terminal.ScreenText();
}

TEST(Options, ANameFromTheRootIsFoundWhenTheDosReadingFindsNothing) {
  ScratchDir data, cwd;
  data.MakeFolder("Board");
  data.Write("Board/Blt1.pcb", kInput);
  // One "/": DOS drops it, nothing is there relative to the current folder, so the name is
  // taken from the root; letter case does not matter on the way.
  const std::string absolute = data.path() + "/board/BLT1.PCB";
  const ProcessResult run = Codewash({absolute + ";RBLANK"}, cwd);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(cwd.Read("Strip.$$$"), "Hello\r\n\xCD\xCD\x1b[2J\r\nend\r\n");

  // The same name, relative to the current folder, is what DOS reads, and it wins.
  std::string folder;
  for (std::size_t slash = 1; (slash = absolute.find('/', slash)) != std::string::npos; ++slash) {
    folder = absolute.substr(1, slash - 1);
    cwd.MakeFolder(folder);
  }
  cwd.Write(absolute.substr(1), "relative\r\n");
  EXPECT_EQ(Codewash({absolute}, cwd).exit_code, 0);
  EXPECT_EQ(cwd.Read("Strip.$$$"), "relative\r\n");

  // Two slashes keep one, as before: the name is from the root either way.
  EXPECT_EQ(Codewash({"/" + absolute}, cwd).exit_code, 0);
  EXPECT_EQ(cwd.Read("Strip.$$$"), kPlain);
}

TEST(Options, ANameFoundNowhereIsReportedAsDosReadsIt) {
  ScratchDir dir;
  dir.Write("Strip.$$$", "old\r\n");
  const ProcessResult run = Codewash({"/nosuch-folder/in.pcb"}, dir);
  EXPECT_EQ(run.exit_code, 53);
  EXPECT_EQ(run.err,
            "Codewash v1.0\n  NOSUCH-FOLDER/IN.PCB Not Found!\n"
            "codewash: /nosuch-folder/in.pcb: no such file\n");
  EXPECT_EQ(dir.Read("Strip.$$$"), "old\r\n");
}

}  // namespace
}  // namespace codewash
