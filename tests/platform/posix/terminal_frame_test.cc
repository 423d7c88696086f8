/*
 * Checks the byte stream that brings a terminal from the last frame sent to the next one. A test
 * edits frame_, Draw() turns the difference from view_ into bytes, and MiniTerminal plays those
 * bytes so that ExpectShows can compare its cells with the frame. Where the exact bytes matter,
 * such as a skipped colour or a short cursor move, the output is compared as text instead. view_
 * carries what has been sent from one draw to the next, so it must be reset whenever a new
 * terminal takes over.
 */
#include "platform/posix/terminal_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace codewash {
namespace {

// A strict little terminal that understands only what the renderer may send: CUP, CUF, ED 2,
// SGR 0 / 30-37 / 90-97 / 40-47, DECTCEM and UTF-8 or ASCII text, with the deferred wrap at
// the right edge. Anything else, or anything that would wrap or leave the screen, fails.
class MiniTerminal {
 public:
  // The text holds one whole character, which may be several bytes in UTF-8, and the colours are
  // kept as the SGR numbers received, not as PC colours.
  struct Glyph {
    std::string text = " ";
    int fg = -1, bg = -1;  // SGR numbers; -1 default
  };
  MiniTerminal(int rows, int columns) : rows_(rows), columns_(columns), cells_(rows * columns) {}

  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const unsigned char b = bytes[i];
      if (b == 0x1b) {
        i = Escape(bytes, i);
      } else if (b < 0x20 || b == 0x7f) {
        ADD_FAILURE() << "raw control byte " << int(b);
        ++i;
      } else {
        // The lead byte gives the character's length: 0xE2 starts three bytes, so the full block
        // E2 96 88 reaches Put() as one cell.
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        Put(bytes.substr(i, length));
        i += length;
      }
    }
  }
  // Rows and columns count from 1: on 80 columns, row 2 column 1 is index 80. The caller must keep
  // both within the terminal's size.
  const Glyph& At(int row, int column) const { return cells_[(row - 1) * columns_ + column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }

 private:
  // Runs one sequence that starts at i and returns the index just after it, or after the bad part.
  // The result is greater than i on each path, so Feed() keeps moving even through broken input.
  std::size_t Escape(const std::string& bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ADD_FAILURE() << "escape without CSI at " << i;
      return i + 1;
    }
    std::size_t j = i + 2;
    const bool private_mode = j < bytes.size() && bytes[j] == '?';
    if (private_mode) ++j;
    std::vector<int> args;
    std::string number;
    for (; j < bytes.size() && (std::isdigit(bytes[j]) || bytes[j] == ';'); ++j) {
      if (bytes[j] == ';') {
        // A parameter left out is kept as -1, so that arg() can apply the command's own default:
        // the bare CSI H gives one -1 and moves to row 1, column 1.
        args.push_back(number.empty() ? -1 : std::stoi(number));
        number.clear();
      } else {
        number += bytes[j];
      }
    }
    args.push_back(number.empty() ? -1 : std::stoi(number));
    if (j >= bytes.size()) {
      ADD_FAILURE() << "unfinished sequence";
      return j;
    }
    const char command = bytes[j];
    const auto arg = [&](std::size_t k, int fallback) {
      return k < args.size() && args[k] >= 0 ? args[k] : fallback;
    };
    if (private_mode && arg(0, 0) == 25 && (command == 'h' || command == 'l')) {
      cursor_visible_ = command == 'h';
    } else if (command == 'H') {
      row_ = arg(0, 1);
      column_ = arg(1, 1);
      wrap_pending_ = false;
      EXPECT_TRUE(row_ >= 1 && row_ <= rows_ && column_ >= 1 && column_ <= columns_)
          << "move off the screen to " << row_ << ";" << column_;
    } else if (command == 'C') {
      column_ += arg(0, 1);
      EXPECT_LE(column_, columns_);
      EXPECT_FALSE(wrap_pending_) << "relative move from a pending wrap";
    } else if (command == 'J' && arg(0, 0) == 2) {
      // Erased cells take the current colours. After a reset these are -1, which lies outside the
      // palette, so a cell the first frame failed to draw is caught by ExpectShows.
      for (Glyph& g : cells_) g = Glyph{" ", fg_, bg_};
    } else if (command == 'm') {
      for (std::size_t k = 0; k < args.size(); ++k) {
        const int a = arg(k, 0);
        if (a == 0) {
          fg_ = bg_ = -1;
        } else if ((a >= 30 && a <= 37) || (a >= 90 && a <= 97)) {
          fg_ = a;
        } else if (a >= 40 && a <= 47) {
          bg_ = a;
        } else {
          // Reverse video, SGR 7, also ends here, so output made without colour cannot be played
          // on this terminal.
          ADD_FAILURE() << "unexpected SGR " << a;
        }
      }
    } else {
      ADD_FAILURE() << "unexpected sequence ending in " << command;
    }
    return j + 1;
  }

  // A character in the last column leaves the cursor there and only marks the wrap as pending. The
  // next character without a move in between is a failure, where a real terminal would go on to
  // the next row.
  void Put(const std::string& text) {
    if (wrap_pending_) {
      ADD_FAILURE() << "text would wrap at row " << row_;
      return;
    }
    cells_[(row_ - 1) * columns_ + column_ - 1] = Glyph{text, fg_, bg_};
    if (column_ < columns_) {
      ++column_;
    } else {
      wrap_pending_ = true;
    }
  }

  int rows_, columns_;
  std::vector<Glyph> cells_;
  int row_ = 1, column_ = 1;
  bool wrap_pending_ = false;
  int fg_ = -1, bg_ = -1;
  bool cursor_visible_ = true;
};

Frame Blank(int fg = 7, int bg = 0) {
  Frame frame;
  frame.cells.fill(Cell{' ', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)});
  frame.cursor_visible = false;
  return frame;
}

Cell& CellOf(Frame& frame, int row, int column) {
  return frame.cells[(row - 1) * Screen::kColumns + column - 1];
}

// The terminal must show every cell of `frame` that fits, in its glyph and colours.
void ExpectShows(const MiniTerminal& terminal, const Frame& frame, const TerminalCaps& caps) {
  // Only the part that both the screen and the terminal have is compared. An ASSERT here leaves
  // this function but not the test that called it.
  for (int row = 1; row <= std::min(caps.rows, Screen::kRows); ++row) {
    for (int column = 1; column <= std::min(caps.columns, Screen::kColumns); ++column) {
      const Cell& cell = frame.At(row, column);
      const MiniTerminal::Glyph& glyph = terminal.At(row, column);
      const std::string text =
          caps.utf8 ? std::string(Cp437ToUtf8(cell.ch)) : std::string(1, Cp437ToAscii(cell.ch));
      ASSERT_EQ(glyph.text, text) << "at " << row << "," << column;
      ASSERT_EQ(glyph.fg, ForegroundSgr(cell.fg)) << "at " << row << "," << column;
      ASSERT_EQ(glyph.bg, BackgroundSgr(cell.bg)) << "at " << row << "," << column;
    }
  }
}

TEST(TerminalPalette, PcColoursMapThroughOneTable) {
  struct Case {
    int pc, fg, bg;
  };
  // Red and blue trade places between the two numberings: PC 1 is 34 and PC 4 is 31. Bright
  // foregrounds add 60, so PC 9 gives 94.
  const Case cases[] = {{0, 30, 40},  {1, 34, 44},  {2, 32, 42},  {3, 36, 46},
                        {4, 31, 41},  {5, 35, 45},  {6, 33, 43},  {7, 37, 47},
                        {8, 90, 40},  {9, 94, 44},  {10, 92, 42}, {11, 96, 46},
                        {12, 91, 41}, {13, 95, 45}, {14, 93, 43}, {15, 97, 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pc);
    EXPECT_EQ(ForegroundSgr(c.pc), c.fg);
    if (c.pc < 8) {
      EXPECT_EQ(BackgroundSgr(c.pc), c.bg);
    }
  }
}

// A blank frame for a 25x80 colour terminal that has shown nothing yet; each Draw() sends
// the frame as it is now, after what the draws before it sent.
class AppendFrameUpdateTest : public ::testing::Test {
 protected:
  // The result refers to out_, so the next Draw() overwrites it; a test that needs the earlier
  // bytes must use them first.
  const std::string& Draw() {
    out_.clear();
    AppendFrameUpdate(frame_, caps_, view_, out_);
    return out_;
  }

  Frame frame_ = Blank();
  TerminalCaps caps_;
  TerminalView view_;
  std::string out_;
};

TEST_F(AppendFrameUpdateTest, FirstFrameClearsTheNormalScreenAndDrawsEveryCell) {
  CellOf(frame_, 1, 1) = Cell{'A', 14, 1};
  CellOf(frame_, 25, 80) = Cell{0xDB, 15, 4};
  const std::string& out = Draw();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos);  // never the alternate screen
  MiniTerminal terminal(25, 80);
  terminal.Feed(out);
  ExpectShows(terminal, frame_, caps_);
  EXPECT_FALSE(terminal.cursor_visible());
}

// NO_COLOR: no colour number is ever sent; a cell on a coloured background goes out reversed,
// one on black plain, and the mode is sent only when it changes.
TEST_F(AppendFrameUpdateTest, WithoutColourOnlyNormalAndReverseAreSent) {
  CellOf(frame_, 1, 1) = Cell{'T', 15, 1};  // the title bar
  CellOf(frame_, 1, 2) = Cell{'U', 14, 1};
  CellOf(frame_, 2, 1) = Cell{'e', 14, 0};  // an echoed line
  caps_.colour = false;
  const std::string& out = Draw();
  const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr); it != std::sregex_iterator();
       ++it) {
    const std::string parameters = (*it)[1];
    EXPECT_TRUE(parameters == "0" || parameters == "0;7") << parameters;
  }
  // The reverse sequence is 6 bytes and TU 2, so the reset is expected at bar + 8.
  const std::size_t bar = out.find("\x1b[0;7mTU");
  ASSERT_NE(bar, std::string::npos);
  // Back to plain right after the bar, and not reversed again before the echoed line.
  EXPECT_EQ(out.find("\x1b[0m", bar), bar + 8);
  EXPECT_EQ(out.find("\x1b[0;7m", bar + 1), std::string::npos);
}

TEST_F(AppendFrameUpdateTest, SendsOnlyChangedCellsAndNothingForAnUnchangedFrame) {
  Draw();
  EXPECT_EQ(Draw(), "");

  CellOf(frame_, 5, 10).ch = 'X';
  CellOf(frame_, 5, 11).ch = 'Y';
  // After Y the cursor stands on column 12, so W at 14 needs a forward move of 2.
  CellOf(frame_, 5, 14).ch = 'W';
  CellOf(frame_, 20, 80).ch = 'Z';
  CellOf(frame_, 21, 1).ch = 'V';
  // Same colours: no SGR. A short hop on the row is a cursor-forward; after the last column
  // the position is not trusted.
  EXPECT_EQ(Draw(), "\x1b[5;10HXY\x1b[2CW\x1b[20;80HZ\x1b[21;1HV");
}

TEST_F(AppendFrameUpdateTest, ColoursAreSentOnlyWhenTheyChange) {
  Draw();
  CellOf(frame_, 3, 1) = Cell{'a', 14, 1};
  CellOf(frame_, 3, 2) = Cell{'b', 14, 1};
  // c changes just the foreground, d just the background and e both, so their sequences carry one,
  // one and two numbers.
  CellOf(frame_, 3, 3) = Cell{'c', 12, 1};
  CellOf(frame_, 3, 4) = Cell{'d', 12, 7};
  CellOf(frame_, 3, 5) = Cell{'e', 7, 0};
  EXPECT_EQ(Draw(), "\x1b[3;1H\x1b[93;44mab\x1b[91mc\x1b[47md\x1b[37;40me");
}

TEST_F(AppendFrameUpdateTest, CursorIsPlacedAndShownOrHiddenOnlyOnChange) {
  EXPECT_NE(Draw().find("\x1b[?25l"), std::string::npos);
  frame_.cursor_visible = true;
  frame_.cursor_row = 12;
  frame_.cursor_column = 7;
  EXPECT_EQ(Draw(), "\x1b[12;7H\x1b[?25h");
  EXPECT_EQ(Draw(), "");
  frame_.cursor_visible = false;
  EXPECT_EQ(Draw(), "\x1b[?25l");
}

TEST_F(AppendFrameUpdateTest, ControlBytesAndHighBytesGoOutAsGlyphs) {
  const std::string nasty = "A\x1b[31mB\x07\x08\x0a\x0d\x9b\x7f\x00\xff";
  for (std::size_t i = 0; i < nasty.size(); ++i) {
    CellOf(frame_, 2, 1 + static_cast<int>(i)).ch = static_cast<unsigned char>(nasty[i]);
  }
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8);
    caps_.utf8 = utf8;
    // The terminal below is new and blank, so the view must forget what the pass before sent and
    // draw everything again.
    view_ = TerminalView{};
    const std::string& out = Draw();
    MiniTerminal terminal(25, 80);
    terminal.Feed(out);  // fails on any raw control byte or foreign sequence
    ExpectShows(terminal, frame_, caps_);
    EXPECT_EQ(terminal.At(2, 2).text, utf8 ? "\u2190" : ".");
    if (!utf8) {
      for (unsigned char b : out) ASSERT_LT(b, 0x80);
    }
  }
}

TEST_F(AppendFrameUpdateTest, ClipsToASmallerTerminal) {
  for (int row = 1; row <= 25; ++row) {
    // Each row gets its own letter, b in row 1 to z in row 25, so a row drawn in the wrong place
    // shows up.
    for (int column = 1; column <= 80; ++column) CellOf(frame_, row, column).ch = 'a' + row % 26;
  }
  frame_.cursor_visible = true;
  frame_.cursor_row = 25;
  frame_.cursor_column = 80;
  caps_.rows = 10;
  caps_.columns = 40;
  MiniTerminal terminal(10, 40);
  terminal.Feed(Draw());  // fails on any move or text past the edges
  ExpectShows(terminal, frame_, caps_);
  EXPECT_EQ(terminal.row(), 10);
  EXPECT_EQ(terminal.column(), 40);
}

// Random frames with random changes on terminals of several sizes: whatever was sent, the
// terminal always ends up showing the frame.
TEST_F(AppendFrameUpdateTest, RandomFramesKeepTheTerminalInStep) {
  std::mt19937 random(20240601);
  const TerminalCaps sizes[] = {{true, 25, 80}, {true, 24, 80}, {false, 30, 100}, {true, 10, 40}};
  for (const TerminalCaps& caps : sizes) {
    SCOPED_TRACE(std::to_string(caps.rows) + "x" + std::to_string(caps.columns));
    MiniTerminal terminal(caps.rows, caps.columns);
    caps_ = caps;
    view_ = TerminalView{};
    frame_ = Blank();
    for (int step = 0; step < 200; ++step) {
      const int changes = random() % 40;
      for (int i = 0; i < changes; ++i) {
        Cell& cell = CellOf(frame_, 1 + random() % 25, 1 + random() % 80);
        cell =
            Cell{static_cast<std::uint8_t>(random() % 256),
                 static_cast<std::uint8_t>(random() % 16), static_cast<std::uint8_t>(random() % 8)};
      }
      frame_.cursor_visible = random() % 2;
      frame_.cursor_row = 1 + random() % 25;
      frame_.cursor_column = 1 + random() % 80;
      terminal.Feed(Draw());
      ExpectShows(terminal, frame_, caps_);
      // ExpectShows cannot end this test itself, so stop here; later steps build on this terminal
      // and would repeat the failure.
      if (::testing::Test::HasFailure()) return;
      EXPECT_EQ(terminal.cursor_visible(), frame_.cursor_visible);
      // A hidden cursor may rest wherever drawing ended, so its place counts only while it is
      // shown.
      if (frame_.cursor_visible) {
        EXPECT_EQ(terminal.row(), std::min(frame_.cursor_row, caps_.rows));
        EXPECT_EQ(terminal.column(), std::min(frame_.cursor_column, caps_.columns));
      }
    }
  }
}

TEST(RestoreText, ResetsColoursShowsTheCursorAndLeavesTheLastScreen) {
  struct Case {
    int cursor_row, cursor_column, terminal_rows;
    std::string expected;
  };
  // The restore moves to column 1 of the cursor's row, adding a newline if the cursor was further
  // right. The row is held to the terminal: row 20 on 10 rows becomes 10.
  const Case cases[] = {
      {12, 1, 25, "\x1b[0m\x1b[?25h\x1b[12;1H"},
      {12, 5, 25, "\x1b[0m\x1b[?25h\x1b[12;1H\n"},  // text left of the cursor stays
      {25, 80, 25, "\x1b[0m\x1b[?25h\x1b[25;1H\n"},
      {20, 1, 10, "\x1b[0m\x1b[?25h\x1b[10;1H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Frame frame = Blank();
    frame.cursor_row = c.cursor_row;
    frame.cursor_column = c.cursor_column;
    TerminalCaps caps;
    caps.rows = c.terminal_rows;
    TerminalView view;
    std::string out;
    // RestoreText works from the view, so a frame must be drawn first; the cursor's place is taken
    // over even though Blank() hides it.
    AppendFrameUpdate(frame, caps, view, out);
    EXPECT_EQ(RestoreText(view, caps), c.expected);
  }
  EXPECT_EQ(RestoreText(TerminalView{}, TerminalCaps{}), "");  // nothing drawn, nothing sent
}

}  // namespace
}  // namespace codewash
