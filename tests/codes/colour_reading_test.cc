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
           // Where only one colour can reach the changed text, and where a matched byte
           // brings the colour after it within reach of the text inserted after it.
           Case{"@X1Eab@SYSTIME@.@X07@CLREOL@", "ab13:05.", "{1E}ab13:05."},
           Case{"@X1Fab@Q@X2E", "abQ!!", "{1F}abQ{2E}!!"},
           Case{"@X1Fab@Q@X2E@Q", "abQ!!Q", "{1F}abQ{2E}!!Q"},
           // Where the colour changes once, after a code the plain text holds no byte of.
           Case{"@X1F@Q:8@@X2EName@Q:", "   Name", "{1F}   {2E}Name"},
           Case{"@X1F@Q:8@@X2EName Name", "   Name", "{1F}  {2E} Name"},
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

TEST(ColourReading, ALineOfTextAndColourCodesReadsAsItsCutReads) {
  for (const char* source :
       {"@X1Fa@X00@X4Eb@XFFc", "@XFFx@X00", "", "@X1F", "a@X2E", "ab", "@X1F@X2E@X00x@XFFy@X0Az"}) {
    SCOPED_TRACE(source);
    std::string plain;
    for (std::string_view rest = source; !rest.empty();) {
      const std::size_t at = rest.find('@');
      plain.append(rest.substr(0, at));
      rest.remove_prefix(at == rest.npos ? rest.size() : at + 4);
    }
    for (const ColourState& start : {ColourState{0x1F, 0x4E}, ColourState::Unknown()}) {
      ColourReader reader(false, false);
      ColourState read = start, cut = start;
      AttributeRuns runs, cut_runs;
      const bool known = ColourReader::ReadLineOfColourCodes(source, read, runs);
      EXPECT_EQ(known, reader.ReadLine(source, plain, cut, cut_runs));
      if (known) {
        EXPECT_EQ(runs, cut_runs);
      }
      EXPECT_EQ(read.current, cut.current);
      EXPECT_EQ(read.saved, cut.saved);
      EXPECT_EQ(read.current_from, cut.current_from);
      EXPECT_EQ(read.saved_from, cut.saved_from);
    }
  }
}

}  // namespace
}  // namespace codewash
