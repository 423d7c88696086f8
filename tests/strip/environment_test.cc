#include "strip/environment.h"

#include <gtest/gtest.h>

#include "runtime/run.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

TEST(LookupEnvironment, MatchesCapitalisedNamesAndCleansTheValue) {
  SimHost sim;
  codewash::Run run(sim);
  const std::vector<std::string> environment = {"path=c:\\dos;c:\\bin",
                                                "BBS=  tobe's place  ",
                                                "EQ==a=b",
                                                "TWICE=first",
                                                "TWICE=second",
                                                "=C:=C:\\",
                                                "",
                                                "AFTER=blank"};
  const struct {
    std::string name, expected;
  } kCases[] = {
      {"PATH", "C:\\DOS;C:\\BIN"},  // the string's name is capitalised before comparing
      {"path", ""},                 // a name with small letters never matches
      {"PAT", ""},
      {"BBS", "TOBE'S PLACE"},
      {"EQ", "A"},          // the value up to its first "=", leading "=" skipped
      {"TWICE", "SECOND"},  // the last match wins
      {"", "C:"},           // "=C:=C:\" has the empty name
      {"AFTER", ""},        // strings after the first empty one are not read
      {"NONE", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LookupEnvironment(run, environment, c.name), c.expected);
  }
  EXPECT_EQ(LookupEnvironment(run, {"=X=Y"}, ""), "X");
  EXPECT_EQ(run.failure.group, HandlerGroup::kMain);
}

TEST(EnvironmentCodeName, SecondWordWithoutItsClosingAt) {
  const struct {
    std::string code, name;
  } kCases[] = {{"@ENV=PATH@", "PATH"}, {"@ENV==PATH@", "PATH"}, {"ENV=PATH", "PATH"},
                {"@ENV=A=B@", "A"},     {"@ENV=@", ""},          {"ENV=", ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(EnvironmentCodeName(c.code), c.name);
  }
}

}  // namespace
}  // namespace codewash
