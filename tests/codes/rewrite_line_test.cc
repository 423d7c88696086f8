/*
 * Checks RewriteLine, which rewrites one text line in place, in two ways: against results written
 * by hand, and against LiteralRewriteLine, which must give the same line. One table of rows and
 * one of failing lines run through both functions by way of a parameterised suite. The next three
 * tests build lines from pieces and compare the two outcomes, and one of them also holds
 * AppendWithSimpleCodes to the literal result. The last test counts how often the host is read.
 * Every line gets a fresh SimHost, whose date, time and environment are set before the context is
 * built on it.
 */
#include "codes/rewrite_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codes/line_clock.h"
#include "strip/host_line_context.h"
#include "support/literal_rewrite.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

using Rewrite = std::function<void(LineContext&, std::string&)>;

// The values are picked for what they form in a line. V is put in as "RE", so "@CL@ENV=V@OL@x"
// becomes "@CLREOL@x" and then "x". E is put in as "ENV", so "@@ENV=E@=PATH@" becomes
// "@ENV=PATH@". CODE holds a macro that later entries still replace, and BBS shows that outer
// blanks go and small letters become capitals.
const std::vector<std::string> kEnvironment = {"PATH=C:\\DOS", "BBS=  tobe's place  ",
                                               "CODE=@USER@",  "COMSPEC=C:\\COMMAND.COM",
                                               "V=re",         "E=env",
                                               "A=Q"};

// Rows are filled by position, so the order of the members matters. The last two have defaults,
// and a row names them only when its result hangs on another day.
struct Case {
  const char* what;
  std::string line;
  std::string expected;
  // The day lies six days before 27 December, hence the 6 for "@PWXDAYS@". The distance carries no
  // sign: 30 December gives 3, and 1 January gives 360.
  std::string date = "12-21-1994";
  std::string time = "13:05:00";
};

// The thirty colour codes that no entry holds, each followed by a blank.
std::string UnlistedColourCodes() {
  // The first loop gives 14 codes ending in 9 and the second gives 16 beginning with 9, together
  // thirty. The first leaves out 0, because "@X09" does have an entry, and 9, because "@X99" comes
  // from the second loop and would be there twice.
  std::string line;
  for (char first : std::string("12345678ABCDEF")) line += std::string("@X") + first + "9 ";
  for (char second : std::string("0123456789ABCDEF")) line += std::string("@X9") + second + " ";
  return line;
}

// A file-listing line: name from column 1, date in columns 24 to 31.
std::string Listing(const std::string& lead = "") {
  // The padding shrinks by the length of the lead, so the date stays in place: 12 characters of
  // name and 11 blanks, or 2 of lead, 12 of name and 9 blanks, make 23 before it. The lead may
  // have at most 11 characters, since the subtraction is unsigned and would wrap to a huge count.
  return lead + "FILENAME.ZIP" + std::string(11 - lead.size(), ' ') + "12-21-94";
}

// The date ends in column 31, so the two blanks put the description's first letter in column 34.
// This string has to stay above kCases: objects in one file are initialised in the order they are
// defined, and the rows there copy it.
const std::string kFill = "  Description not yet available";

// Most rows pin an effect of the order in which entries run, so a row may fail when entries are
// only moved. In "@X@X1F01" the removal of "@X1F" leaves "@X01", which a later entry still
// removes; in "@X1@X1FF" the join is "@X1F" again, whose entry has passed, so it stays.
// "@ENV=PATH@ENV=BBS@ENV=NOPE@x" loses the "@" before "ENV=BBS" to the first code, so only the
// first and third are replaced and "ENV=BBS" remains as text.
const Case kCases[] = {
    {"plain text passes", "Just plain text, 100% clean.", "Just plain text, 100% clean."},
    {"colour code removed", "@X1FHello@X07 world", "Hello world"},
    {"@X1F inside @X01 lets entry 228 remove the join", "@X@X1F01", ""},
    {"@X09 inside @X01 leaves it: 2 and 228 have passed", "@X@X0901", "@X01"},
    {"a join of a code already passed stays", "@X1@X1FF", "@X1F"},
    {"codes with first digit 0 after a main-range removal", "@X0@X20F text", " text"},
    {"small letters are no code", "@x1f @X1f @Xaf @X0a", "@x1f @X1f @Xaf @X0a"},
    {"the thirty unlisted colour codes stay", UnlistedColourCodes(), UnlistedColourCodes()},
    {"control codes removed", "@CLS@@BEEP@@MORE@@WAIT@@CLREOL@@POFF@@PON@@QON@@QOFF@Text", "Text"},
    {"a removal joins a later control code", "@CL@X1FS@done", "done"},
    {"an earlier removal breaks a later code", "@CLS@X1F", "@CLS"},
    {"small-letter macro stays, capitals replaced", "@alias@ / @ALIAS@", "@alias@ / Night Owl"},
    {"@FIRST@ and @FIRSTU@ keep apart", "@FIRSTU@ @FIRST@ @FIRSTU@", "VALE Tobin VALE"},
    {"samples keep their spaces", "@CITY@|@DATAPHONE@|@PRODESC@",
     "Elmridge, Idaho  555 010-4471Zmodem  (Batch U/L and D/L)"},
    {"a sample joins a later macro", "@@NOCHAR@ODE@", "2"},
    {"macros of every kind", "@USER@ on @BOARDNAME@ node @NODE@ at @BPS@, @TIMELEFT@ min",
     "Tobin Vale on Tobe's Place node 2 at 38400, 60 min"},
    {"upload line dropped", "| Uploaded by: Sysop", "DELETE LINE"},
    {"upload line behind blanks dropped", " \t | Uploaded by: Sysop", "DELETE LINE"},
    {"upload line behind a colour code dropped", "@X0F| Uploaded by: Sysop", "DELETE LINE"},
    {"upload line after @X09 kept, bar turned to a blank", "@X09| Uploaded by: Sysop",
     "  Uploaded by: Sysop"},
    {"upload prefix in capitals removed", "| UPLOADED BY: Sysop", " Sysop"},
    {"upload prefix in capitals removed further in", "File | UPLOADED BY: x", "File  x"},
    {"leading bar becomes a blank", "|  text | more", "   text   more"},
    {"bars removed when the line does not begin with one", "ab|cd |x", "abcd x"},
    {"listing line gets a description", Listing(), Listing() + kFill},
    {"listing line with a description is left", Listing() + "  A fine file",
     Listing() + "  A fine file"},
    {"listing line loses its leading blanks", Listing("  "),
     "FILENAME.ZIP" + std::string(9, ' ') + "12-21-94" + kFill},
    {"text past column 73 only still fills", Listing() + std::string(42, ' ') + "MORE",
     Listing() + std::string(42, ' ') + "MORE" + kFill},
    {"listing line behind a colour code not filled", "@X0F" + Listing(), Listing()},
    {"first slash at column 34 drops every slash", std::string(33, '.') + "/a/b",
     std::string(33, '.') + "ab"},
    {"a slash before column 34 keeps them all", "a/b" + std::string(30, '.') + "/c",
     "a/b" + std::string(30, '.') + "/c"},
    {"position code pads to its column", "ab@POS:10@c", "ab       c"},
    {"position code for column 1 at the start", "@POS:1@x", "x"},
    {"position code for its own column", "abcdefghijk@POS:12@x", "abcdefghijkx"},
    {"only the first position code and its copies", "@POS:5@a@POS:9@b@POS:5@c", "    a9@b    c"},
    {"position code without closing @ reads after the colon", "ab@POS:x10", "ab@       "},
    {"delay code becomes eleven blanks", "Hi@DELAY:05@ there",
     "Hi" + std::string(11, ' ') + " there"},
    {"only the first delay code", "@DELAY:05@@DELAY:07@", std::string(11, ' ') + "@DELAY:07@"},
    {"conference code named", "@INCONF@ and @INCONF:@",
     "TOBES-PLACE Conference and TOBES-PLACE Conference"},
    {"conference code with colon alone removed", "In @INCONF:@ now", "In  now"},
    {"option text on a transfer line", "DownLoad with @OPTEXT@", "DownLoad with DEMOBETA.ZIP"},
    {"option text on a protocol line", "@OPTEXT@ by protocol", "DEMOBETA.ZIP by protocol"},
    {"option text elsewhere removed", "Just @OPTEXT@ here", "Just  here"},
    {"two environment codes", "@ENV=PATH@ and @ENV=BBS@!", "C:\\DOS and TOBE'S PLACE!"},
    {"environment code without closing @", "x @ENV=PATH", "x @C:\\DOS"},
    {"unknown variable gives nothing", "[@ENV=NOPE@]", "[]"},
    {"environment value goes through later entries", "@ENV=CODE@!", "Tobin Vale!"},
    {"environment code joined by a control-code removal", "@ENV@CLREOL@=PATH@", "C:\\DOS"},
    {"environment value forms a new code", "@@ENV=E@=PATH@", "C:\\DOS"},
    {"environment value forms a @CLREOL@, removed again", "@CL@ENV=V@OL@x", "x"},
    {"environment codes sharing an @", "@ENV=NOPE@ENV=PATH@", "ENV=PATH@"},
    {"a chain of codes sharing @s", "@ENV=PATH@ENV=BBS@ENV=NOPE@x", "C:\\DOSENV=BBSx"},
    {"a copy takes the closing @ of a code to its left", "@ENV=PATH@ @ENV=BBS@ENV=PATH@",
     "C:\\DOS @"},
    // The joins build "ENV=A" and "CLREOL" from pieces; their copies elsewhere in the line
    // are whole, so a join that hashed its pieces wrongly would miss both matches.
    {"joined texts match their whole copies", "@EN@ENV=B@V=A@ @CLR@CLR@CLREOL@EOL@EOL@ENV=A@",
     "Q @CLREOLQ"},
    {"clock codes on 21 December",
     "@SYSDATE@ @SYSTIME@ @PWXDAYS@ @PWXDATE@ @LOGDATE@ @LOGTIME@ @logtime@",
     "12-21-94 13:05 6 12-27-94 12-21-94 13:05 @logtime@"},
    {"@PWXDAYS@ on 30 December", "@PWXDAYS@", "3", "12-30-1994"},
    {"@PWXDAYS@ on 1 January", "@PWXDAYS@ @SYSDATE@", "360 01-01-26", "01-01-2026"},
    {"@EXPDAYS@ in 1994", "@EXPDATE@ @EXPDAYS@", "12-21-94 0"},
    {"@EXPDAYS@ in 2026", "@EXPDATE@ @EXPDAYS@", "06-15-26 0", "06-15-2026"},
    {"@EXPDAYS@ without @EXPDATE@", "@EXPDAYS@ days", "0 days", "06-15-2026"},
};

// The parameter is the function under test, so each expectation in the tables binds the fast and
// the literal version alike. A wrong expectation shows up as two failures, a slip in one version
// as one.
class RewriteTable : public ::testing::TestWithParam<Rewrite> {};

// Host and context are made anew for each row, so the clock of one row can't reach the next.
// EXPECT is used so that one wrong row doesn't hide the rows after it.
TEST_P(RewriteTable, EveryRuleAndOrderEffect) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SimHost sim;
    sim.date = c.date;
    sim.time = c.time;
    sim.environment = kEnvironment;
    HostLineContext context(sim);
    std::string line = c.line;
    GetParam()(context, line);
    EXPECT_EQ(line, c.expected);
    // The rewrite has to hand the context back in the main group, whatever group it worked in.
    EXPECT_EQ(context.group, HandlerGroup::kMain);
  }
}

// These lines must end in an exception and not in a rewritten line. For position codes the bound
// is the code's own column: "abcdefghijk" fills 11 columns, so the code stands in column 12, where
// "@POS:10@" fails while "@POS:12@" in the table above pads by nothing and succeeds.
TEST_P(RewriteTable, DelayAndPositionFailuresHandCode5BackInTheRewritingGroup) {
  const struct {
    const char* what;
    std::string line;
  } kFailures[] = {
      {"delay code with a one-digit delay at the end", "Wait @DELAY:5@"},
      {"delay code cut short", "@DELAY:"},
      {"position code left of its column", "Name@POS:1@x"},
      {"position code for column 10 at 12", "abcdefghijk@POS:10@"},
  };
  for (const auto& f : kFailures) {
    SCOPED_TRACE(f.what);
    SimHost sim;
    HostLineContext context(sim);
    std::string line = f.line;
    try {
      GetParam()(context, line);
      // Without this a version that returned normally would skip the catch block and pass
      // unnoticed.
      ADD_FAILURE() << "returned " << line;
    } catch (const HandedBackFailure& failure) {
      EXPECT_EQ(failure.code, 5);
      // The exception carries the group in which the failure arose, while the context must read
      // kMain again once it has been caught. Both are checked, because leaving by an exception
      // must not leave the rewriting group behind in the context.
      EXPECT_EQ(failure.group, HandlerGroup::kRewriting);
    }
    EXPECT_EQ(context.group, HandlerGroup::kMain);
  }
}

// The names go by position, so the order of the two values and the test on the index have to
// change together.
INSTANTIATE_TEST_SUITE_P(FastAndLiteral, RewriteTable,
                         ::testing::Values(Rewrite(RewriteLine), Rewrite(LiteralRewriteLine)),
                         [](const auto& info) { return info.index == 0 ? "Fast" : "Literal"; });

// The shortcuts for colour-only and bar-only lines against the literal walk, on lines built
// to meet their edges: every colour code with first digit 0 and 9, small letters, a code cut
// short at the end, codes next to bars, upload texts in any case, listing lines, a slash in
// column 34, the drop marker left after removals and form feeds.
TEST(RewriteLine, ColourAndBarShortcutsAgreeWithTheLiteralWalk) {
  // Several pieces hold one code inside another, so that removing the inner one makes a new code:
  // "@X0@X07F" leaves "@X0F", and "@X9@X1F9" leaves "@X99", which no entry takes.
  std::vector<std::string> pieces = {"@X19",
                                     "@x1f",
                                     "@X0",
                                     "@X",
                                     "@",
                                     "|",
                                     " | ",
                                     "/",
                                     "\f",
                                     "DELETE LINE",
                                     "| Uploaded by:",
                                     "| UPLOADED BY:",
                                     "| uploaded by:",
                                     "@X1F@X07",
                                     "@X0@X07F",
                                     "@X9@X1F9",
                                     "@X0@X1F0",
                                     "@X0@X1F1",
                                     "@X0@X1FA"};
  // The small "a" at the end of the digits adds "@X0a" and "@X9a", which look like colour codes
  // but are none, since small letters don't count.
  for (char digit : std::string("0123456789ABCDEFa")) {
    pieces.push_back(std::string("@X0") + digit);
    pieces.push_back(std::string("@X9") + digit);
  }
  std::vector<std::string> lines;
  for (const std::string& a : pieces) {
    for (const std::string& b : pieces) {
      // Each ordered pair is tried side by side, apart, behind leading blanks and around the drop
      // marker, because a join or a check at the start of the line depends on what stands next to
      // a piece.
      lines.push_back(a + b);
      lines.push_back(a + "text" + b);
      lines.push_back("  " + a + " " + b + " end");
      lines.push_back(a + "DELETE LINE" + b);
    }
    lines.push_back("line ending in " + a);
    // A listing line with its dashes in columns 26 and 29, with and without a description,
    // and with a slash in column 34.
    lines.push_back(a + std::string(25 - std::min<std::size_t>(a.size(), 25), 'F') + "-12-94  ");
    lines.push_back("FILENAME.ZIP    1234  12-21-94 " + a + " desc");
    lines.push_back("FILENAME.ZIP    1234  12-21-94  /" + a + "/x");
    // The 33 filler characters come before the piece, so the first slash is in column 34 whatever
    // the piece is. The table shows that this column decides whether all slashes go.
    lines.push_back(std::string(33, 'x') + "/" + a + "/");
  }
  for (const std::string& original : lines) {
    // PrintToString writes the form feed as an escape, so a failing line can be read in the log.
    SCOPED_TRACE(testing::PrintToString(original));
    SimHost sim;
    HostLineContext context(sim);
    std::string fast = original, literal = original;
    RewriteLine(context, fast);
    LiteralRewriteLine(context, literal);
    // ASSERT ends the test at the first difference; with thousands of related lines one slip would
    // otherwise fill the log.
    ASSERT_EQ(fast, literal);
  }
}

// Lines of colour codes and codes of fixed, clock, conference, delay, option and position values,
// which go in one pass, against the literal walk: codes next to each other in both orders of
// their entries, a closing "@" before a capital, codes that removals join, prefixes of codes,
// a second delay code, position codes written alike and not, left of their column or right,
// option texts with and without the words of a transfer, before and after the codes that
// bring such words, "@"s and colour codes that no entry takes, and clock readings that hold
// codes themselves.
TEST(RewriteLine, SimpleCodeLinesAgreeWithTheLiteralWalk) {
  // Pieces such as "@", "USER@", "CLS@" and "@CL" are halves of codes, which become whole only
  // when two pieces meet or a removal between them joins them. The 52 pieces make 2,704 ordered
  // pairs with seven lines each, and every line runs under three clocks, so a new piece adds
  // noticeably to the running time.
  const std::vector<std::string> pieces = {
      "@USER@",    "@CITY@",      "@QOFF@",      "@CLREOL@",     "@X07",
      "@X1F",      "@X0",         "@SYSDATE@",   "@SYSTIME@",    "@EXPDAYS@",
      "@pwxdays@", "@PWXDAYS@",   "@INCONF@",    "@INCONF:@",    "@DELAY:52@",
      "@DELAY:5@", "@DELAY:",     "@BOARDNAME@", "@TIMELEFT@",   "@FIRST@",
      "@OPTEXT@",  "@PRODESC@",   "USER@",       "X1F",          "CLS@",
      "@CL",       "@",           "LS@X07",      "@X1FCLS@",     "@ENV=",
      "@POS:",     "x",           "@POS:23@",    "@POS:4@",      "@POS:40@",
      "@POS:2",    "@X19",        "@X9",         "@X9@",         "@ ",
      "@x",        "a@",          "@X0a",        "@POS:23@@X07", "Wes",
      "WAIT",      "WAIT@",       "IN",          "PROT",         "tRaNs",
      "@DIRNAME@", "@OPTEXT@@X07"};
  std::vector<std::string> lines;
  for (const std::string& a : pieces) {
    for (const std::string& b : pieces) {
      lines.push_back(a + b);
      lines.push_back("@X1F" + a + b + "@X07");
      lines.push_back(a + " text " + b);
      lines.push_back(a + "Tx" + b + "@CLS@");
      for (const std::string& c : {std::string("@X07"), std::string("@USER@"), std::string("Q")}) {
        lines.push_back(a + b + c);
      }
    }
  }
  // The second pair brings a colour code and "@CLS@" into the line by way of the date and the
  // time. The third brings in a bar, so a line that had none of its own can still gain one.
  const std::pair<std::string, std::string> kClocks[] = {
      {"12-21-1994", "13:05:00"}, {"@X1F-21-1994", "@CLS@00"}, {"12|21-1994", "X1:05:00"}};
  for (const auto& [date, time] : kClocks) {
    for (const std::string& original : lines) {
      SCOPED_TRACE(testing::PrintToString(original + " at " + date + " " + time));
      SimHost sim;
      sim.date = date;
      sim.time = time;
      // Each version gets its own context, so nothing that the first run leaves in it, even after
      // an exception, can sway the second.
      HostLineContext fast_context(sim), literal_context(sim);
      std::string fast = original, literal = original;
      // Zero stands for a normal return. Comparing the codes first also catches a line on which
      // only one version fails.
      int fast_code = 0, literal_code = 0;
      try {
        RewriteLine(fast_context, fast);
      } catch (const HandedBackFailure& failure) {
        fast_code = failure.code;
      }
      try {
        LiteralRewriteLine(literal_context, literal);
      } catch (const HandedBackFailure& failure) {
        literal_code = failure.code;
      }
      ASSERT_EQ(fast_code, literal_code);
      // After a failure only the codes have to agree; how far each version had changed its string
      // by then is left open.
      if (fast_code == 0) {
        ASSERT_EQ(fast, literal);
      }
      // The strip run's one pass gives the same line, or leaves it to the walk.
      if (original.find_first_of("|/") == std::string::npos && fast_code == 0) {
        // The one pass starts from the original line and not from the rewritten one, and adds to
        // an empty string. It is compared with the literal result, so it is checked independently
        // of RewriteLine. When it returns false, the content of the output string is not looked
        // at.
        LineClock clock(fast_context);
        std::string appended;
        if (AppendWithSimpleCodes(fast_context, clock, original, appended)) {
          ASSERT_EQ(appended, literal);
        }
      }
    }
  }
}

// Environment codes that each replacement forms anew, with and without copies, values and
// "@CLREOL@" around them, against the literal walk.
TEST(RewriteLine, EnvironmentCodesFormedByReplacementsAgreeWithTheLiteralWalk) {
  auto repeat = [](std::string_view text, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += text;
    return out;
  };
  std::vector<std::string> lines;
  // Small counts meet the edges, such as a single code with no copy, and 60 gives lines with many
  // rounds. Each count adds six lines.
  for (int n : {1, 2, 7, 60}) {
    lines.push_back(repeat("@EN", n) + "@ENV=Z@" + repeat("V=Z@", n));
    lines.push_back(repeat("@EN", n) + "@ENV=E@" + repeat("V=E@", n) + " tail");
    lines.push_back(repeat("@EN", n) + "@ENV=Z@" + repeat("V=Z@", n) + " @ENV=Z@");
    lines.push_back("@CL" + repeat("@EN", n) + "@ENV=Z@" + repeat("V=Z@", n) + "REOL@x");
    // The last code has no closing "@", a form that is still replaced but keeps its opening "@",
    // as "x @ENV=PATH" does in the table.
    lines.push_back(repeat("@EN", n) + "@ENV=V@" + repeat("V=V@", n) + "@ENV=PATH");
    // Two codes with n copies each stand before the nested part, so copies of one code lie apart
    // with other replacements between them.
    lines.push_back(repeat("a@ENV=PATH@b@ENV=E@", n) + repeat("@EN", n) + "@ENV=A@V=A@");
  }
  for (const std::string& original : lines) {
    SCOPED_TRACE(original.substr(0, 80));
    SimHost sim;
    // These values stand in place of kEnvironment for this test. A holds the start of a colour
    // code, so its value can join the text after it, and Z is one letter between blanks that are
    // trimmed before it goes in.
    sim.environment = {"PATH=C:\\DOS", "E=ENV", "V=re", "A=@X0", "Z=  z  "};
    HostLineContext context(sim);
    std::string fast = original, literal = original;
    RewriteLine(context, fast);
    LiteralRewriteLine(context, literal);
    ASSERT_EQ(fast, literal);
  }
}

// A simulated machine that counts how often the clock and the environment are read.
class CountingHost : public SimHost {
 public:
  // The comma operator counts the call first and then returns the base class's reading, so the
  // line sees the same values as with a plain SimHost. All three readings share one counter.
  std::string Date() override { return ++asked, SimHost::Date(); }
  std::string Time() override { return ++asked, SimHost::Time(); }
  std::vector<std::string> Environment() override { return ++asked, SimHost::Environment(); }
  int asked = 0;
};

// The counts are exact, so a needless reading fails as well as a missing one. "@SYSDATE" without
// its closing "@" must not touch the clock. Three environment codes cost one reading, even though
// NOPE isn't found, so all codes of a line see the same environment.
TEST(RewriteLine, AsksTheHostOnlyForLinesThatNeedIt) {
  const struct {
    std::string line;
    int asked;
  } kCases[] = {
      {"plain text, long enough to be looked at by the strip run", 0},
      {"@X1F| colour, bars, @USER@ @CLS@ and @SYSDATE without its @", 0},
      {"@SYSDATE@ @SYSTIME@", 2},
      {"@ENV=PATH@ @ENV=COMSPEC@ @ENV=NOPE@", 1},  // the environment is read once a line
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    // A new host for each line starts the count at zero.
    CountingHost host;
    HostLineContext context(host);
    std::string line = c.line;
    RewriteLine(context, line);
    EXPECT_EQ(host.asked, c.asked);
  }
}

}  // namespace
}  // namespace codewash
