// The C API through the shared library, as a program that embeds it sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "codewash.h"

namespace {

void Append(void* data, const char* bytes, size_t size) {
  static_cast<std::string*>(data)->append(bytes, size);
}

struct Streamed {
  std::string out;
  codewash_status fed = CODEWASH_OK;  // the first failing feed's status
  codewash_status finished = CODEWASH_OK;
};

// `input` fed in pieces of `piece` bytes, then finished.
Streamed Stream(const codewash_options& options, const std::string& input, std::size_t piece) {
  Streamed result;
  codewash_stripper* stripper = nullptr;
  EXPECT_EQ(codewash_new(&options, Append, &result.out, &stripper), CODEWASH_OK);
  for (std::size_t at = 0; at < input.size(); at += piece) {
    const codewash_status status =
        codewash_feed(stripper, input.data() + at, std::min(piece, input.size() - at));
    if (status != CODEWASH_OK && result.fed == CODEWASH_OK) result.fed = status;
  }
  result.finished = codewash_finish(stripper);
  codewash_free(stripper);
  return result;
}

// The whole input through the one-shot call, with a buffer as large as it asks for.
std::string OneShot(const codewash_options& options, const std::string& input,
                    codewash_status* status) {
  size_t needed = 0;
  *status = codewash_strip(&options, input.data(), input.size(), nullptr, 0, &needed);
  std::string out(needed, '\0');
  if (*status == CODEWASH_BUFFER_TOO_SMALL) {
    *status = codewash_strip(&options, input.data(), input.size(), out.data(), out.size(), &needed);
  }
  EXPECT_EQ(needed, out.size());
  return out;
}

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
  std::string input;
  for (int k = 0; k < repeats; ++k) {
    input += lines;
    if (long_line) {
      for (int plain = 0; plain < 200; ++plain) input += "a plain line, copied as it is\r\n";
    }
  }
  if (long_line) input += std::string(300 * 1024, 'x') + "@X07 long\r\n";
  return input + "last line without an end";
}

TEST(CodewashApi, StreamedInAnyPiecesGivesTheOneShotOutput) {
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
      ASSERT_FALSE(whole.empty());
      const Streamed streamed = Stream(options, *pieces.input, pieces.piece);
      EXPECT_EQ(streamed.fed, CODEWASH_OK);
      EXPECT_EQ(streamed.finished, CODEWASH_OK);
      ASSERT_EQ(streamed.out.size(), whole.size());
      EXPECT_TRUE(streamed.out == whole);
    }
  }
}

TEST(CodewashApi, FailingLineDeliversTheLinesBeforeItAndSticks) {
  const std::string input = "one\r\ntwo\r\nName@POS:1@x\r\nthree\r\n";
  const Streamed streamed = Stream(Options(0), input, 4);
  EXPECT_EQ(streamed.out, "one\r\ntwo\r\n");
  EXPECT_EQ(streamed.fed, CODEWASH_INVALID_CODE);
  EXPECT_EQ(streamed.finished, CODEWASH_INVALID_CODE);

  codewash_status status;
  EXPECT_EQ(OneShot(Options(0), input, &status), "one\r\ntwo\r\n");
  EXPECT_EQ(status, CODEWASH_INVALID_CODE);
  EXPECT_STREQ(codewash_status_text(status), "a line's @DELAY: or @POS: code cannot be done");
}

TEST(CodewashApi, CtrlZEndsTheInput) {
  const Streamed streamed = Stream(Options(0), "one\r\ntw\x1aName@POS:1@x\r\n", 3);
  EXPECT_EQ(streamed.out, "one\r\ntw\r\n");
  EXPECT_EQ(streamed.fed, CODEWASH_OK);
  EXPECT_EQ(streamed.finished, CODEWASH_OK);
}

TEST(CodewashApi, ReadingsAreTheCallersAndNoEnvironmentIsNone) {
  const std::string input = "@SYSDATE@ @SYSTIME@ [@ENV=PATH@] [@ENV=BBS@]\r\n";
  codewash_status status;
  codewash_options options = Options(0);
  // No environment given: the library never reads the process's own.
  EXPECT_EQ(OneShot(options, input, &status), "08-22-26 14:05 [] []\r\n");
  const char* const environment[] = {"BBS=  bramble  ", nullptr};
  options.environment = environment;
  EXPECT_EQ(OneShot(options, input, &status), "08-22-26 14:05 [] [BRAMBLE]\r\n");
  // The local clock when none is given: a date and a time of the right shape.
  options.date = nullptr;
  options.time = nullptr;
  const std::string local = OneShot(options, "@SYSDATE@ @SYSTIME@\r\n", &status);
  ASSERT_EQ(local.size(), 16u) << local;
  EXPECT_EQ(local[2], '-');
  EXPECT_EQ(local[11], ':');
}

TEST(CodewashApi, RefusesBadArguments) {
  codewash_stripper* stripper = nullptr;
  std::string out;
  const codewash_options good = Options(0);
  size_t size = 0;
  const struct {
    const char* what;
    codewash_options options;
  } kBadOptions[] = {
      {"size too small",
       [] {
         auto o = Options(0);
         o.size = sizeof(size_t);
         return o;
       }()},
      {"unknown flag", Options(64)},
      {"unknown format",
       [] {
         // Stored as a C caller may store it: a number that is none of the enum's values.
         auto o = Options(0);
         const int nine = 9;
         std::memcpy(&o.format, &nine, sizeof nine);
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
  EXPECT_EQ(codewash_strip(&good, "x", 1, nullptr, 5, &size), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_strip(&good, "x", 1, nullptr, 0, nullptr), CODEWASH_BAD_ARGUMENT);

  ASSERT_EQ(codewash_new(nullptr, Append, &out, &stripper), CODEWASH_OK);  // the defaults
  EXPECT_EQ(codewash_feed(stripper, nullptr, 1), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_feed(stripper, nullptr, 0), CODEWASH_OK);
  EXPECT_EQ(codewash_finish(stripper), CODEWASH_OK);
  EXPECT_EQ(codewash_feed(stripper, "x", 1), CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_finish(stripper), CODEWASH_BAD_ARGUMENT);
  codewash_free(stripper);
  codewash_free(nullptr);
}

// A caller built against a later header passes a larger struct: what this library does not
// know must be left zero, or it cannot do what the caller asks.
TEST(CodewashApi, TakesALargerOptionsStructWhoseUnknownFieldsAreZero) {
  struct Later {
    codewash_options known;
    unsigned long long unknown;
  } later{Options(CODEWASH_UPCASE), 0};
  later.known.size = sizeof later;
  size_t size = 0;
  char out[16];
  EXPECT_EQ(codewash_strip(&later.known, "abc", 3, out, sizeof out, &size), CODEWASH_OK);
  EXPECT_EQ(std::string(out, size), "ABC\r\n");
  later.unknown = 1;
  EXPECT_EQ(codewash_strip(&later.known, "abc", 3, out, sizeof out, &size), CODEWASH_BAD_ARGUMENT);
}

TEST(CodewashApi, OneShotReportsTheSizeNeededAndFillsWhatFits) {
  const codewash_options options = Options(0);
  char out[8] = "-------";
  size_t size = 0;
  EXPECT_EQ(codewash_strip(&options, "first\r\nsecond", 13, out, 4, &size),
            CODEWASH_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(std::string(out, 5), "firs-");
  EXPECT_EQ(codewash_strip(&options, "", 0, nullptr, 0, &size), CODEWASH_OK);
  EXPECT_EQ(size, 0u);
}

TEST(CodewashApi, StrippersOnThreadsShareNothing) {
  std::string input;
  for (int k = 0; k < 2000; ++k) input += "@SYSTIME@ @ENV=NODE@ line " + std::to_string(k) + "\r\n";
  std::vector<std::string> outs(4);
  std::vector<std::string> nodes = {"NODE=1", "NODE=2", "NODE=3", "NODE=4"};
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < outs.size(); ++k) {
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
    EXPECT_EQ(outs[k].size(), outs[0].size());
    EXPECT_NE(outs[k].find("14:05 " + std::to_string(k + 1) + " line 1999\r\n"), std::string::npos);
  }
}

TEST(CodewashApi, HtmlHasItsStartAndEndEvenWithoutLines) {
  codewash_options options = Options(0, CODEWASH_FORMAT_HTML);
  options.title = "EMPTY.PCB";
  const Streamed streamed = Stream(options, "", 1);
  EXPECT_EQ(streamed.finished, CODEWASH_OK);
  EXPECT_NE(streamed.out.find("<title>EMPTY.PCB</title>"), std::string::npos) << streamed.out;
  EXPECT_NE(streamed.out.find("</html>"), std::string::npos);
}

TEST(CodewashApi, TheInputsSauceRecordTitlesThePage) {
  std::string record(128, '\0');
  record.replace(0, 7, "SAUCE00");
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
  EXPECT_EQ(codewash_input_end(stripper, input.data() + 1, input.size() - 1, input.size()),
            CODEWASH_OK);
  EXPECT_EQ(codewash_feed(stripper, input.data(), input.size()), CODEWASH_OK);
  EXPECT_EQ(codewash_input_end(stripper, input.data(), input.size(), input.size()),
            CODEWASH_BAD_ARGUMENT);
  EXPECT_EQ(codewash_finish(stripper), CODEWASH_OK);
  codewash_free(stripper);
  EXPECT_NE(out.find(page), std::string::npos) << out;
  EXPECT_NE(Stream(options, input, 7).out.find("<title>IN.PCB</title>\n<style>"),
            std::string::npos);
}

TEST(CodewashApi, ColumnsWrapAsTheProgramDoes) {
  const std::string input = std::string(100, 'x') + "\r\n";
  const std::string rows = std::string(80, 'x') + "\n" + std::string(20, 'x') + "\n";
  struct Case {
    codewash_format format;
    int columns;
    std::string expected_text;
  };
  for (const Case& c : {Case{CODEWASH_FORMAT_HTML_FRAGMENT, 0, rows},
                        Case{CODEWASH_FORMAT_HTML_FRAGMENT, CODEWASH_COLUMNS_NONE,
                             std::string(100, 'x') + "\n"},
                        Case{CODEWASH_FORMAT_UTF8, 0, std::string(100, 'x') + "\n"},
                        Case{CODEWASH_FORMAT_UTF8, 80, rows},
                        Case{CODEWASH_FORMAT_TEXT, 80, input}}) {
    codewash_options options = Options(0, c.format);
    options.columns = c.columns;
    codewash_status status;
    const std::string out = OneShot(options, input, &status);
    EXPECT_EQ(status, CODEWASH_OK);
    EXPECT_NE(out.find(c.expected_text), std::string::npos) << out;
    if (c.format == CODEWASH_FORMAT_UTF8) EXPECT_EQ(out, c.expected_text);
  }
  codewash_options options = Options(0, CODEWASH_FORMAT_HTML);
  options.columns = 4097;
  codewash_status status;
  OneShot(options, input, &status);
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
      {static_cast<codewash_status>(3), "unknown status"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_NE(codewash_status_text(c.status), nullptr);
    EXPECT_STREQ(codewash_status_text(c.status), c.text);
  }
}

}  // namespace
