#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/pty_terminal.h"

namespace codewash {
namespace {

const std::vector<std::string> kProbe = {CODEWASH_RENDER_PROBE};

// vterm's palette: SGR 30-37 are 0-7 and 90-97 are 8-15, in ANSI order.
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

class RenderProbe : public ::testing::Test {
 protected:
  void StartAndWaitForPhase1(std::vector<std::string> env = PtyTerminal::Utf8Environment()) {
    terminal_.Run(kProbe, env);
    ASSERT_TRUE(terminal_.WaitForText("PHASE 1")) << terminal_.ScreenText();
  }
  // Waits until the cell shows `ch`: a frame may arrive in pieces.
  bool WaitForCell(int row, int column, char32_t ch) {
    return terminal_.WaitFor([&] { return terminal_.CellAt(row, column).ch == ch; }, kPatience);
  }
  PtyTerminal terminal_;
};

TEST_F(RenderProbe, DrawsGlyphsAndColoursAndGivesTheTerminalBack) {
  StartAndWaitForPhase1();
  ASSERT_TRUE(WaitForCell(25, 80, U'Z')) << terminal_.ScreenText();
  EXPECT_FALSE(terminal_.UsedAlternateScreen());
  EXPECT_FALSE(terminal_.CursorVisible());
  EXPECT_EQ(terminal_.Bells(), 1);
  // The keyboard is taken: no echo, no line editing.
  EXPECT_EQ(terminal_.Modes().c_lflag & (ICANON | ECHO), 0u);

  // Title: bright white on blue.
  EXPECT_EQ(terminal_.TextAt(1, 1, 10), "  PHASE 1 ");
  EXPECT_EQ(terminal_.CellAt(1, 3).fg, 15);
  EXPECT_EQ(terminal_.CellAt(1, 3).bg, 4);
  EXPECT_FALSE(terminal_.CellAt(1, 3).bold);  // bright through 90-97, not bold
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    const PtyTerminal::Cell fg = terminal_.CellAt(3, 1 + colour);
    EXPECT_EQ(fg.ch, static_cast<char32_t>('A' + colour));
    EXPECT_EQ(fg.fg, kAnsiOfPc[colour]);
    EXPECT_EQ(fg.bg, 0);
    if (colour < 8) {
      EXPECT_EQ(terminal_.CellAt(4, 1 + colour).bg, kAnsiOfPc[colour]);
    }
  }
  // Box drawing, single and double.
  EXPECT_EQ(terminal_.TextAt(6, 9, 4), " ┌──");
  EXPECT_EQ(terminal_.TextAt(6, 28, 4), "──┐ ");
  EXPECT_EQ(terminal_.CellAt(8, 10).ch, U'│');
  EXPECT_EQ(terminal_.CellAt(10, 30).ch, U'┘');
  EXPECT_EQ(terminal_.CellAt(6, 40).ch, U'╔');
  EXPECT_EQ(terminal_.CellAt(6, 41).ch, U'═');
  EXPECT_EQ(terminal_.CellAt(8, 60).ch, U'║');
  EXPECT_EQ(terminal_.CellAt(10, 40).ch, U'╚');
  // Shades and blocks.
  EXPECT_EQ(terminal_.CellAt(12, 1).ch, U'▒');
  EXPECT_EQ(terminal_.CellAt(12, 80).ch, U'▒');
  EXPECT_EQ(terminal_.CellAt(12, 80).bg, 4);
  EXPECT_EQ(terminal_.TextAt(13, 1, 4), "░▓█ ");
  // The escape sequence in text shows as glyphs and did nothing: "B" is still yellow.
  EXPECT_EQ(terminal_.TextAt(15, 1, 20), "A←[31mB☺•◘○◙♪ ⌂¢END ");
  EXPECT_EQ(terminal_.CellAt(15, 7).fg, kAnsiOfPc[14]);
  EXPECT_EQ(terminal_.CellAt(25, 80).fg, kAnsiOfPc[10]);

  // The second frame comes at once after the first; the idle wait draws it.
  terminal_.SendKeys("x");
  ASSERT_TRUE(terminal_.WaitForText("PHASE 2 key=120")) << terminal_.ScreenText();
  ASSERT_TRUE(terminal_.WaitForText("Press q")) << terminal_.ScreenText();
  ASSERT_TRUE(terminal_.WaitFor([&] { return terminal_.CursorVisible(); }, kPatience));
  EXPECT_EQ(terminal_.CursorRow(), 20);
  EXPECT_EQ(terminal_.CursorColumn(), 8);

  terminal_.SendKeys("q");
  const auto exit = terminal_.WaitExit();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 'q');
  // Given back: colours reset, cursor shown below the last text, modes as before, and the
  // last screen still there.
  EXPECT_TRUE(terminal_.PenIsDefault());
  EXPECT_TRUE(terminal_.CursorVisible());
  EXPECT_EQ(terminal_.CursorRow(), 23);
  EXPECT_EQ(terminal_.CursorColumn(), 1);
  EXPECT_EQ(terminal_.TextAt(22, 1, 4), "bye ");
  EXPECT_EQ(terminal_.CellAt(12, 40).ch, U'▒');
  EXPECT_EQ(terminal_.Modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

TEST_F(RenderProbe, NoRawByteOfTheTextReachesTheTerminal) {
  StartAndWaitForPhase1();
  ASSERT_TRUE(WaitForCell(25, 80, U'Z'));
  terminal_.SendKeys("xq");
  ASSERT_TRUE(terminal_.WaitExit().has_value());
  // Every ESC the terminal got starts one of the renderer's own CSI sequences, and no other
  // control byte but the bell and the final line feed arrived.
  const std::string& out = terminal_.Output();
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char b = out[i];
    if (b == 0x1b) {
      ASSERT_LT(i + 1, out.size());
      EXPECT_EQ(out[i + 1], '[') << "at " << i;
      EXPECT_NE(out.substr(i, 7), "\x1b[31mB") << "the text's own sequence at " << i;
    } else if (b < 0x20) {
      EXPECT_TRUE(b == '\a' || b == '\r' || b == '\n') << "control byte " << int(b) << " at " << i;
    }
  }
}

TEST_F(RenderProbe, FallsBackToAsciiWithoutAUtf8Locale) {
  std::vector<std::string> env = PtyTerminal::Utf8Environment();
  for (std::string& var : env) {
    if (var.rfind("LANG=", 0) == 0) var = "LANG=C";
    if (var.rfind("LC_ALL=", 0) == 0) var = "LC_ALL=C";
  }
  StartAndWaitForPhase1(env);
  ASSERT_TRUE(WaitForCell(25, 80, U'Z'));
  EXPECT_EQ(terminal_.TextAt(6, 10, 3), "+--");
  EXPECT_EQ(terminal_.TextAt(7, 10, 1), "|");
  EXPECT_EQ(terminal_.TextAt(6, 40, 3), "+==");
  EXPECT_EQ(terminal_.TextAt(12, 1, 3), "###");
  EXPECT_EQ(terminal_.TextAt(15, 1, 19), "A.[31mB...... .cEND");
  terminal_.SendKeys("xq");
  ASSERT_TRUE(terminal_.WaitExit().has_value());
  for (unsigned char b : terminal_.Output()) ASSERT_LT(b, 0x80);
}

TEST_F(RenderProbe, ClipsToASmallTerminalAndRedrawsAfterAResize) {
  PtyTerminal small(20, 60);
  small.Run(kProbe, PtyTerminal::Utf8Environment());
  ASSERT_TRUE(small.WaitForText("PHASE 1")) << small.ScreenText();
  ASSERT_TRUE(small.WaitFor([&] { return small.CellAt(12, 60).ch == U'▒'; }, kPatience));
  // Nothing wrapped or scrolled: the title is still on row 1 and row 20 is screen row 20.
  EXPECT_EQ(small.TextAt(1, 1, 9), "  PHASE 1");
  EXPECT_EQ(small.CellAt(6, 40).ch, U'╔');
  EXPECT_EQ(small.TextAt(15, 1, 7), "A←[31mB");

  small.Resize(25, 80);
  ASSERT_TRUE(small.WaitFor([&] { return small.CellAt(25, 80).ch == U'Z'; }, kPatience))
      << small.ScreenText();
  EXPECT_EQ(small.CellAt(12, 80).ch, U'▒');
  EXPECT_EQ(small.CellAt(6, 60).ch, U'╗');
  small.SendKeys("xq");
  ASSERT_TRUE(small.WaitExit().has_value());
}

TEST_F(RenderProbe, ASignalGivesTheTerminalBackAndStillEndsTheProgram) {
  struct Case {
    const char* how;
    int signal;
  };
  const Case cases[] = {{"ctrl-c", SIGINT}, {"kill", SIGTERM}, {"kill", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.signal));
    PtyTerminal terminal;
    terminal.Run(kProbe, PtyTerminal::Utf8Environment());
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.CellAt(25, 80).ch == U'Z'; }, kPatience));
    ASSERT_FALSE(terminal.CursorVisible());
    if (std::string(c.how) == "ctrl-c") {
      terminal.SendKeys("\x03");
    } else {
      terminal.Signal(c.signal);
    }
    const auto exit = terminal.WaitExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 128 + c.signal);
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_TRUE(terminal.PenIsDefault());
    EXPECT_EQ(terminal.CellAt(12, 1).ch, U'▒');  // the last screen stays
    if (c.signal != SIGHUP) {
      EXPECT_EQ(terminal.Modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    }
  }
}

TEST_F(RenderProbe, CtrlZGivesTheTerminalBackUntilTheProgramContinues) {
  StartAndWaitForPhase1();
  ASSERT_TRUE(WaitForCell(25, 80, U'Z')) << terminal_.ScreenText();
  ASSERT_FALSE(terminal_.CursorVisible());
  terminal_.SendKeys("\x1a");
  const auto cooked = [&] {
    return (terminal_.Modes().c_lflag & (ICANON | ECHO)) == (ICANON | ECHO) &&
           terminal_.CursorVisible() && ProcessState(terminal_.pid()) == 'T';
  };
  ASSERT_TRUE(terminal_.WaitFor(cooked, kPatience));
  EXPECT_TRUE(terminal_.PenIsDefault());
  // On SIGCONT it takes the terminal again; the hidden cursor shows that it drew anew.
  terminal_.Signal(SIGCONT);
  const auto raw = [&] {
    return (terminal_.Modes().c_lflag & (ICANON | ECHO)) == 0 && !terminal_.CursorVisible();
  };
  ASSERT_TRUE(terminal_.WaitFor(raw, kPatience));
  EXPECT_EQ(terminal_.CellAt(12, 80).ch, U'▒');
  terminal_.SendKeys("x");
  ASSERT_TRUE(terminal_.WaitForText("PHASE 2 key=120")) << terminal_.ScreenText();
  terminal_.SendKeys("q");
  ASSERT_TRUE(terminal_.WaitExit().has_value());
}

TEST(RenderProbeWithoutTerminal, WritesNoEscapeCodeAtAll) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    execl(CODEWASH_RENDER_PROBE, CODEWASH_RENDER_PROBE, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out, "probe done\n");  // the notice, and not one byte of drawing
}

}  // namespace
}  // namespace codewash
