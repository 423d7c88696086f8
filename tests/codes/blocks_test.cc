#include "codes/blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace codewash {
namespace {

// Elements keep their values and their places across every change of block size: the small
// blocks that double, the first full one and those after it.
TEST(Blocks, ElementsStayWhereTheyWerePut) {
  struct Wide {
    std::uint64_t a, b, c;
  };
  Blocks<int> ints;
  Blocks<Wide> wides;
  std::vector<const int*> places;
  constexpr int kCount = 70000;  // past four full blocks of ints, many more of Wide
  for (int i = 0; i < kCount; ++i) {
    ints.push_back(i * 7);
    wides.push_back({std::uint64_t(i), std::uint64_t(i) * 3, ~std::uint64_t(i)});
    places.push_back(&ints[i]);
  }
  ASSERT_EQ(ints.size(), kCount);
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(ints[i], i * 7) << i;
    ASSERT_EQ(&ints[i], places[i]) << i;
    ASSERT_EQ(wides[i].b, std::uint64_t(i) * 3) << i;
    ASSERT_EQ(wides[i].c, ~std::uint64_t(i)) << i;
  }
  ints[16] = -1;
  EXPECT_EQ(ints[15], 15 * 7);
  EXPECT_EQ(ints[17], 17 * 7);
}

}  // namespace
}  // namespace codewash
