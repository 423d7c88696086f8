#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/windows/console.h"
#include "platform/windows/files.h"
#include "platform/windows/host.h"
#include "platform/windows/keyboard.h"

namespace codewash {
namespace {

// Times are counted in nanoseconds, so this is one millisecond.
constexpr std::uint64_t kMs = 1'000'000;

// Under the pseudo-terminal of the test run a console must be there: no silent skips.
#define SKIP_WITHOUT_CONSOLE(why)                                         \
  do {                                                                    \
    if (std::getenv("CODEWASH_EXPECT_CONSOLE") != nullptr) FAIL() << why; \
    GTEST_SKIP() << why;                                                  \
  } while (false)

// The console's window as the console itself reports it, read straight from its buffer.
class ConsoleTest : public ::testing::Test {
 protected:
  // The window's edges are inclusive, hence the + 1 in both sizes. A window smaller than the
  // Screen skips the test, since some cells would have nowhere to show.
  void SetUp() override {
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) SKIP_WITHOUT_CONSOLE("no console here");
    left_ = info.srWindow.Left;
    top_ = info.srWindow.Top;
    rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
    columns_ = info.srWindow.Right - info.srWindow.Left + 1;
    if (rows_ < Screen::kRows || columns_ < Screen::kColumns) {
      GTEST_SKIP() << "console window " << columns_ << "x" << rows_ << " is below 80x25";
    }
    attributes_ = info.wAttributes;
  }

  CHAR_INFO Shown(int row, int column) const {
    CHAR_INFO cell{};
    SMALL_RECT area{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1),
                    static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1)};
    EXPECT_TRUE(ReadConsoleOutputW(output_, &cell, COORD{1, 1}, COORD{0, 0}, &area));
    return cell;
  }

  // Writes past WindowsConsole, which therefore still takes the cell to hold what it last drew
  // there. Only the character changes; the cell keeps its colours.
  void Plant(int row, int column, wchar_t ch) {
    DWORD done = 0;
    const COORD at{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1)};
    WriteConsoleOutputCharacterW(output_, &ch, 1, at, &done);
  }

  HANDLE output_ = nullptr;
  int left_ = 0, top_ = 0, rows_ = 0, columns_ = 0;
  WORD attributes_ = 0;
};

TEST_F(ConsoleTest, CellsShowAsTheirPcGlyphsInThePcColours) {
  Screen screen;
  screen.Write(1, 1, "\xC9\xCD\xBB", 15, 1);  // a frame corner in bright white on blue
  screen.Write(2, 1, "\xB0\xB1\xB2\xDB", 14, 4);
  screen.Write(3, 80, "\x01", 10, 6);  // a control byte shows as its glyph, at the edge
  // The length is given because the zero byte would otherwise end the string after "A".
  screen.Write(25, 1, std::string("A\0B", 3), 0, 7);
  WindowsConsole console(true);
  ASSERT_TRUE(console.active());
  console.Present(screen, 1000 * kMs);
  struct Case {
    int row, column;
    std::uint8_t byte;
    int fg, bg;
  };
  // The zero byte in row 25 must take up a cell of its own, so "B" lands in column 3. The last
  // case is a cell nothing was written to: a blank in grey on black.
  const Case cases[] = {{1, 1, 0xC9, 15, 1}, {1, 3, 0xBB, 15, 1},  {2, 1, 0xB0, 14, 4},
                        {2, 4, 0xDB, 14, 4}, {3, 80, 0x01, 10, 6}, {25, 2, 0, 0, 7},
                        {25, 3, 'B', 0, 7},  {12, 40, ' ', 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    const CHAR_INFO cell = Shown(c.row, c.column);
    EXPECT_EQ(static_cast<char32_t>(cell.Char.UnicodeChar), Cp437ToUnicode(c.byte));
    // The colours are in the low byte; the higher bits hold other cell flags.
    EXPECT_EQ(cell.Attributes & 0xFF, ConsoleAttribute(c.fg, c.bg));
  }
  EXPECT_EQ(ConsoleAttribute(15, 1), FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE |
                                         FOREGROUND_INTENSITY | BACKGROUND_BLUE);
  console.Finish(screen);
}

TEST_F(ConsoleTest, WithNoColorOnlyGreyOnBlackAndItsReverseAreShown) {
  Screen screen;
  screen.Write(1, 1, "TITLE", 15, 1);  // a bar: reverse
  screen.Write(2, 1, "text", 14, 0);   // bright on black: plain grey
  screen.Write(3, 1, "shadow", 8, 0);
  // The variable is set only while the console is constructed, yet the later Present must still
  // follow it. Setting it to an empty string removes it again for the tests that follow.
  _putenv_s("NO_COLOR", "1");
  WindowsConsole console(true);
  _putenv_s("NO_COLOR", "");
  ASSERT_TRUE(console.active());
  console.Present(screen, 1000 * kMs);
  // The background is in the high four bits: 0x70 is black on grey, 0x07 grey on black. The blue
  // background of row 1 makes it reverse, while rows 2 and 3 have a black one and stay plain
  // whatever their foreground.
  EXPECT_EQ(Shown(1, 1).Attributes & 0xFF, 0x70);
  EXPECT_EQ(Shown(2, 1).Attributes & 0xFF, 0x07);
  EXPECT_EQ(Shown(3, 1).Attributes & 0xFF, 0x07);
  EXPECT_EQ(Shown(12, 40).Attributes & 0xFF, 0x07);
  console.Finish(screen);
}

TEST_F(ConsoleTest, OnlyChangedCellsAreWrittenAndAtMostThirtyFramesASecond) {
  Screen screen;
  WindowsConsole console(true);
  console.Present(screen, 1000 * kMs);
  Plant(5, 5, L'Z');  // something else wrote here; an unchanged cell must not cover it
  screen.Write(6, 6, "Q", 7, 0);
  EXPECT_FALSE(console.FrameDue(1001 * kMs));
  console.Present(screen, 1001 * kMs);  // too soon: the frame waits
  EXPECT_EQ(Shown(6, 6).Char.UnicodeChar, L' ');
  ASSERT_TRUE(console.PendingDue().has_value());
  // The wait counts from the last frame drawn, at 1000 ms, not from the call at 1001 ms that was
  // put off.
  EXPECT_EQ(*console.PendingDue(), 1000 * kMs + FramePacer::kFrameNanoseconds);
  EXPECT_TRUE(console.FrameDue(1034 * kMs));
  console.FlushDue(1034 * kMs);
  EXPECT_EQ(Shown(6, 6).Char.UnicodeChar, L'Q');
  EXPECT_EQ(Shown(5, 5).Char.UnicodeChar, L'Z');
  EXPECT_FALSE(console.PendingDue().has_value());
  console.Finish(screen);
}

TEST_F(ConsoleTest, AResizedWindowGetsTheWholeScreenAgain) {
  Screen screen;
  WindowsConsole console(true);
  console.Present(screen, 1000 * kMs);
  Plant(5, 5, L'Z');
  // One row less: the window's content is no longer known.
  SMALL_RECT smaller{static_cast<SHORT>(left_), static_cast<SHORT>(top_),
                     static_cast<SHORT>(left_ + columns_ - 1),
                     static_cast<SHORT>(top_ + rows_ - 2)};
  // The top left corner stays, so the fixture's offsets still hold for reading cells afterwards.
  if (!SetConsoleWindowInfo(output_, TRUE, &smaller)) GTEST_SKIP() << "the window stays as it is";
  screen.Write(6, 6, "Q", 7, 0);
  // 100 ms after the first frame, so the pacing does not hold this one back.
  console.Present(screen, 1100 * kMs);
  EXPECT_EQ(Shown(6, 6).Char.UnicodeChar, L'Q');
  EXPECT_EQ(Shown(5, 5).Char.UnicodeChar, L' ');  // drawn anew, not only the changed cell
  console.Finish(screen);
}

TEST_F(ConsoleTest, FinishGivesTheColoursAndTheCursorBack) {
  CONSOLE_CURSOR_INFO before{};
  ASSERT_TRUE(GetConsoleCursorInfo(output_, &before));
  Screen screen;
  screen.SetColor(14, 1);
  screen.SetCursorVisible(false);
  screen.Locate(10, 5);
  screen.Print("text", false);
  {
    WindowsConsole console(true);
    console.Present(screen, 1000 * kMs);
    CONSOLE_CURSOR_INFO hidden{};
    GetConsoleCursorInfo(output_, &hidden);
    EXPECT_FALSE(hidden.bVisible);
    console.Finish(screen);
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(output_, &info));
  // The colours must be those SetUp found, not the yellow on blue the Screen was left with.
  EXPECT_EQ(info.wAttributes, attributes_);
  // Text stands left of the cursor on row 10: the prompt goes to the start of row 11.
  EXPECT_EQ(info.dwCursorPosition.Y, top_ + 10);
  EXPECT_EQ(info.dwCursorPosition.X, left_);
  CONSOLE_CURSOR_INFO after{};
  ASSERT_TRUE(GetConsoleCursorInfo(output_, &after));
  EXPECT_EQ(after.bVisible, before.bVisible);
}

// The writers' UTF-8 on standard output shows as its characters, a sequence cut between two
// writes included; the plain text still shows byte by byte. (Colour codes go through the
// console's terminal mode, which wine's console shows as text: they are not checked here.)
TEST_F(ConsoleTest, StandardOutputShowsTheWritersUtf8AsItsCharacters) {
  WindowsFiles files;
  FileHandle plain = -1, utf8 = -1;
  ASSERT_EQ(files.OpenStandardOutput(&plain), 0);
  ASSERT_EQ(files.OpenStandardOutput(&utf8), 0);
  files.TakeUtf8(utf8);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(output_, &info));
  const int row = info.dwCursorPosition.Y - top_ + 1;
  const int column = info.dwCursorPosition.X - left_ + 1;
  std::size_t written = 0;
  const std::string pieces[] = {"\xE2\x95", "\x90\xE2\x86\x90[2J \xE2\x96", "\x88 "};
  for (const std::string& piece : pieces) {
    ASSERT_EQ(files.Write(utf8, piece.data(), piece.size(), &written), 0);
    EXPECT_EQ(written, piece.size());
  }
  ASSERT_EQ(files.Write(plain, "\xCD\r\n", 3, &written), 0);
  const std::wstring expected = L"\u2550\u2190[2J \u2588 \u2550";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Shown(row, column + static_cast<int>(i)).Char.UnicodeChar, expected[i])
        << "column " << column + static_cast<int>(i);
  }
  files.Close(utf8);
  files.Close(plain);
}

TEST(ConsoleKeyboard, KeyPressesCountAndOtherInputIsDropped) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) SKIP_WITHOUT_CONSOLE("no console input here");
  WindowsKeyboard keyboard(true);
  ASSERT_TRUE(keyboard.active());
  // Input left from before would otherwise be read ahead of the records below.
  FlushConsoleInputBuffer(input);
  auto key = [](bool down, WORD vk, wchar_t ch) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = vk;
    record.Event.KeyEvent.uChar.UnicodeChar = ch;
    return record;
  };
  const INPUT_RECORD records[] = {
      key(true, VK_SHIFT, 0),  key(true, 'A', L'A'), key(false, 'A', L'A'),
      key(false, VK_SHIFT, 0), key(true, VK_F1, 0),
  };
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(input, records, 5, &written));
  ASSERT_EQ(written, 5u);
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 'A');  // Shift alone was no key press
  EXPECT_TRUE(keyboard.KeyPressed());
  EXPECT_EQ(keyboard.ReadKey(), 0);  // F1 has no character
  EXPECT_FALSE(keyboard.KeyPressed());
  // With nothing waiting the result is 0 as well, the same as for F1; only KeyPressed tells the
  // two apart.
  EXPECT_EQ(keyboard.ReadKey(), 0);
  keyboard.Restore();
  DWORD restored = 0;
  GetConsoleMode(input, &restored);
  EXPECT_EQ(restored, mode);
}

// Last: the signal stays pending for the rest of the process.
TEST(ConsoleCtrl, CtrlCIsSignalTwoAndCutsAWaitingReadShort) {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
    SKIP_WITHOUT_CONSOLE("no console here");
  }
  WindowsHost host;
  ASSERT_EQ(host.PendingSignal(), 0);
  // A pipe nobody writes to: a read of it waits until something ends the wait.
  const std::wstring name = L"\\\\.\\pipe\\codewash-" + std::to_wstring(GetCurrentProcessId());
  // The process id in the name keeps runs at the same time apart. This end can only write and the
  // host's end reads; keeping it open without writing is what makes the read wait, as closing it
  // would end the read by itself.
  HANDLE writer =
      CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  FileHandle file = -1;
  // The name is plain ASCII, so narrowing it character by character loses nothing.
  ASSERT_EQ(host.OpenForReading(std::string(name.begin(), name.end()), &file), 0);
  std::thread press([] {
    // The pause gives the main thread time to enter the read, so that the signal arrives during
    // the wait.
    Sleep(300);
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  });
  char buffer[8];
  // 9 is more than the buffer holds, so a 0 afterwards shows that Read itself set the count.
  std::size_t got = 9;
  EXPECT_EQ(host.Read(file, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0u);
  press.join();
  EXPECT_EQ(host.PendingSignal(), 2);
  got = 9;
  EXPECT_EQ(host.Read(file, buffer, sizeof buffer, &got), 0);  // at once from now on
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(host.Close(file), 0);
  CloseHandle(writer);
}

}  // namespace
}  // namespace codewash
