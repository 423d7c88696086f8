#include "startup/same_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codewash {
namespace {

// Names that come again in other letter case, near and far apart, among more names than one
// pass of fingerprints holds: only the later ones were seen before, and a failing pass ends
// the learning with its code.
TEST(SameNames, OnlyTheLaterOfNamesEqualIgnoringCaseWereSeenBefore) {
  for (const int count : {10, 100000}) {
    SCOPED_TRACE(count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("Bulletin" + std::to_string(i));
    names.push_back("bulletin0");                             // the first name again, far behind
    names.push_back("BULLETIN" + std::to_string(count - 1));  // the last, right behind
    names.push_back("bulletin0");                             // and a third time
    names.push_back("Bulletin0x");                            // a longer name is another
    int passes = 0;
    SameNames same;
    ASSERT_EQ(same.Learn([&](const std::function<void(std::string_view)>& take) {
      ++passes;
      for (const std::string& name : names) take(name);
      return 0;
    }),
              0);
    EXPECT_EQ(passes > 1, count > 50000);
    std::vector<std::size_t> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (same.SeenBefore(names[i])) seen.push_back(i);
    }
    const std::size_t n = static_cast<std::size_t>(count);
    EXPECT_EQ(seen, (std::vector<std::size_t>{n, n + 1, n + 2}));

    SameNames failing;
    passes = 0;
    EXPECT_EQ(failing.Learn([&](const std::function<void(std::string_view)>& take) {
      for (const std::string& name : names) take(name);
      return ++passes == 2 || count == 10 ? 70 : 0;
    }),
              70);
  }
}

}  // namespace
}  // namespace codewash
