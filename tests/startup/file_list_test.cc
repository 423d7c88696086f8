#include "startup/file_list.h"

#include <gtest/gtest.h>

#include "support/sim_host.h"

namespace codewash {
namespace {

// A list longer than one read: names that straddle the reads come back whole, in order.
TEST(ReadFileList, TakesEveryNameWholeAcrossReads) {
  for (const bool null_separated : {false, true}) {
    SCOPED_TRACE(null_separated);
    std::vector<std::string> expected = {"FIRST"};
    std::string list;
    for (int i = 0; i < 9000; ++i) {
      expected.push_back("gen/bulletin " + std::to_string(i) + ";RBLANK");
      list += expected.back() + (null_separated ? '\0' : '\n');
      if (i % 1000 == 0) list += null_separated ? '\0' : '\n';  // an empty name, skipped
    }
    list += "last, unended";
    expected.push_back("last, unended");
    SimHost sim;
    sim.AddFile("LIST", list);
    std::vector<std::string> names = {"FIRST"};
    EXPECT_EQ(ReadFileList(sim, "list", null_separated, &names), 0);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(sim.open_handles(), 0);
  }
}

}  // namespace
}  // namespace codewash
