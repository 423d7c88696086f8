#include "platform/screen.h"

#include <gtest/gtest.h>

namespace codewash {
namespace {

std::string Row(const Screen& screen, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text.push_back(screen.At(row, column).ch);
  return text;
}

TEST(Screen, PrintWrapsAndScrollsAtTheBottom) {
  Screen screen;
  screen.Clear();
  screen.Locate(25, 79);
  screen.Print("abc", true);
  EXPECT_EQ(Row(screen, 23, 79, 80), "ab");
  EXPECT_EQ(Row(screen, 24, 1, 1), "c");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(Screen, RegionScrollKeepsCellsOutsideAndRotatesInside) {
  Screen screen;
  screen.Clear();
  for (int row = 1; row <= 25; ++row) {
    screen.Locate(row, 1);
    screen.Print(std::string(80, static_cast<char>('A' + row - 1)), false);
  }
  for (int i = 0; i < 5; ++i) screen.ScrollUp(4, 2, 21, 78, Cell{'.', 1, 0});
  EXPECT_EQ(Row(screen, 4, 1, 3), "DII");
  EXPECT_EQ(Row(screen, 16, 77, 80), "UUPP");
  EXPECT_EQ(Row(screen, 17, 1, 3), "Q..");
  EXPECT_EQ(Row(screen, 21, 78, 79), ".U");
  // A scroll of another region writes the ring back first.
  screen.ScrollUp(1, 1, 25, 80, Cell{' ', 7, 0});
  EXPECT_EQ(Row(screen, 3, 1, 3), "DII");
  EXPECT_EQ(Row(screen, 25, 1, 3), "   ");
}

}  // namespace
}  // namespace codewash
