// The steps of the pipeline after the rewrite, on lines that hold their own line feeds and CRs.
#include "strip/line_pipeline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codes/line_context.h"
#include "strings/text.h"

namespace codewash {
namespace {

TEST(LinePipeline, RblankBlanksEachLineFeedThenEachCrToTheNextTabStop) {
  std::mt19937 random(27);
  const std::string bytes = "\n\r\t x";
  const StripOptions rblank{true, false, false};
  for (int k = 0; k < 2000; ++k) {
    std::string line(random() % 40, ' ');
    for (char& c : line) c = bytes[random() % bytes.size()];
    line.push_back('y');  // never blank, so never dropped
    SCOPED_TRACE(testing::Message() << '"' << line << '"');
    LineContext context;
    std::string shaped = line;
    ASSERT_TRUE(ShapeLine(context, rblank, shaped));
    EXPECT_EQ(shaped, DetabCr(DetabLf(line, 8), 8));
  }
}

}  // namespace
}  // namespace codewash
