// A chunk rewritten with its shortcuts against the same lines taken one by one through the
// line pipeline, under every option: the bytes written, the lines the window may show and the
// failure that stopped the chunk.
#include "strip/chunk_strip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "strip/host_line_context.h"
#include "support/literal_chunk_strip.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// The two flags stand apart from StripOptions because they are set on the line context, while
// strip is passed to the call itself.
struct Options {
  StripOptions strip;
  bool all_codes = false;
  bool lf_ends_line = false;
};

// Names the set for a failure's trace; with nothing switched on the text is empty.
std::string Describe(const Options& options) {
  std::string text;
  if (options.strip.rblank) text += ";RBLANK";
  if (options.strip.upcase) text += ";UPCASE";
  if (options.strip.locase) text += ";LOCASE";
  if (options.all_codes) text += " --all-codes";
  if (options.lf_ends_line) text += " --lf";
  return text;
}

std::vector<Options> EveryOptionSet() {
  std::vector<Options> sets;
  // Five switches give 2^5 = 32 sets, one bit each: 9 is 8 + 1, the first strip option with
  // all_codes. Sets with contradicting words, such as upcase and locase together, are included on
  // purpose of the count.
  for (int bits = 0; bits < 32; ++bits) {
    Options options;
    // Filled by position, so the bits follow the order in which StripOptions declares its members.
    options.strip = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    options.all_codes = (bits & 8) != 0;
    options.lf_ends_line = (bits & 16) != 0;
    sets.push_back(options);
  }
  return sets;
}

// Runs the literal line pipeline first and takes its result as the truth, then holds StripChunk to
// it field by field. Both share one context, so the lines are read under the same settings.
void ExpectSameAsLineByLine(const std::string& bytes, const Options& options) {
  SimHost sim;
  HostLineContext context(sim);
  context.all_codes = options.all_codes;
  context.lf_ends_line = options.lf_ends_line;
  const ChunkResult expected = LiteralStripChunk(context, options.strip, bytes);
  ChunkResult chunk;
  // A result is used again from chunk to chunk, so StripChunk must clear the old text; if it
  // appended, the comparison of out would fail.
  chunk.out = "left over from the chunk before";
  StripChunk(context, options.strip, bytes, chunk);
  // Stops this helper at the first difference in the bytes, since the other fields would tell
  // little after that. It does not stop the caller's loops.
  ASSERT_EQ(chunk.out, expected.out);
  EXPECT_EQ(chunk.lines, expected.lines);
  // The bytes can agree while these positions do not, so they are compared on their own.
  EXPECT_EQ(chunk.echo_starts, expected.echo_starts);
  // A chunk that fails must fail in both readings, with the same code and group, and the bytes
  // written up to then must match too.
  EXPECT_EQ(chunk.failed, expected.failed);
  EXPECT_EQ(chunk.failure.code, expected.failure.code);
  EXPECT_EQ(chunk.failure.group, expected.failure.group);
}

// Forty bytes without a bar, slash or code: past the thirty where the treatment of a line changes,
// yet with nothing in it to rewrite.
const std::string kPad(40, 'x');
// A file-listing line: name, size, date with its dashes in columns 26 and 29.
const std::string kListing = "NODELIST.EXE    456864 02-03-89";

// Lines at the edges of the quick ways, each between plain lines so that the runs of lines
// copied as they are start and end around it.
const std::vector<std::string> kEdgeLines = {
    "",
    "   ",
    "\t \t",
    "short plain line",
    "a long plain line of text that goes well past thirty bytes",
    // Up to 30 bytes, blanks around not counted, a line without "@", "/" or a first bar
    // skips the code pass and keeps its bars; from 31 on it loses them.
    "abcdefghijklmn|pqrstuvwxyz1234",
    "abcdefghijklmn|pqrstuvwxyz12345",
    " \t abcdefghijklmn|pqrstuvwxyz1234\t ",
    " \t abcdefghijklmn|pqrstuvwxyz12345\t ",
    "DELETE LINE",
    "  DELETE LINE\t",
    "delete line",
    "a|b short with a bar inside",
    "| a bar first",
    "   | a bar first after blanks",
    "|",
    "  |  ",
    "|||",
    "|DELETE LINE",
    "DELETE|| LINE/",
    "a long line with | bars | inside that is past thirty bytes",
    "                               | Uploaded by: Mara Quist",
    "| Uploaded by:",
    "| uploaded by: small letters",
    "x | UPLOADED BY: in capitals inside a long line of text",
    "| UPLOADED BY:",
    "  | UPLOADED BY:| a bar after it",
    "a/b short with a slash",
    "a long line with a slash / somewhere that is not column 34",
    std::string(33, 'a') + "/slash in column 34",
    std::string(33, ' ') + "/slash in column 34 after blanks",
    std::string(33, 'a') + "/slash|bar",
    "TCP/IP | and a bar in a line that is long enough to rewrite",
    kListing,
    kListing + "  Description of the file",
    kListing + std::string(45, ' '),
    kListing + "  | a bar where the description goes",
    kListing + "  /a slash where the description goes",
    kListing + std::string(44, ' ') + "text past column 73",
    "ab-de-gh",
    std::string(25, 'a') + "-bb-" + std::string(10, ' '),
    "form\ffeed",
    "| form\ffeed",
    "@X0Fcolour@X07",
    "@X07DELETE LINE",
    "  @X0F  @X1E ",
    "@X1F@X07@X0F",
    "@X00x@XFFy@X0",
    "@X0Fa@XG1b",
    "x@X0F@X",
    kListing + "@X0F",
    "@X0F" + kListing,
    "| @X0Fbar and colour",
    "@USER@ | @CITY@",
    "tab\tinside | a line long enough to be rewritten by the bars",
    "\xCD\xCD\xCD\xCD box bytes | and a bar in a long line of box bytes",
};

TEST(StripChunk, EdgeLinesGiveTheLineByLineResult) {
  for (const std::string& edge : kEdgeLines) {
    // The second end puts a lone line feed before the CR LF, which is where lf_ends_line can make
    // a difference.
    for (const std::string& end : {std::string("\r\n"), std::string("\n\r\n")}) {
      // The edge line comes after a short plain line, after a long one, and last of all with no
      // line end, so the chunk also stops in the middle of it.
      const std::string bytes = "plain\r\n" + edge + end + kPad + "\r\n" + edge + end + edge;
      for (const Options& options : EveryOptionSet()) {
        SCOPED_TRACE(testing::PrintToString(edge) + testing::PrintToString(end) +
                     Describe(options));
        ExpectSameAsLineByLine(bytes, options);
      }
    }
  }
}

// Random lines of the pieces that steer the quick ways, with every kind of line end, a few
// failing codes, and listing lines with and without descriptions.
std::string RandomChunk(std::mt19937& random, int lines) {
  static const std::vector<std::string> kPieces = {"@X0F",
                                                   "@X07",
                                                   "@X1E",
                                                   "@X",
                                                   "@",
                                                   "|",
                                                   "| ",
                                                   "| Uploaded by:",
                                                   "| UPLOADED BY:",
                                                   "/",
                                                   "-",
                                                   " ",
                                                   "  ",
                                                   "\t",
                                                   "\f",
                                                   "DELETE LINE",
                                                   "delete line",
                                                   "abc",
                                                   "Hello world",
                                                   "@USER@",
                                                   "@CLS@",
                                                   "@SYSDATE@",
                                                   "@OPTEXT@",
                                                   "@INCONF@",
                                                   kPad,
                                                   std::string(1, '\0'),
                                                   "\n",
                                                   "\r",
                                                   "\xCD\xCD\xCD",
                                                   "0",
                                                   "@X0",
                                                   "@X@X07",
                                                   "@@",
                                                   "@ENV=PATH@"};
  // Half of the ten entries are a plain CR LF, so about half of the lines end the usual way and
  // each odd end takes a tenth. The last one gives its length because a literal would stop at the
  // NUL.
  static const std::vector<std::string> kEnds = {
      "\r\n", "\r\n", "\r\n",   "\r\n",   "\r\n",
      "\n",   "\r",   "\r\r\n", "\n\r\n", std::string("\0\r\n", 3)};
  // Gives 0 to n - 1, so n must not be 0. It takes the generator's numbers directly, as the
  // standard fixes those but not what its distributions make of them.
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string bytes;
  for (int k = 0; k < lines; ++k) {
    std::string line;
    // About one line in six is a listing; kind 0 leaves it bare.
    if (below(6) == 0) {
      line = kListing;
      const std::size_t kind = below(4);
      // Up to 49 blanks bring the 31 bytes of the listing to 80 at most.
      if (kind == 1) line += std::string(below(50), ' ');
      // 31 bytes and two blanks put the slash in column 34.
      if (kind == 2) line += "  /slash in column 34";
      if (kind == 3) line += "  " + kPieces[below(kPieces.size())] + " more";
    } else {
      line = std::string(below(3) == 0 ? below(4) : 0, ' ');
      // n is drawn once, from 0 to 8 pieces. With 0 pieces and no blanks in front the line is
      // empty.
      for (std::size_t n = below(9); n > 0; --n) line += kPieces[below(kPieces.size())];
    }
    // About one line in 400, or one in every second chunk of 200 lines. A failure stops the chunk,
    // so a failing code that came often would leave the later lines untried.
    if (below(400) == 0) line += below(2) == 0 ? "@DELAY:5@" : "@POS:3@";
    bytes += line + kEnds[below(kEnds.size())];
  }
  // Half of the chunks end in an open line, whose bar at the very end has no line end after it.
  if (below(2) == 0) bytes += "a last line without its end |";
  return bytes;
}

TEST(StripChunk, RandomLinesGiveTheLineByLineResult) {
  // The fixed seed gives the same chunks in every run, so a failure can be repeated. The generator
  // runs on from round to round, so a late round needs the earlier ones drawn first.
  std::mt19937 random(1994);
  for (int round = 0; round < 40; ++round) {
    // Drawn once a round, outside the option loop, so that all 32 sets are tried on the same
    // bytes.
    const std::string bytes = RandomChunk(random, 200);
    for (const Options& options : EveryOptionSet()) {
      SCOPED_TRACE("round " + std::to_string(round) + Describe(options));
      ExpectSameAsLineByLine(bytes, options);
    }
  }
}

}  // namespace
}  // namespace codewash
