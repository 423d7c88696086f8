/*
 * Checks the --all-codes pass in two ways: against written expectations, and against a literal
 * reading of the same rules that serves as the reference. A line first goes through the walk,
 * which handles the ordinary codes, and then through the pass, which works on the text the walk
 * left. In the fast version both steps share one LineClock, so a date or time is read once and
 * shown alike by both. Simulated hosts supply the values; one of them moves its clock at each
 * reading and counts the readings, which exposes a second or a needless one.
 */
#include "codes/all_codes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codes/extended_codes.h"
#include "codes/line_clock.h"
#include "codes/rewrite_line.h"
#include "strip/host_line_context.h"
#include "support/literal_all_codes.h"
#include "support/literal_rewrite.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// The walk and then the --all-codes pass over one line.
using Rewrite = std::function<void(LineContext&, std::string&)>;

// The order matters: the pass must see what the walk's removals and values leave, as in
// @NUM@X07CALLS@, which becomes @NUMCALLS@ only after the walk. Handing the same clock to both
// keeps a time read in the walk valid in the pass.
void FastRewrite(LineContext& context, std::string& line) {
  LineClock clock(context);
  RewriteLineWithClock(context, line, clock);
  ApplyAllCodes(context, line, clock);
}

// The reference version, with the same two steps in the same order but no clock handed from one to
// the other.
void LiteralRewrite(LineContext& context, std::string& line) {
  LiteralRewriteLine(context, line);
  LiteralApplyAllCodes(context, line);
}

// Expects both readings to make the same of `line` on `sim`'s clock; returns what they make.
std::string ExpectTheLiteralReading(SimHost& sim, const std::string& line) {
  // Both readings run on one context, the fast one first, and each rewrites its own copy of the
  // line in place.
  HostLineContext context(sim);
  std::string fast = line, literal = line;
  FastRewrite(context, fast);
  LiteralRewrite(context, literal);
  EXPECT_EQ(fast, literal);
  return fast;
}

// One line and what it must become after both steps; `what` names the case in a failure's trace.
struct Case {
  const char* what;
  std::string line;
  std::string expected;
};

std::string Blanks(std::size_t count) { return std::string(count, ' '); }

// The width suffix on 22 August 2026 at 14:05.
const Case kWidthForms[] = {
    {"no letter pads on the right", "@USER:20@", "Tobin Vale" + Blanks(10)},
    {"R pads on the left", "@USER:20R@", Blanks(10) + "Tobin Vale"},
    {"C splits an even surplus", "@USER:20C@", Blanks(5) + "Tobin Vale" + Blanks(5)},
    {"C puts the odd blank on the right", "@USER:21C@", Blanks(5) + "Tobin Vale" + Blanks(6)},
    {"C on a short value", "@FIRST:10C@", "  Tobin   "},
    {"a clock macro right-justified", "@EXPDAYS:3R@", "  0"},
    {"a clock macro padded", "@EXPDAYS:2@", "0 "},
    {"T with nothing to cut", "@EXPDAYS:1T@", "0"},
    {"a longer value is not cut, its own blank kept", "@CITY:5@", "Elmridge, Idaho "},
    {"T cuts", "@CITY:5T@", "Elmri"},
    {"the value's blank stays inside the field", "@CITY:20R@", "    Elmridge, Idaho "},
    {"width 0 shows the value", "@USER:0@", "Tobin Vale"},
    {"width 0 with T shows nothing", "@USER:0T@", ""},
    {"leading zeros", "@USER:00R@", "Tobin Vale"},
    {"a macro only the pass knows", "@CREDLEFT:9R@", "      380"},
    {"T pads a leading-blank value", "@DATAPHONE:15T@", " 555 010-4471  "},
    {"T cuts inside a double blank", "@PRODESC:10T@", "Zmodem  (B"},
    {"the date right-justified", "@SYSDATE:10R@", "  08-22-26"},
    {"the time cut", "@SYSTIME:3T@", "14:"},
    {"option text on a download line", "Download @OPTEXT:15@ now", "Download DEMOBETA.ZIP    now"},
    {"empty option text takes no room", "See @OPTEXT:15@ now", "See  now"},
    {"a new macro right-justified", "@NUMCALLS:8R@", "   48213"},
    {"actions drop their suffix", "@PAUSE:5@, @CLS:10@", ", "},
    {"malformed or small letters stay", "@USER:20L@, @USER:20r@, @user:20@, @USER: 20@",
     "@USER:20L@, @USER:20r@, @user:20@, @USER: 20@"},
    {"outside the suffix grammar stays", "@USER:256@, @USER:1000@, @USER:@, @USER:20TR@",
     "@USER:256@, @USER:1000@, @USER:@, @USER:20TR@"},
    {"an unknown name's closing @ opens the next code", "@FOO:5@NODE:3R@", "@FOO:5  2"},
    {"an environment code with a suffix is the walk's", "@ENV=PATH:20R@", ""},
    {"bare macros only the pass knows", "@NUMCALLS@ calls, @CONFNAME@ #@CONFNUM@, @PAUSE@ok",
     "48213 calls, TOBES-PLACE #7, ok"},
    {"the thirty colour codes", "@X19a@X79b@X90c@X9Fd@XF9e", "abcde"},
    {"@XON@ and @XOFF@ are no colours but are removed", "@XOFF@x@XON@", "x"},
};

// What the pass does to what the walk left behind.
const Case kInteractions[] = {
    {"a walk removal joins an unlisted colour code", "@X9@X000", ""},
    {"a walk removal joins a macro", "@NUM@X07CALLS@", "48213"},
    {"a walk removal joins a width form", "@USER:2@X070@", "Tobin Vale" + Blanks(10)},
    {"a joined table colour code stays", "@X1@X0AF", "@X1F"},
    {"a joined table macro stays", "@US@X0AER@", "@USER@"},
    {"the scan goes on behind a removal: no new join", "@X9@X195", "@X95"},
    {"a second join in the pass stays", "@X@X191F", "@X1F"},
    {"a walk value completes a width form", "@USER:@NODE@0@", "Tobin Vale" + Blanks(10)},
    {"an environment value is line text", "@ENV=CALLS@ and @ENV=TINT@x", "48213 and x"},
    {"@XFF removed by the walk joins a colour code", "@X@XFF19", ""},
    {"@@ is no escape before a field", "@@USER:20@", "@Tobin Vale" + Blanks(10)},
    {"@@ is no escape around a macro", "@@NUMCALLS@@", "@48213@"},
    {"a conference field, not the walk's @INCONF:@", "@INCONF:22@|@INCONF:@",
     "TOBES-PLACE Conference"},
    {"position and delay codes stay the walk's", "ab@POS:10@c@DELAY:50@",
     "ab       c" + Blanks(11)},
    {"hang-up at the start of the line", "@HANGUP@ bye", " bye"},
    {"hang-up later stays", "bye @HANGUP@", "bye @HANGUP@"},
    {"hang-up first once the walk removed a colour code", "@X1F@HANGUP@", ""},
    {"hang-up behind a colour code of the pass stays", "@X19@HANGUP@", "@HANGUP@"},
    {"a colour code the walk removes takes the field's closing @", "@USER:20@X1F", "@USER:20"},
    {"an upload line is dropped before the pass", "| Uploaded by: @USER:20@", "DELETE LINE"},
    {"option text: a word the pass joins does not count", "PR@X19OT @OPTEXT:4@", "PROT "},
    {"option text: a word the walk joined counts", "TR@X00ANS @OPTEXT:12@", "TRANS DEMOBETA.ZIP"},
};

class AllCodes : public ::testing::TestWithParam<Rewrite> {
 protected:
  // Host and context are made anew for each case, so nothing one line does can reach the next.
  void Check(const Case& c) {
    SCOPED_TRACE(c.what);
    SimHost sim;
    sim.date = "08-22-2026";
    sim.time = "14:05:31";
    // Two values are codes themselves: @ENV=CALLS@ puts @NUMCALLS@ into the line, which the pass
    // then turns into 48213. PATH is set so that the empty result of @ENV=PATH:20R@ cannot come
    // from a missing variable of that name.
    sim.environment = {"PATH=C:\\DOS", "CALLS=@NUMCALLS@", "TINT=@X19"};
    HostLineContext context(sim);
    std::string line = c.line;
    GetParam()(context, line);
    EXPECT_EQ(line, c.expected);
    // The rewriting must leave the context in its main handler group, whatever codes the line
    // held.
    EXPECT_EQ(context.group, HandlerGroup::kMain);
  }
};

// The number is a least width, and T makes it the greatest as well: @CITY:5@ shows the city in
// full, @CITY:5T@ only "Elmri". For @USER:21C@ the ten letters leave 11 blanks, 5 on the left and
// 6 on the right.
TEST_P(AllCodes, WidthFormsAndTheMacrosTheTableLacks) {
  for (const Case& c : kWidthForms) Check(c);
}

// A removal by the walk can complete a code for the pass, but the pass does not go back over its
// own joins. In @X9@X195 it takes out @X19 and goes on behind it, so the @X95 that results stays
// in the line.
TEST_P(AllCodes, WorksOnWhatTheWalkLeft) {
  for (const Case& c : kInteractions) Check(c);
}

// Runs the tables once for each version. The names go by position, so the order of the two values
// must match the generator.
INSTANTIATE_TEST_SUITE_P(FastAndLiteral, AllCodes,
                         ::testing::Values(Rewrite(FastRewrite), Rewrite(LiteralRewrite)),
                         [](const auto& info) { return info.index == 0 ? "Fast" : "Literal"; });

// A simulated machine whose clock moves on at every reading.
class MidnightHost : public SimHost {
 public:
  // The first reading gives the old day and each later one the new day, so a second reading shows
  // in the text as well as in the count.
  std::string Date() override { return ++dates == 1 ? "08-22-2026" : "08-23-2026"; }
  std::string Time() override { return ++times == 1 ? "23:59:59" : "00:00:00"; }
  int dates = 0, times = 0;
};

// A second reading would show 08-23-26 or 00:00 in the width fields. The "|" does not appear in
// the result; the two blanks there are padding, one behind the date in its field of 9 and one
// before the time in its field of 6.
TEST(AllCodes, ShowsTheDateAndTimeTheWalkRead) {
  MidnightHost host;
  HostLineContext context(host);
  LineClock clock(context);
  std::string line = "@SYSDATE@ @SYSTIME@ @SYSDATE:9@|@SYSTIME:6R@";
  RewriteLineWithClock(context, line, clock);
  ApplyAllCodes(context, line, clock);
  EXPECT_EQ(line, "08-22-26 23:59 08-22-26  23:59");
  EXPECT_EQ(host.dates, 1);
  EXPECT_EQ(host.times, 1);
}

// Readings set in the context take the place of the host's clock. The context keeps a pointer to
// them, so they must live as long as it is used.
TEST(AllCodes, AWorkersRunTakesItsReadings) {
  MidnightHost host;
  HostLineContext context(host);
  const LineReadings readings{"12-31-1999", "23:58:00", {}};
  context.readings = &readings;
  LineClock clock(context);
  std::string line = "@SYSDATE:9R@ @SYSTIME:6@";
  ApplyAllCodes(context, line, clock);
  EXPECT_EQ(line, " 12-31-99 23:58 ");
  // The counters only go up, so a sum of zero means that neither the date nor the time was asked
  // for.
  EXPECT_EQ(host.dates + host.times, 0);
}

// A clock text that the walk would change, which no host gives but a simulated one can: the
// field shows what the walk makes of the bare code, as the literal reading does.
TEST(AllCodes, AClockFieldShowsWhatTheWalkMakesOfItsBareCode) {
  // Each entry puts something the walk acts on into the date or the time. The \xbd stands in a
  // literal of its own because the C behind it would otherwise be read as another hex digit.
  const struct {
    const char* date;
    const char* time;
  } kClocks[] = {{"08-22-2026", "1|:05:00"},
                 {"08-22-2026",
                  "\xbd"
                  "C:| C: C:MAN"},
                 {"08-22-2026", "@X1F:00"},
                 {"08-22-2026", "@USER@"},
                 {"0|-22-2026", "14:05:31"},
                 {"@X1F-22-2026", "14:05:31"}};
  for (const auto& clock : kClocks) {
    for (const std::string line : {"bE@SYSTIME:4@ E", "@SYSDATE:10R@|", "@LOGTIME:6T@x"}) {
      SCOPED_TRACE(std::string(clock.date) + " " + clock.time + " " + line);
      SimHost sim;
      sim.date = clock.date;
      sim.time = clock.time;
      // No expected text is given here: the two readings only have to agree, for each clock with
      // each of the three lines.
      ExpectTheLiteralReading(sim, line);
    }
  }
}

// Making a LineClock reads nothing yet; the host is asked when a field needs it. The three blanks
// are one of padding and the two around the removed @X19. @USER@ stays because a bare macro of
// that kind belongs to the walk, which is not run here.
TEST(AllCodes, ReadsTheClockOnlyForAClockField) {
  MidnightHost host;
  HostLineContext context(host);
  LineClock clock(context);
  std::string line = "@NUMCALLS:6@ @X19 @USER@";
  ApplyAllCodes(context, line, clock);
  EXPECT_EQ(line, "48213   @USER@");
  EXPECT_EQ(host.dates + host.times, 0);
}

TEST(AllCodes, EveryCodeOfThePassIsTakenAsTheLiteralReadingTakesIt) {
  for (const ExtendedCode& code : ExtendedCodes()) {
    // A macro is tried with a width suffix, other codes just as the table writes them. The loop
    // runs over the table itself, so a code added there is tested without a change here.
    const std::string written = FormOf(code) == ExtendedForm::kWidth
                                    ? "@" + std::string(NameOf(code)) + ":12R@"
                                    : std::string(code.code);
    for (const std::string& line : {written + "<", "<" + written}) {
      SCOPED_TRACE(line);
      SimHost sim;
      const std::string fast = ExpectTheLiteralReading(sim, line);
      // A code that counts only at the start of the line must stay when "<" comes before it. In
      // the other cases the line has to change, so two readings that both did nothing would not
      // pass.
      const bool stays = code.rule == ExtendedRule::kFirstInLine && line.front() == '<';
      EXPECT_EQ(fast == line, stays);
    }
  }
}

TEST(AllCodes, NearMissesStayOnALongLine) {
  // Every "@" opens a rejected candidate: a long name, a long suffix, a field of 255.
  std::string line;
  // Each round is 41 bytes, 820,000 in all, so a scan that went back far at each rejected "@"
  // would become very slow.
  for (int i = 0; i < 20000; ++i) line += "@LASTCALLERSYSTEMS:@USER:255T@@USER:2550@";
  SimHost sim;
  HostLineContext context(sim);
  LineClock clock(context);
  ApplyAllCodes(context, line, clock);
  // A round becomes 19 + 255 + 11 = 285 bytes: the long name and the width of 2550 stay as they
  // are, and the field with T is exactly 255 wide. That makes 5,700,000 bytes in all.
  EXPECT_EQ(line.size(), 20000u * (std::string("@LASTCALLERSYSTEMS:").size() + 255 + 11));
}

}  // namespace
}  // namespace codewash
