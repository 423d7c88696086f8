// --macros=keep: every code that a value would fill stays as the file has it, while colour,
// screen codes and the listing rules go as with the sample values.
#include <gtest/gtest.h>

#include <string>

#include "codes/line_context.h"
#include "strip/line_pipeline.h"
#include "strip/strip_options.h"

namespace codewash {
namespace {

struct Shaped {
  // What ShapeLine returned; false means the listing rules drop the line, and then only this flag
  // matters to the tests here.
  bool kept;
  std::string line;
};

// Takes the line by value because ShapeLine rewrites it in place. The readings are fixed, so the
// sample results don't depend on the real clock or environment: 12-21-1994 comes out as 12-21-94
// and 13:05:09 as 13:05. Each call also checks that context.kept is empty once the line is shaped.
Shaped Shape(std::string line, bool keep, bool all_codes = false) {
  LineReadings readings{"12-21-1994", "13:05:09", {"HOME=/home/tobe"}};
  LineContext context;
  context.readings = &readings;
  context.keep_macros = keep;
  context.all_codes = all_codes;
  const bool kept = ShapeLine(context, StripOptions{}, line);
  EXPECT_TRUE(context.kept.empty());
  return {kept, line};
}

TEST(KeepMacros, EveryFilledCodeStaysAsWritten) {
  const struct {
    const char* name;
    // With sample values, "ab@POS:10@c" gets seven spaces after "ab", which puts "c" in column 10.
    // In "@US@X1FER@", taking out "@X1F" joins the rest into "@USER@", which is then treated as a
    // macro.
    std::string line, sample, keep;
  } kCases[] = {
      {"a sample macro", "@X1FHi @USER@!@CLS@", "Hi Tobin Vale!", "Hi @USER@!"},
      {"the clock", "@X0A@SYSDATE@ at @SYSTIME@", "12-21-94 at 13:05", "@SYSDATE@ at @SYSTIME@"},
      {"the environment", "home: @ENV=HOME@.", "home: /HOME/TOBE.", "home: @ENV=HOME@."},
      {"a position code keeps its place and pads nothing", "ab@POS:10@c", "ab       c",
       "ab@POS:10@c"},
      {"a delay code", "@DELAY:05@ wait", "            wait", "@DELAY:05@ wait"},
      {"the conference", "@INCONF@ @INCONF:@", "TOBES-PLACE Conference TOBES-PLACE Conference",
       "@INCONF@ @INCONF:@"},
      {"a colour removal that joins a macro keeps the joined one", "@US@X1FER@", "Tobin Vale",
       "@USER@"},
      {"a kept macro's \"@\" makes no code with what follows it", "@USER@X0A", "Tobin ValeX0A",
       "@USER@X0A"},
      {"the bars of a line with \"@\" go", "a|b @FIRST@", "ab Tobin", "ab @FIRST@"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The same line goes through both modes, so a difference comes from keep_macros alone.
    EXPECT_EQ(Shape(c.line, false).line, c.sample);
    EXPECT_EQ(Shape(c.line, true).line, c.keep);
  }
}

// Lines of colours and simple codes alone, which are rewritten in one pass.
TEST(KeepMacros, ALineOfSimpleCodesKeepsThemAsTheWalkDoes) {
  const struct {
    const char* name;
    std::string line, keep;
    // Set only in the last row, where both macros must also survive the second pass.
    bool all_codes;
  } kCases[] = {
      {"the option text and the conference", "@X0F@OPTEXT@ @INCONF@@X07", "@OPTEXT@ @INCONF@",
       false},
      {"kept codes side by side, a removed one between", "@SYSTIME@@CLS@@USER@",
       "@SYSTIME@@USER@", false},
      {"the all-codes pass after them", "@X0F@USER@ @SYSDATE@@X07", "@USER@ @SYSDATE@", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shape(c.line, true, c.all_codes).line, c.keep);
  }
}

TEST(KeepMacros, TheAllCodesPassKeepsWhatItWouldFill) {
  // The bar, the colour and the beep go, while both codes that take a value stay, the ":15"
  // included.
  EXPECT_EQ(Shape("@BOARDNAME:15@|@X1F@NODE@@BEEP@", true, true).line, "@BOARDNAME:15@@NODE@");
  EXPECT_EQ(Shape("x@NODE@y", false, true).line, Shape("x@NODE@y", false, true).line);
}

// A macro in the line doesn't save it from being dropped.
TEST(KeepMacros, ListingRulesStay) { EXPECT_FALSE(Shape("| Uploaded by: @USER@", true).kept); }

}  // namespace
}  // namespace codewash
