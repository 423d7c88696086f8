// The C API through the shared library, as a program that embeds it sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "codewash.h"

namespace {

// Sink for codewash_new: `data` is the std::string the caller handed over as the sink's pointer.
// Appending makes the result independent of how many calls the library splits its output into. It
// returns nothing, so it cannot refuse a piece as TakeOrFail can.
void Append(void* data, const char* bytes, size_t size) {
  static_cast<std::string*>(data)->append(bytes, size);
}

// What one stream left behind. The feed and finish statuses are kept apart so that a test can tell
// a failure met while feeding from one that finish reports.
struct Streamed {
  std::string out;
  codewash_status fed = CODEWASH_OK;  // the first failing feed's status
  codewash_status finished = CODEWASH_OK;
};

// `input` fed in pieces of `piece` bytes, then finished.
Streamed Stream(const codewash_options& options, const std::string& input, std::size_t piece) {
  Streamed result;
  codewash_stripper* stripper = nullptr;
  // The library gets the address of result.out, so `result` must stay in place until the stripper
  // is freed. EXPECT is used because gtest's ASSERT macros return without a value and do not
  // compile in a function that returns one.
  EXPECT_EQ(codewash_new(&options, Append, &result.out, &stripper), CODEWASH_OK);
  // `piece` must be above zero, or the loop would never advance. An empty input skips the loop, so
  // finish is then the stream's only call.
  for (std::size_t at = 0; at < input.size(); at += piece) {
    const codewash_status status =
        codewash_feed(stripper, input.data() + at, std::min(piece, input.size() - at));
    // Feeding goes on after a failure, and only the first failing status is kept. Later pieces
    // thus reach a stripper that has already failed, which shows whether their lines stay out of
    // the output.
    if (status != CODEWASH_OK && result.fed == CODEWASH_OK) result.fed = status;
  }
  // Finish is called after a failed feed too, since the tests check that it repeats the failure.
  result.finished = codewash_finish(stripper);
  codewash_free(stripper);
  return result;
}

// The whole input through the one-shot call, with a buffer as large as it asks for.
std::string OneShot(const codewash_options& options, const std::string& input,
                    codewash_status* status) {
  // The first call has no buffer and only asks for the size. A failing line's own status comes
  // from the second call: the first one reports the buffer as too small when there are earlier
  // lines to deliver.
  size_t needed = 0;
  *status = codewash_strip(&options, input.data(), input.size(), nullptr, 0, &needed);
  std::string out(needed, '\0');
  if (*status == CODEWASH_BUFFER_TOO_SMALL) {
    *status = codewash_strip(&options, input.data(), input.size(), out.data(), out.size(), &needed);
  }
  // After a second call this also checks that the size asked for and the size reported with the
  // filled buffer agree.
  EXPECT_EQ(needed, out.size());
  return out;
}

// Options with a fixed date and time, so that expected outputs do not depend on the clock. The
// strings are literals, so the pointers stay valid in the returned copy. No environment is set;
// tests that need one add it.
codewash_options Options(unsigned flags, codewash_format format = CODEWASH_FORMAT_TEXT) {
  codewash_options options = CODEWASH_OPTIONS_INIT;
  options.flags = flags;
  options.format = format;
  options.date = "08-22-2026";
  options.time = "14:05:31";
  return options;
}

// Lines of every kind the reader and the rewrite tell apart, `repeats` times over; with
// `long_line`, plain lines between them, so many that the stream is cut into chunks of its own
// at several places, and one line longer than a chunk.
std::string MixedInput(int repeats, bool long_line) {
  using namespace std::string_literals;
  // A literal of std::string, so that the NUL stays in it.
  const std::string lines =
      "@CLS@@X1FWelcome, @USER@!\r\n"
      "| FILE.ZIP  | 12345 | A file |\r\n"
      "plain text of no interest\r\n"
      "\r\n"
      "   \r\n"
      "bare LF\nhere\r\n"
      "CR alone\rthen more\r\n"
      "NUL\0in the line\r\n"
      "@SYSDATE@ @SYSTIME@ @ENV=BBS@ @NUMCALLS:6@\r\n"
      "\x0c form feed\r\n"
      "lower and UPPER @FIRST@\r\n"s;
  // With `long_line` the plain lines alone add 200 * 31 = 6200 bytes a repeat, so 100 repeats give
  // 620,000 bytes before the long line is added.
  std::string input;
  for (int k = 0; k < repeats; ++k) {
    input += lines;
    if (long_line) {
      for (int plain = 0; plain < 200; ++plain) input += "a plain line, copied as it is\r\n";
    }
  }
  // The colour code stands behind 307,200 plain characters, so a rewrite that looked only at the
  // start of a long line would miss it.
  if (long_line) {
    input += std::string(300 * 1024, 'x') + "@X07 long\r\n";
    // Runs of NULs longer than any piece, one of them keeping a CR from its LF.
    input += std::string(70000, '\0') + "after NULs\r" + std::string(70000, '\0') + "\nend\r\n";
  }
  // The last line has no line end, so a stream learns that it is complete only from finish.
  return input + "last line without an end";
}

// Runs six option sets against five ways of cutting the input. It proves only that the two calls
// agree; what the output should be is checked by the tests with literal expectations.
TEST(CodewashApi, StreamedInAnyPiecesGivesTheOneShotOutput) {
  // NAME=value strings closed by a null pointer. BBS is the name the @ENV=BBS@ line of MixedInput
  // asks for.
  const char* const environment[] = {"BBS=Bramble", nullptr};
  const struct {
    unsigned flags;
    codewash_format format;
  } kSets[] = {
      {0, CODEWASH_FORMAT_TEXT},
      {CODEWASH_RBLANK | CODEWASH_UPCASE, CODEWASH_FORMAT_TEXT},
      {CODEWASH_LOCASE | CODEWASH_ALL_CODES, CODEWASH_FORMAT_TEXT},
      {CODEWASH_LF_ENDS_LINE | CODEWASH_RBLANK, CODEWASH_FORMAT_TEXT},
      {CODEWASH_ALL_CODES, CODEWASH_FORMAT_ANSI},
      {CODEWASH_ICE, CODEWASH_FORMAT_HTML},
  };
  // Small pieces cut every line end of a short input apart; large ones a long input's chunks.
  const std::string short_input = MixedInput(3, false);
  const std::string long_input = MixedInput(100, true);
  const struct {
    const std::string* input;
    std::size_t piece;
  } kPieces[] = {{&short_input, 1},
                 {&short_input, 3},
                 {&long_input, 1000},
                 {&long_input, 65536},
                 {&long_input, long_input.size()}};
  for (const auto& set : kSets) {
    codewash_options options = Options(set.flags, set.format);
    options.environment = environment;
    for (const auto& pieces : kPieces) {
      SCOPED_TRACE("flags " + std::to_string(set.flags) + ", format " + std::to_string(set.format) +
                   ", pieces of " + std::to_string(pieces.piece));
      codewash_status status;
      const std::string whole = OneShot(options, *pieces.input, &status);
      EXPECT_EQ(status, CODEWASH_OK);
      // Without this, two empty outputs would count as equal and the comparison would prove
      // nothing.
      ASSERT_FALSE(whole.empty());
      const Streamed streamed = Stream(options, *pieces.input, pieces.piece);
      EXPECT_EQ(streamed.fed, CODEWASH_OK);
      EXPECT_EQ(streamed.finished, CODEWASH_OK);
      ASSERT_EQ(streamed.out.size(), whole.size());
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing both strings, which can run to
      // hundreds of kilobytes.
      EXPECT_TRUE(streamed.out == whole);
    }
  }
}

TEST(CodewashApi, FailingLineDeliversTheLinesBeforeItAndSticks) {
  // "Name" fills columns 1 to 4, so @POS:1@ asks for a column already passed and the third line
  // fails. The line after it is sound and must still not come out.
  const std::string input = "one\r\ntwo\r\nName@POS:1@x\r\nthree\r\n";
  // The 31 bytes go in as seven pieces of four and one of three. The failing line ends at byte 24,
  // so two more pieces are fed after it.
  const Streamed streamed = Stream(Options(0), input, 4);
  EXPECT_EQ(streamed.out, "one\r\ntwo\r\n");
  EXPECT_EQ(streamed.fed, CODEWASH_INVALID_CODE);
  EXPECT_EQ(streamed.finished, CODEWASH_INVALID_CODE);

  codewash_status status;
  EXPECT_EQ(OneShot(Options(0), input, &status), "one\r\ntwo\r\n");
  EXPECT_EQ(status, CODEWASH_INVALID_CODE);
  // This is the general text of the status; the code that failed is named only by
  // codewash_error_text.
  EXPECT_STREQ(codewash_status_text(status), "a line's @DELAY: or @POS: code cannot be done");
}

// The line cut by Ctrl-Z still comes out with a line end. The @POS: code behind it would fail if
// it were read, so the OK statuses show that those bytes are ignored.
TEST(CodewashApi, CtrlZEndsTheInput) {
  // In pieces of three, the Ctrl-Z is the middle byte of "w\x1aN". Bytes to ignore therefore
  // follow it both in the same piece and in later ones. The hex escape stops at N, which is no hex
  // digit.
  const Streamed streamed = Stream(Options(0), "one\r\ntw\x1aName@POS:1@x\r\n", 3);
  EXPECT_EQ(streamed.out, "one\r\ntw\r\n");
  EXPECT_EQ(streamed.fed, CODEWASH_OK);
  EXPECT_EQ(streamed.finished, CODEWASH_OK);
}

TEST(CodewashApi, ReadingsAreTheCallersAndNoEnvironmentIsNone) {
  // PATH is set in nearly all processes, so its empty brackets would fill if the library looked at
  // the process's environment.
  const std::string input = "@SYSDATE@ @SYSTIME@ [@ENV=PATH@] [@ENV=BBS@]\r\n";
  codewash_status status;
  codewash_options options = Options(0);
  // No environment given: the library never reads the process's own.
  EXPECT_EQ(OneShot(options, input, &status), "08-22-26 14:05 [] []\r\n");
  // The value comes out without its outer blanks and in capitals. PATH is not in the list and
  // stays empty.
  const char* const environment[] = {"BBS=  bramble  ", nullptr};
  options.environment = environment;
  EXPECT_EQ(OneShot(options, input, &status), "08-22-26 14:05 [] [BRAMBLE]\r\n");
  // The local clock when none is given: a date and a time of the right shape.
  options.date = nullptr;
  options.time = nullptr;
  const std::string local = OneShot(options, "@SYSDATE@ @SYSTIME@\r\n", &status);
  // Eight characters of date, a blank, five of time and the line end make 16. The size is asserted
  // first because the checks below index into the string; only the shape can be tested, as the
  // clock moves.
  ASSERT_EQ(local.size(), 16u) << local;
  EXPECT_EQ(local[2], '-');
  EXPECT_EQ(local[11], ':');
}

// A refused codewash_new must leave the stripper pointer null. The codewash_strip calls on bad
// options pass no buffer: accepted options would answer that the buffer is too small, so a
// bad-argument status can only come from the options.
TEST(CodewashApi, RefusesBadArguments) {
  codewash_stripper* stripper = nullptr;
  std::string out;
  // Sound options for the calls further down, so that the one bad argument in each of them is the
  // only reason to refuse it.
  const codewash_options good = Options(0);
  size_t size = 0;
  const struct {
    const char* what;
    codewash_options options;
  } kBadOptions[] = {
      {"size too small",
       [] {
         auto o = Options(0);
         // Too small to be an options struct, whereas a size that ends just before `macros` is
         // accepted, as the dialect test shows.
         o.size = sizeof(size_t);
         return o;
       }()},
      {"unknown flag", Options(64)},
      {"unknown format",
       [] {
         // Stored as a C caller may store it: a number that is none of the enum's values.
         auto o = Options(0);
         const int nine = 9;
         // Copying the bytes avoids a cast to a value outside the enum's range. It relies on the
         // field being at least as large as an int.
         std::memcpy(&o.format, &nine, sizeof nine);
         return o;
       }()},
      {"unknown macros mode",
       [] {
         auto o = Options(0);
         const int three = 3;
         std::memcpy(&o.macros, &three, sizeof three);
         return o;
       }()},
      {"date without its year",
       [] {
         auto o = Options(0);
         o.date = "08-22-26";
         return o;
       }()},
      {"date of letters",
       [] {
         auto o = Options(0);
         // Has the length and the hyphens of a date, so only a check for digits refuses it.
         o.date = "AB-CD-EFGH";
         return o;
       }()},
      {"time without seconds",
       [] {
         auto o = Options(0);
         o.time = "14:05";
         return o;
       }()},
  };
  // Dates and times of the right shape that no calendar or clock shows.
  std::vector<std::pair<std::string, codewash_options>> impossible;
  // Months 13 and 00, a day 00, and days past the month's end. 2019 is no leap year, and neither
  // is 1900: a century year must divide by 400.
  for (const char* date : {"13-45-2020", "00-10-2020", "10-00-2020", "02-30-2020", "02-29-2019",
                           "02-29-1900", "04-31-2020", "12-32-1999"}) {
    impossible.emplace_back(date, Options(0));
    // `date` points at a literal, so the pointer stays good when the vector grows and moves its
    // elements.
    impossible.back().second.date = date;
  }
  // Each field one past its highest value, then all three far out. A 60th second is refused too,
  // so no leap second can be given.
  for (const char* time : {"24:00:00", "12:60:00", "12:00:60", "99:99:99"}) {
    impossible.emplace_back(time, Options(0));
    impossible.back().second.time = time;
  }
  for (const auto& [what, options] : impossible) {
    SCOPED_TRACE(what);
    EXPECT_EQ(codewash_new(&options, Append, &out, &stripper), CODEWASH_BAD_ARGUMENT);
    EXPECT_EQ(stripper, nullptr);
    EXPECT_EQ(codewash_strip(&options, "x", 1, nullptr, 0, &size), CODEWASH_BAD_ARGUMENT);
  }
  // The accepted side of the same limits: 2020 divides by 4 and 2000 by 400, December has a 31st,
  // and year 0000 is allowed.
  for (const char* date : {"02-29-2020", "02-29-2000", "12-31-1999", "01-01-0000"}) {
    codewash_options options = Options(0);
    options.date = date;
    options.time = "23:59:59";
    // The too-small answer is the success here: the options were accepted, and "x" with its line
    // end found no room.
    EXPECT_EQ(codewash_strip(&options, "x", 1, nullptr, 0, &size), CODEWASH_BUFFER_TOO_SMALL)
        << date;
  }
  for (const auto& c : kBadOptions) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(codewash_new(&c.options, Append, &out, &stripper), CODEWASH_BAD_ARGUMENT);
    EXPECT_EQ(stripper, nullptr);
    EXPECT_EQ(codewash_strip(&c.options, "x", 1, nullptr, 0, &size), CODEWASH_BAD_ARGUMENT);
  }
  EXPECT_EQ(codewash_new(&good, nullptr, &out, &stripper), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_new(&good, Append, &out, nullptr), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_feed(nullptr, "x", 1), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_finish(nullptr), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_strip(&good, nullptr, 1, nullptr, 0, &size), CODEWASH_BAD_ARGUMENT);
  // A null buffer is accepted only with a capacity of zero, which is how the size is asked for.
  EXPECT_EQ(codewash_strip(&good, "x", 1, nullptr, 5, &size), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_strip(&good, "x", 1, nullptr, 0, nullptr), CODEWASH_BAD_ARGUMENT);

  ASSERT_EQ(codewash_new(nullptr, Append, &out, &stripper), CODEWASH_OK);  // the defaults
  // A null pointer with a length is refused, with length zero it is an empty piece. The refusal
  // does not harm the stream, since the next two calls succeed.
  EXPECT_EQ(codewash_feed(stripper, nullptr, 1), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_feed(stripper, nullptr, 0), CODEWASH_OK);
  EXPECT_EQ(codewash_finish(stripper), CODEWASH_OK);
  // A finished stream takes no more calls but codewash_free; a second finish is refused as well.
  EXPECT_EQ(codewash_feed(stripper, "x", 1), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_finish(stripper), CODEWASH_BAD_ARGUMENT);
  codewash_free(stripper);
  codewash_free(nullptr);
}

// A caller built against a later header passes a larger struct: what this library does not
// know must be left zero, or it cannot do what the caller asks.
TEST(CodewashApi, TakesALargerOptionsStructWhoseUnknownFieldsAreZero) {
  // The known options come first, so a pointer to them is also a pointer to the larger struct, and
  // `size` tells the library how far it reaches.
  struct Later {
    codewash_options known;
    unsigned long long unknown;
  } later{Options(CODEWASH_UPCASE), 0};
  later.known.size = sizeof later;
  size_t size = 0;
  char out[16];
  EXPECT_EQ(codewash_strip(&later.known, "abc", 3, out, sizeof out, &size), CODEWASH_OK);
  // The buffer gets no closing NUL to rely on, so the string is built from the reported size.
  EXPECT_EQ(std::string(out, size), "ABC\r\n");
  later.unknown = 1;
  EXPECT_EQ(codewash_strip(&later.known, "abc", 3, out, sizeof out, &size), CODEWASH_BAD_ARGUMENT);
}

// Takes one line through several formats and macro modes. @X1F is background 1 and foreground 15,
// which the pipe dialect writes as |15 and |17, since its backgrounds start at 16.
TEST(CodewashApi, WritesABoardsDialectWithItsMacrosKeptOrMapped) {
  const std::string input = "@X1FOn @BOARDNAME@, @USER@\r\n";
  const struct {
    codewash_format format;
    codewash_macros macros;
    // In the mapped case @BOARDNAME@ becomes |BN while @USER@ stays as written. The Ctrl-A string
    // is split in two because "\x014" would be read as a single hex escape.
    std::string out;
  } kCases[] = {
      {CODEWASH_FORMAT_PIPE, CODEWASH_MACROS_SAMPLE, "|15|17On Tobe's Place, Tobin Vale\r\n"},
      {CODEWASH_FORMAT_PIPE, CODEWASH_MACROS_MAP, "|15|17On |BN, @USER@\r\n"},
      {CODEWASH_FORMAT_CTRL_A, CODEWASH_MACROS_KEEP,
       "\x01H\x01"
       "4On @BOARDNAME@, @USER@\r\n"},
      {CODEWASH_FORMAT_PCBOARD, CODEWASH_MACROS_KEEP, "@X1FOn @BOARDNAME@, @USER@\r\n"},
      {CODEWASH_FORMAT_TEXT, CODEWASH_MACROS_KEEP, "On @BOARDNAME@, @USER@\r\n"},
  };
  for (const auto& c : kCases) {
    codewash_options options = Options(0, c.format);
    options.macros = c.macros;
    codewash_status status;
    EXPECT_EQ(OneShot(options, input, &status), c.out);
    EXPECT_EQ(status, CODEWASH_OK);
  }
  // A caller built before the field knew it reads as the sample.
  codewash_options older = Options(0, CODEWASH_FORMAT_PCBOARD);
  // The field says keep, but `size` ends before it. Had the library read it anyway, the macros
  // would stand unchanged in the output instead of their sample values.
  older.macros = CODEWASH_MACROS_KEEP;
  older.size = offsetof(codewash_options, macros);
  codewash_status status;
  EXPECT_EQ(OneShot(older, input, &status), "@X1FOn Tobe's Place, Tobin Vale\r\n");
}

TEST(CodewashApi, OneShotReportsTheSizeNeededAndFillsWhatFits) {
  const codewash_options options = Options(0);
  // Filled with dashes so that a byte written past the given capacity would show.
  char out[8] = "-------";
  size_t size = 0;
  // The 13 bytes of input need 15 of output, because the last line gets the CR and LF it lacks.
  // Only four bytes of room are offered.
  EXPECT_EQ(codewash_strip(&options, "first\r\nsecond", 13, out, 4, &size),
            CODEWASH_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 15u);
  // Four bytes were filled and the fifth is still a dash.
  EXPECT_EQ(std::string(out, 5), "firs-");
  // An empty input holds no line, so no line end is added and even a null buffer is large enough.
  EXPECT_EQ(codewash_strip(&options, "", 0, nullptr, 0, &size), CODEWASH_OK);
  EXPECT_EQ(size, 0u);
}

// Four strippers run at once on the same input, told apart only by the NODE value in their
// environments. A reading shared between them would put another thread's number into a line.
TEST(CodewashApi, StrippersOnThreadsShareNothing) {
  std::string input;
  for (int k = 0; k < 2000; ++k) input += "@SYSTIME@ @ENV=NODE@ line " + std::to_string(k) + "\r\n";
  // Sized before the threads start and never resized, so each thread can write its own element
  // without a lock.
  std::vector<std::string> outs(4);
  std::vector<std::string> nodes = {"NODE=1", "NODE=2", "NODE=3", "NODE=4"};
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < outs.size(); ++k) {
    // `k` is copied because the loop goes on changing it. The rest is held by reference and
    // outlives the threads, which are joined in this test.
    threads.emplace_back([&, k] {
      codewash_options options = Options(0);
      const char* const environment[] = {nodes[k].c_str(), nullptr};
      options.environment = environment;
      outs[k] = Stream(options, input, 777).out;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t k = 0; k < outs.size(); ++k) {
    SCOPED_TRACE(k);
    // The node numbers have one digit each, so the outputs must be equally long though their
    // contents differ.
    EXPECT_EQ(outs[k].size(), outs[0].size());
    EXPECT_NE(outs[k].find("14:05 " + std::to_string(k + 1) + " line 1999\r\n"), std::string::npos);
  }
}

// Feed is never called for an empty input, so finish alone must bring out both the head and the
// tail of the document.
TEST(CodewashApi, HtmlHasItsStartAndEndEvenWithoutLines) {
  codewash_options options = Options(0, CODEWASH_FORMAT_HTML);
  options.title = "EMPTY.PCB";
  const Streamed streamed = Stream(options, "", 1);
  EXPECT_EQ(streamed.finished, CODEWASH_OK);
  EXPECT_NE(streamed.out.find("<title>EMPTY.PCB</title>"), std::string::npos) << streamed.out;
  EXPECT_NE(streamed.out.find("</html>"), std::string::npos);
}

// A checked sink that takes `calls` pieces, then fails.
struct Failing {
  int calls;
  std::string out;
  // Counts calls, the refused one included, so it ends at `calls` + 1 if the library stops at
  // once.
  int seen = 0;
};

// Sink for codewash_new_checked: zero means taken, anything else refused. The count goes up before
// the comparison, so with `calls` 0 the first piece is already refused. A refused piece leaves
// `out` as it was.
int TakeOrFail(void* data, const char* bytes, size_t size) {
  Failing& sink = *static_cast<Failing*>(data);
  if (++sink.seen > sink.calls) return 1;
  sink.out.append(bytes, size);
  return 0;
}

TEST(CodewashApi, ASinkThatFailsEndsTheStream) {
  for (const codewash_format format : {CODEWASH_FORMAT_TEXT, CODEWASH_FORMAT_HTML}) {
    for (int calls : {0, 1, 2}) {
      SCOPED_TRACE("format " + std::to_string(format) + ", " + std::to_string(calls) + " taken");
      Failing sink{calls, {}};
      const codewash_options options = Options(0, format);
      codewash_stripper* stripper = nullptr;
      ASSERT_EQ(codewash_new_checked(&options, TakeOrFail, &sink, &stripper), CODEWASH_OK);
      EXPECT_STREQ(codewash_error_text(stripper), "");
      codewash_status fed = CODEWASH_OK;
      for (const char* piece : {"one\r\n", "two\r\n", "three\r\n", "four\r\n"}) {
        const codewash_status status = codewash_feed(stripper, piece, std::strlen(piece));
        if (fed == CODEWASH_OK) fed = status;
        // From the first failure on, this and the later feeds must report the sink, even though
        // their own lines are sound.
        if (fed != CODEWASH_OK) {
          EXPECT_EQ(status, CODEWASH_SINK_FAILED);
        }
      }
      // At most two pieces are taken while four lines are fed, so the failure must show during
      // feeding and not wait for finish.
      EXPECT_EQ(fed, CODEWASH_SINK_FAILED);
      EXPECT_EQ(codewash_finish(stripper), CODEWASH_SINK_FAILED);
      // Nothing more is offered once a piece was refused.
      EXPECT_EQ(sink.seen, calls + 1);
      EXPECT_STREQ(codewash_error_text(stripper), "the sink could not take the output");
      codewash_free(stripper);
    }
  }
  EXPECT_EQ(codewash_new_checked(nullptr, nullptr, nullptr, nullptr), CODEWASH_BAD_ARGUMENT);
}

TEST(CodewashApi, ErrorTextNamesWhatEndedTheStream) {
  const struct {
    const char* input;
    codewash_status status;
    const char* text;
  } kCases[] = {
      {"fine\r\n", CODEWASH_OK, ""},
      {"one\r\nName@POS:1@x\r\n", CODEWASH_INVALID_CODE,
       "position code @POS:1@ stands left of its column"},
      {"one\r\nwait @DELAY:5", CODEWASH_INVALID_CODE, "delay code @DELAY:5 lacks its two digits"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    std::string out;
    codewash_stripper* stripper = nullptr;
    const codewash_options options = Options(0);
    ASSERT_EQ(codewash_new(&options, Append, &out, &stripper), CODEWASH_OK);
    codewash_status status = codewash_feed(stripper, c.input, std::strlen(c.input));
    // The delay case has no line end, so its last line is complete only once finish is called.
    // Finish is skipped after a failed feed to keep that feed's status.
    if (status == CODEWASH_OK) status = codewash_finish(stripper);
    EXPECT_EQ(status, c.status);
    EXPECT_STREQ(codewash_error_text(stripper), c.text);
    // A call the stream refuses is no failure of the stream's.
    EXPECT_EQ(codewash_feed(stripper, nullptr, 1), CODEWASH_BAD_ARGUMENT);
    EXPECT_STREQ(codewash_error_text(stripper), c.text);
    codewash_free(stripper);
  }
  // Without a stripper the answer is an empty string, not a null pointer.
  EXPECT_STREQ(codewash_error_text(nullptr), "");
}

// What a report says, from the one-shot call with a buffer as large as it asks for.
std::string Report(const codewash_options& options, const char* name, const std::string& input,
                   codewash_status* status) {
  // Asks for the size, then fills, as OneShot does. After a failing line `needed` stays zero, so
  // the result is an empty string.
  size_t needed = 0;
  *status = codewash_report(&options, name, input.data(), input.size(), nullptr, 0, &needed);
  std::string json(needed, '\0');
  if (*status == CODEWASH_BUFFER_TOO_SMALL) {
    *status = codewash_report(&options, name, input.data(), input.size(), json.data(), json.size(),
                              &needed);
  }
  EXPECT_EQ(needed, json.size());
  return json;
}

TEST(CodewashApi, ReportTellsWhatTheInputHeld) {
  codewash_status status;
  const codewash_options options = Options(CODEWASH_RBLANK);
  // RBLANK drops the empty line, hence three lines in and two out; the last counts without a line
  // end. @X1F, @USER@ and @SYSDATE@ are counted as removed, while @FOO@ is listed as left.
  EXPECT_EQ(Report(options, "A.PCB", "@X1FHi @USER@\r\n\r\n@SYSDATE@ @FOO@", &status),
            "{\"file\":\"A.PCB\",\"lines_in\":3,\"lines_out\":2,\"removed\":{\"colour\":1,"
            "\"screen\":0,\"macro\":1,\"clock\":1,\"environment\":0,\"position_delay\":0,"
            "\"bars\":0,\"listing\":0},\"left\":{\"all_codes\":{},\"unknown\":{\"@FOO@\":1}},"
            "\"ctrl_z_with_bytes_after\":false,\"sauce\":false}");
  EXPECT_EQ(status, CODEWASH_OK);
  // The bytes after a Ctrl-Z: a SAUCE record is the last 128 of them.
  std::string input = "text\r\n\x1a";
  // "SAUCE00" and 121 blanks make the 128 bytes of a record, placed after 300 others so that it is
  // found only from the end of the input.
  input.append(300, 'z').append("SAUCE00").append(121, ' ');
  const std::string json = Report(Options(0), nullptr, input, &status);
  EXPECT_EQ(status, CODEWASH_OK);
  EXPECT_NE(json.find("\"file\":\"\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"ctrl_z_with_bytes_after\":true,\"sauce\":true"), std::string::npos)
      << json;
  // A failing line gives its status and no report.
  EXPECT_EQ(Report(Options(0), "F", "Name@POS:1@x\r\n", &status), "");
  EXPECT_EQ(status, CODEWASH_INVALID_CODE);
  char small[4];
  size_t size = 0;
  EXPECT_EQ(codewash_report(&options, "A", "x", 1, small, sizeof small, &size),
            CODEWASH_BUFFER_TOO_SMALL);
  // As with codewash_strip, a short buffer gets as much as fits and the size still tells the full
  // need.
  EXPECT_EQ(std::string(small, 4), "{\"fi");
  EXPECT_GT(size, 4u);
  EXPECT_EQ(codewash_report(&options, "A", nullptr, 1, nullptr, 0, &size), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_report(&options, "A", "x", 1, nullptr, 0, nullptr), CODEWASH_BAD_ARGUMENT);
}

// The record's title wins over options.title, and its author becomes a meta tag. The one-shot call
// finds the record by itself because it has the whole input.
TEST(CodewashApi, TheInputsSauceRecordTitlesThePage) {
  std::string record(128, '\0');
  record.replace(0, 7, "SAUCE00");
  // In a SAUCE record the title takes 35 bytes from offset 7, so the author starts at 42. The
  // fields not set here stay NUL.
  record.replace(7, 6, "Bright");
  record.replace(42, 5, "Sysop");
  const std::string input = "a\r\n\x1a" + record;
  codewash_options options = Options(0, CODEWASH_FORMAT_HTML);
  options.title = "IN.PCB";
  const std::string page = "<title>Bright</title>\n<meta name=\"author\" content=\"Sysop\">";
  codewash_status status;
  EXPECT_NE(OneShot(options, input, &status).find(page), std::string::npos);
  EXPECT_EQ(status, CODEWASH_OK);
  // A stream sees the end only when the caller hands it over, before the first piece.
  std::string out;
  codewash_stripper* stripper = nullptr;
  ASSERT_EQ(codewash_new(&options, Append, &out, &stripper), CODEWASH_OK);
  // Hands over the last 131 of the input's 132 bytes together with the full length. The tail need
  // not be the whole input, only hold the 128-byte record.
  EXPECT_EQ(codewash_input_end(stripper, input.data() + 1, input.size() - 1, input.size()),
            CODEWASH_OK);
  EXPECT_EQ(codewash_feed(stripper, input.data(), input.size()), CODEWASH_OK);
  // Refused because feeding has begun, yet the stream goes on and finishes normally.
  EXPECT_EQ(codewash_input_end(stripper, input.data(), input.size(), input.size()),
            CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_finish(stripper), CODEWASH_OK);
  codewash_free(stripper);
  EXPECT_NE(out.find(page), std::string::npos) << out;
  // Stream never hands over the end, so the page falls back to options.title, and <style> follows
  // directly with no author between them.
  EXPECT_NE(Stream(options, input, 7).out.find("<title>IN.PCB</title>\n<style>"),
            std::string::npos);
}

// Columns 0 means the format's own default: the HTML fragment wraps at 80, UTF-8 does not wrap.
// Plain text ignores a given width and keeps its line of 100.
TEST(CodewashApi, ColumnsWrapAsTheProgramDoes) {
  const std::string input = std::string(100, 'x') + "\r\n";
  const std::string rows = std::string(80, 'x') + "\n" + std::string(20, 'x') + "\n";
  struct Case {
    codewash_format format;
    int columns;
    std::string expected_text;
  };
  for (const Case& c :
       {Case{CODEWASH_FORMAT_HTML_FRAGMENT, 0, rows},
        Case{CODEWASH_FORMAT_HTML_FRAGMENT, CODEWASH_COLUMNS_NONE, std::string(100, 'x') + "\n"},
        Case{CODEWASH_FORMAT_UTF8, 0, std::string(100, 'x') + "\n"},
        Case{CODEWASH_FORMAT_UTF8, 80, rows}, Case{CODEWASH_FORMAT_TEXT, 80, input}}) {
    codewash_options options = Options(0, c.format);
    options.columns = c.columns;
    codewash_status status;
    const std::string out = OneShot(options, input, &status);
    EXPECT_EQ(status, CODEWASH_OK);
    // The fragment may have markup around its text, so it is only searched; UTF-8 output must
    // match exactly.
    EXPECT_NE(out.find(c.expected_text), std::string::npos) << out;
    if (c.format == CODEWASH_FORMAT_UTF8) {
      EXPECT_EQ(out, c.expected_text);
    }
  }
  codewash_options options = Options(0, CODEWASH_FORMAT_HTML);
  options.columns = 4097;
  codewash_status status;
  OneShot(options, input, &status);
  EXPECT_EQ(status, CODEWASH_BAD_ARGUMENT);
}

TEST(CodewashApi, APictureComesThroughTheSameSink) {
  // A PSF1 font header: two magic bytes, mode 0 and a glyph height of 16. The length is given
  // because the string holds a NUL, which would otherwise end it.
  std::string font("\x36\x04\x00\x10", 4);
  // 256 glyphs of 16 bytes follow, which makes 4100 bytes with the header. Byte k fills the rows
  // of glyph k, so different characters look different.
  for (int k = 0; k < 256; ++k) font.append(16, static_cast<char>(k));
  codewash_options options = Options(0, CODEWASH_FORMAT_PNG);
  codewash_status status;
  OneShot(options, "a\r\n", &status);
  EXPECT_EQ(status, CODEWASH_BAD_ARGUMENT);  // no font
  options.font = font.data();
  options.font_size = font.size();
  const std::string picture = OneShot(options, "a\r\nb\r\n", &status);
  // A build without PNG answers with the same status as a missing font, so it can be told apart
  // only now that a font is given.
  if (status == CODEWASH_BAD_ARGUMENT) GTEST_SKIP() << "this build writes no PNG";
  EXPECT_EQ(status, CODEWASH_OK);
  // After the eight signature bytes come the first chunk's length and type, four bytes each. The
  // width and height therefore start at offset 16, high byte first: 0x0280 is 640 and 0x20 is 32.
  EXPECT_TRUE(picture.starts_with("\x89PNG\r\n\x1a\n"));
  // 640 by 32 pixels: 80 cells, two rows.
  EXPECT_EQ(picture.substr(16, 8), std::string("\0\0\x02\x80\0\0\0\x20", 8));
  EXPECT_EQ(Stream(options, "a\r\nb\r\n", 1).out, picture);
  // The header still promises 4096 bytes of glyphs, so a size of 100 must be refused rather than
  // read past.
  options.font_size = 100;
  OneShot(options, "a\r\n", &status);
  EXPECT_EQ(status, CODEWASH_BAD_ARGUMENT);
}

TEST(CodewashApi, EveryStatusHasAText) {
  const struct {
    codewash_status status;
    const char* text;
  } cases[] = {
      {CODEWASH_OK, "no failure"},
      {CODEWASH_INVALID_CODE, "a line's @DELAY: or @POS: code cannot be done"},
      {CODEWASH_OUT_OF_MEMORY, "out of memory"},
      {CODEWASH_BAD_ARGUMENT, "bad argument"},
      {CODEWASH_BUFFER_TOO_SMALL, "the output buffer is too small"},
      {CODEWASH_SINK_FAILED, "the sink could not take the output"},
      {static_cast<codewash_status>(3), "unknown status"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Asserted first so that a null text is reported as such before the comparison.
    ASSERT_NE(codewash_status_text(c.status), nullptr);
    EXPECT_STREQ(codewash_status_text(c.status), c.text);
  }
}

}  // namespace
