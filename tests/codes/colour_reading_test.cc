// The colour reading on its own: a source line and the plain line the pipeline made of it.
#include "codes/colour_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codewash {
namespace {

// The attributes as "{1F}" at each change, with the plain text.
// The attribute of each byte of `plain`, from runs that must cover it as the writer reads them.
std::vector<Attribute> ReadAttributes(ColourReader& reader, ColourState& state,
                                      std::string_view source, std::string_view plain) {
  AttributeRuns runs;
  reader.ReadLine(source, plain, state, runs);
  EXPECT_EQ(runs.empty(), plain.empty());
  for (std::size_t k = 0; k < runs.size(); ++k) {
    EXPECT_EQ(runs[k] >> 8 == 0, k == 0);
    EXPECT_LT(runs[k] >> 8, plain.size());
    if (k > 0) {
      EXPECT_GT(runs[k] >> 8, runs[k - 1] >> 8);
      EXPECT_NE(runs[k] & 0xFF, runs[k - 1] & 0xFF);
    }
  }
  return AttributesOf(runs, plain.size());
}

std::string Read(ColourReader& reader, ColourState& state, std::string_view source,
                 std::string_view plain) {
  const std::vector<Attribute> attributes = ReadAttributes(reader, state, source, plain);
  std::string out;
  int shown = -1;
  for (std::size_t k = 0; k < plain.size() && k < attributes.size(); ++k) {
    if (attributes[k] != shown) {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      out.append("{").append(1, kHex[attributes[k] >> 4]).append(1, kHex[attributes[k] & 15]);
      out.append("}");
      shown = attributes[k];
    }
    out.push_back(plain[k]);
  }
  return out;
}

TEST(ColourReading, ChangedTextTakesTheColourWhereItsCodeStood) {
  struct Case {
    const char* source;
    const char* plain;
    const char* expected;
  };
  for (const Case& c : {
           Case{"@X1Fa@X4Eb", "ab", "{1F}a{4E}b"},
           // A value that shares letters with the text around it.
           Case{"@X0B: @X0F@USER@@X07 Vale", ": Tobin Vale Vale", "{0B}: {0F}Tobin Vale{07} Vale"},
           Case{"@X1E@SYSTIME@@X07 at", "13:05 at", "{1E}13:05{07} at"},
           Case{"@X1Fab@X4E@ENV=X@cd", "abVALUEcd", "{1F}ab{4E}VALUEcd"},
           // A fill at the end of the line takes the colour in force there.
           Case{"@X1Fa @X0E", "a  Description", "{1F}a {0E} Description"},
           Case{"@X1F", "", ""},
       }) {
    SCOPED_TRACE(c.source);
    ColourReader reader(false, false);
    ColourState state;
    EXPECT_EQ(Read(reader, state, c.source, c.plain), c.expected);
  }
}

TEST(ColourReading, ALineTooFarFromItsSourceIsColouredByPosition) {
  // Every clock value differs from its code: far more edits than the match tries.
  std::string source, plain;
  for (int k = 0; k < 400; ++k) {
    source += k % 2 ? "@X1F@SYSTIME@" : "@X4E@SYSDATE@";
    plain += k % 2 ? "13:05" : "12-21-94";
  }
  ColourReader reader(false, false);
  ColourState state;
  const std::vector<Attribute> attributes = ReadAttributes(reader, state, source, plain);
  EXPECT_EQ(attributes.front(), 0x4E);
  EXPECT_EQ(attributes.back(), 0x1F);
  EXPECT_EQ(state.current, 0x1F);
}

TEST(ColourReading, TheStateCarriesOverDroppedLinesAndTheSavedColour) {
  ColourReader reader(false, false);
  ColourState state;
  reader.SkipLine("@X1F@X00@X4E", state);
  EXPECT_EQ(state.current, 0x4E);
  EXPECT_EQ(state.saved, 0x1F);
  EXPECT_EQ(Read(reader, state, "a@XFFb", "ab"), "{4E}a{1F}b");
  // Without --all-codes a code with a 9 is text and leaves the colour alone.
  EXPECT_EQ(Read(reader, state, "@X19c", "@X19c"), "{1F}@X19c");
  ColourReader all_codes(true, false);
  EXPECT_EQ(Read(all_codes, state, "@X19c", "c"), "{19}c");
}

}  // namespace
}  // namespace codewash
