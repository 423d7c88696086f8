// A name that starts with "/": DOS drops the "/", and only when that finds nothing is the name
// taken from the root.
#include <gtest/gtest.h>

#include "support/sim_host.h"

namespace codewash {
namespace {

TEST(AbsoluteName, TriedFromTheRootOnlyWhenTheDosReadingFindsNothing) {
  struct Case {
    const char* what;
    std::string tail;
    bool relative_exists;
    bool rooted_exists;
    int exit_code;
    std::string work;  // the work file afterwards
  };
  const std::vector<Case> cases = {
      {"only from the root, with its option word", "/bbs/gen/blt1;RBLANK", false, true, 0,
       "rooted\r\n"},
      {"the DOS reading wins", "/bbs/gen/blt1", true, true, 0, "relative\r\n"},
      {"only relative, as before", "/bbs/gen/blt1", true, false, 0, "relative\r\n"},
      {"neither", "/bbs/gen/blt1", false, false, 53, "old\r\n"},
      {"a backslash is no root here", "\\bbs\\gen\\blt1", false, true, 53, "old\r\n"},
      {"no slash, no root", "bbs/gen/blt1", false, true, 53, "old\r\n"},
      {"the name must follow the slash", "/;bbs/gen/blt1", false, true, 53, "old\r\n"},
      {"nor a blank between", "/ bbs/gen/blt1", false, true, 53, "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimHost sim;
    sim.AddFile("Strip.$$$", "old\r\n");
    if (c.relative_exists) sim.AddFile("BBS/GEN/BLT1", "relative\r\n");
    if (c.rooted_exists) sim.AddFile("/bbs/gen/blt1", "rooted\r\n\r\n");
    EXPECT_EQ(sim.RunArguments({c.tail}), c.exit_code);
    EXPECT_EQ(sim.FileText("Strip.$$$"), c.work);
  }
}

TEST(AbsoluteName, TheNotFoundMessageShowsTheNameAsDosReadsIt) {
  SimHost sim;
  sim.terminal = false;
  EXPECT_EQ(sim.RunArguments({"/srv/bbs/blt1"}), 53);
  EXPECT_EQ(sim.notices(), (std::vector<std::string>{"Codewash v1.0", "  SRV/BBS/BLT1 Not Found!",
                                                     "codewash: /srv/bbs/blt1: no such file"}));
}

TEST(AbsoluteName, TheRootedNameIsTheInputOfEveryStep) {
  SimHost sim;
  sim.AddFile("/srv/blt1", "AB\r\n");
  EXPECT_EQ(sim.RunArguments({"/srv/blt1;ENCRIPT"}), 0);
  EXPECT_EQ(sim.FileText("Strip.$$$"), "\xC1\xC2\r\n");
  // The transform leaves its window on the screen.
  EXPECT_NE(sim.RowText(22).find(" /SRV/BLT1 -> Strip.$$$ "), std::string::npos) << sim.RowText(22);
  // The work file named from the root is still the input itself.
  EXPECT_EQ(sim.RunArguments({"-o", "/srv/blt1", "/srv/blt1;DECRIPT"}), 0);
  EXPECT_EQ(sim.FileText("/srv/blt1"), "AB\r\n");
}

}  // namespace
}  // namespace codewash
