/*
 * Checks the row-by-row comparison of two frames that tells what must be redrawn. The result holds
 * one span per changed row, in row order, with 1-based inclusive columns.
 */
#include "platform/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace codewash {
namespace {

TEST(ChangedRows, NothingShownYetMeansEveryRowWhole) {
  const std::vector<RowChange> changes = ChangedRows(nullptr, Frame{});
  ASSERT_EQ(changes.size(), static_cast<std::size_t>(Screen::kRows));
  for (int row = 1; row <= Screen::kRows; ++row) {
    EXPECT_EQ(changes[row - 1], (RowChange{row, 1, Screen::kColumns}));
  }
}

TEST(ChangedRows, EachChangedRowFromItsFirstToItsLastChangedCell) {
  Screen screen;
  const Frame shown = Frame::Of(screen);
  screen.At(3, 10).ch = 'x';
  screen.At(3, 20).fg = 14;  // a colour is a change too
  screen.At(25, 80).bg = 1;
  screen.At(1, 1).ch = 0xDB;
  screen.Locate(12, 40);  // the cursor is not
  // Row 3 changed at columns 10 and 20, so its one span also covers the nine unchanged cells
  // between them.
  const std::vector<RowChange> expected = {{1, 1, 1}, {3, 10, 20}, {25, 80, 80}};
  EXPECT_EQ(ChangedRows(&shown, Frame::Of(screen)), expected);
  EXPECT_TRUE(ChangedRows(&shown, shown).empty());
}

}  // namespace
}  // namespace codewash
