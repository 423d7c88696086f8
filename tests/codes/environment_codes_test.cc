#include "codes/environment_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codes/rewrite_line.h"
#include "strip/host_line_context.h"
#include "support/literal_rewrite.h"
#include "support/sim_host.h"

namespace codewash {
namespace {
TEST(LookupEnvironment, MatchesCapitalisedNamesAndCleansTheValue) {
  SimHost sim;
  HostLineContext context(sim);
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
    EXPECT_EQ(LookupEnvironment(context, environment, c.name), c.expected);
  }
  EXPECT_EQ(LookupEnvironment(context, {"=X=Y"}, ""), "X");
  EXPECT_EQ(context.group, HandlerGroup::kMain);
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

// Values with "@"s, with "@CLREOL@" and with parts of codes, so that replacements join texts
// into new codes at their edges and inside their own "@"s.
const std::vector<std::string> kEnvironment = {"A=xy",
                                               "C=@CLREOL@",
                                               "T=@",
                                               "W=@@EN",
                                               "V=@ENV",
                                               "K=CL@CLR@EOL",
                                               "E=EOL@CLREOL@CL",
                                               "G=CL@CLREOL@R@EOL",
                                               "H=@CLREOL@CLREOL@CLREOL@",
                                               "J=EOL@CL@CLREOL@REOL@",
                                               "M=@CLREOL@CL@CLREOL@",
                                               "N=@CLREOL@EOL@Z",
                                               "O=Z@CLR@CLREOL@",
                                               "Q=A@CLR@CLREOL@EOL@D",
                                               "U=A@CLR@CLREOL@EOL@CLREOL",
                                               "Y=L@CLREOL@",
                                               "Z2=OL@CLREOL@CL"};

std::string Repeat(std::string_view text, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += text;
  return out;
}

void ExpectLiteral(const std::string& original) {
  SCOPED_TRACE(original.substr(0, 120));
  SimHost sim;
  sim.environment = kEnvironment;
  HostLineContext context(sim);
  std::string fast = original, literal = original;
  RewriteLine(context, fast);
  LiteralRewriteLine(context, literal);
  ASSERT_EQ(fast, literal);
}

// The shapes whose rounds each used to cost the whole line, at a few sizes.
TEST(EnvironmentCodes, LinesOfManyRoundsAgreeWithTheLiteralWalk) {
  for (int n : {1, 2, 3, 8, 40}) {
    std::string distinct, shared, nested;
    for (int k = 0; k < n; ++k) {
      const std::string i = std::to_string(k);
      distinct += "@ENV=C=" + i + "@ ";
      shared += "@ENV=A=" + i + "@ @ENV=B@ENV=A=" + i + "@ @ ";
      nested += "@ENV=W=" + i + "@ENV=V@ENV=W=" + i + "@";
    }
    for (const std::string& line : {
             distinct,
             shared,
             nested,
             distinct + "@ENV=A",
             Repeat("@EN", n) + "@ENV=Z@" + Repeat("V=Z@", n) + " @ENV=Z@",
             Repeat("@EN", n) + "@ENV=T@" + Repeat("V=T@", n) + "@ENV=T@",
             Repeat("@ENV=", n),
             Repeat("@ENV=A", 2 * n + 1) + "@CL@CLREOL@REOL@x",
             Repeat("@ENV= ", n) + "@",
             Repeat("@CLREOL@@ENV=A@", n),
             Repeat("@ENV=K@", n) + Repeat("@CL@ENV=C@REOL@", n),
             Repeat("@ENV=W@", n) + Repeat("V=W@", n),
             Repeat("ENV=A ", n) + "@ENV=A",
             "@ENV=" + Repeat("N", n) + "@ " + Repeat("@ENV=" + Repeat("N", n) + "@", n),
             // Copies whose replacement joins more text to the segment before them.
             Repeat("@CLREOL@ENV=Z@x@ ", n),
             "@ENV=Z@ " + Repeat("@ENV=Y@ENV=Z@x@", n),
             // Values holding "@CLREOL@", whose removal a copy may take ahead, unless the text
             // before it makes another "@CLREOL@" with the value's first part.
             Repeat("@ENV=C@ ", n),
             Repeat("@ENV=C@", n) + "x",
             Repeat("@CLREOL@ENV=C@", n),
             Repeat("@ENV=E@", n) + "REOL@",
             Repeat("@CLR@ENV=E@", n),
             Repeat("@CLR@ENV=E@REOL@", n),
             Repeat("@ENV=C@CLREOL@", n) + Repeat("@ENV=E@ENV=C@", n),
             // The same where the text before the copy is the end of segments that an earlier
             // round kept together ("@" and "CLR").
             Repeat("@ENV=T@CLR@ENV=E@x", n),
             Repeat("@ENV=T@CLR@ENV=C@EOL@", n),
             // Values with more "@"s around their "CLREOL"s, whose removals join the parts
             // next to them, or leave a "@CLREOL@" of their own for a later round.
             Repeat("@ENV=G@ ", n),
             Repeat("@ENV=G@EOL@", n),
             Repeat("@CLR@ENV=G@", n) + "EOL@",
             Repeat("@ENV=H@", n) + "x",
             Repeat("@ENV=H@ ", n),
             Repeat("@CLR@ENV=J@", n),
             Repeat("@ENV=J@ENV=J@CLREOL@", n),
             Repeat("@ENV=M@REOL@", n),
             Repeat("@CLR@ENV=M@EOL@ ", n),
             Repeat("@CLR@ENV=N@ ", n),
             Repeat("@ENV=O@EOL@", n),
             Repeat("@ENV=Q@ ", n),
             Repeat("@ENV=Q@x@", n),
             Repeat("@ENV=U@@", n) + "x",
             Repeat("@ENV=U@REOL@", n),
             // A copy joined to what an earlier copy's removal joined, into a "CLREOL" that
             // this round's removals have passed.
             "@C" + Repeat("@ENV=Y@REO", n) + "@x",
             Repeat("@C@ENV=Y@REO", n) + "@x",
             // A copy that an earlier round made, listed after the copy right of it, changes
             // the text before that one, which takes its removal ahead only if it does not
             // make a "@CLREOL@" with it.
             Repeat("@CLRE@EN@ENV=T2@V=Z2@RE@ENV=Z2@x", n),
         }) {
      ExpectLiteral(line);
    }
  }
}

// Lines drawn from the pieces environment codes are made of, with a fixed seed.
TEST(EnvironmentCodes, MixedLinesAgreeWithTheLiteralWalk) {
  const char* const kPieces[] = {"@", "@ENV=", "ENV=", "=",       "A",        "C",   "T",   "W",
                                 "V", "K",     "EN",   "V=",      "@CLREOL@", "CLR", "EOL", "@CL",
                                 " ", "@@",    "Z@",   "@ENV=A@", "E",        "G",   "H",   "J",
                                 "M", "N",     "O",    "Q",       "U"};
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    const int pieces = 1 + static_cast<int>(next() % 24);
    for (int k = 0; k < pieces; ++k) line += kPieces[next() % std::size(kPieces)];
    ExpectLiteral(line);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace codewash
