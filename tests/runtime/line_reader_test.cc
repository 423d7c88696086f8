// The buffered line reader against the byte-at-a-time oracle.
#include <gtest/gtest.h>

#include <random>

#include "runtime/files.h"
#include "runtime/run.h"
#include "support/literal_line_reader.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

using Lines = std::vector<std::string>;

// Both readers are held to a written-out result, so an error they shared would still show. CR ends
// a line and swallows an LF right after it; an LF inside a line is kept and makes a following CR
// ordinary text.
TEST(ReadLine, FollowsTheDosTextFormat) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  for (const Case& c : {
           Case{"empty", "", {}},
           Case{"only ctrl-z", "\x1a", {}},
           Case{"one line without end", "abc", {"abc"}},
           Case{"crlf", "a\r\nb\r\n", {"a", "b"}},
           Case{"blank lines", "\r\n\r\n", {"", ""}},
           Case{"cr alone", "a\rb", {"a", "b"}},
           Case{"lf stays in the line", "a\nb\r\n", {"a\nb"}},
           Case{"cr after a kept lf stays", "a\n\rb\r\nc", {"a\n\rb", "c"}},
           Case{"lf cr lf", "\n\r\nx", {"\n\r\nx"}},
           Case{"nul dropped", std::string("a\0\0b", 4), {"ab"}},
           Case{"ctrl-z mid line",
                "ab\x1a"
                "cd",
                {"ab"}},
           Case{"ctrl-z after cr lf", "ab\r\n\x1a\r\n", {"ab"}},
           Case{"sauce after ctrl-z", "x\r\n\x1aSAUCE00", {"x"}},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LiteralReadLines(c.bytes), c.lines);
    EXPECT_EQ(ProgramReadLines(c.bytes), c.lines);
  }
}

TEST(ReadLine, AgreesWithTheOracleAcrossBlockBoundaries) {
  // A fixed seed gives the same forty inputs on every run, so a failing round can be repeated.
  std::mt19937 random(1994);
  const char alphabet[] = {'a', '\r', '\n', '\0', '\x1a', ' '};
  for (int round = 0; round < 40; ++round) {
    // Lengths around the block size put every special byte on a boundary sometime.
    const std::size_t size = Files::kBlock - 8 + random() % 16 + (round % 3) * Files::kBlock;
    std::string bytes(size, 'a');
    for (char& c : bytes) {
      const unsigned pick = random() % 64;
      // Six picks in 64 give a special byte, about one in eleven; the others give letters from b
      // to u.
      c = pick < 6 ? alphabet[pick] : static_cast<char>('b' + pick % 20);
      if (c == '\x1a' && random() % 50) c = 'z';  // keep most inputs long
    }
    SCOPED_TRACE(round);
    // Compared as a truth value so that a failure does not print texts several blocks long.
    EXPECT_TRUE(ProgramReadLines(bytes) == LiteralReadLines(bytes));
  }
}

TEST(ReadLine, WithLfABareLineFeedEndsALine) {
  SimHost sim;
  // The length keeps the NUL in the string. The "f" is added separately because "\x1af" would be
  // read as one escape; it lies behind the Ctrl-Z and must not appear.
  sim.AddFile("IN", std::string("a\nb\r\n\nc\n\rd\0e\x1a", 13) + "f");
  codewash::Run run(sim);
  run.options.lf_ends_line = true;
  const int file = OpenForReading(run, "IN");
  std::vector<std::string> lines;
  for (std::string line; !AtEndOfInput(run, file);) {
    ReadLine(run, file, line);
    lines.push_back(line);
  }
  // After "c" the LF ends that line and the CR then ends an empty one, as the two are a pair only
  // in the order CR LF.
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c", "", "de"}));
  CloseAllFiles(run);
}

}  // namespace
}  // namespace codewash
