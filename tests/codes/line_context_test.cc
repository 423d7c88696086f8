#include "codes/line_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/rewrite_line.h"

namespace codewash {
namespace {

class CountingSource final : public ReadingSource {
 public:
  std::string Date() override { return ++asked, "01-02-2003"; }
  std::string Time() override { return ++asked, "04:05:06"; }
  std::vector<std::string> Environment() override {
    ++asked;
    return {"WHO=SOURCE"};
  }
  int asked = 0;
};

// Fixed readings win over a source, a source is asked when there are none, and with neither
// a line sees nothing: the line core needs no host to run.
TEST(LineContext, ReadsFixedReadingsElseTheSourceElseNothing) {
  const LineReadings fixed{"12-31-1999", "23:58:00", {"WHO=FIXED"}};
  const struct {
    const char* what;
    bool with_readings, with_source;
    std::string expected;
    int asked;
  } kCases[] = {
      {"readings and a source", true, true, "12-31-99 23:58 FIXED", 0},
      {"a source only", false, true, "01-02-03 04:05 SOURCE", 3},
      {"neither", false, false, "  ", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    CountingSource source;
    LineContext context;
    if (c.with_readings) context.readings = &fixed;
    if (c.with_source) context.source = &source;
    std::string line = "@SYSDATE@ @SYSTIME@ @ENV=WHO@";
    RewriteLine(context, line);
    EXPECT_EQ(line, c.expected);
    EXPECT_EQ(source.asked, c.asked);
  }
}

}  // namespace
}  // namespace codewash
