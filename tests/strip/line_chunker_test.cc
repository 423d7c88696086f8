// The reader that both the program and the library's stream gather their input with: what it
// holds and where it cuts, whatever the pieces, against the same rules applied to the whole.
#include "strip/line_chunker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/literal_line_chunker.h"

namespace codewash {
namespace {

using namespace std::string_literals;

constexpr std::size_t kNone = LineChunker::kAll;

// Random input of the bytes cuts depend on, with long stretches and runs of NULs.
std::string RandomInput(std::mt19937& random, std::size_t size) {
  static const std::string kBytes = "\r\n\r\n\0\0ab"s;
  std::string input;
  while (input.size() < size) {
    const int kind = static_cast<int>(random() % 8);
    if (kind == 0) {
      input.append(random() % 300, 'x');  // a stretch with no line end
    } else if (kind == 1) {
      input.append(random() % 50, '\0');
    } else {
      input.push_back(kBytes[random() % kBytes.size()]);
    }
  }
  return input;
}

TEST(LineChunker, CutsWhereTheHeldBytesAloneWouldBeCutWhateverThePieces) {
  std::mt19937 random(27);
  for (int round = 0; round < 400; ++round) {
    std::string input = RandomInput(random, 1 + random() % 3000);
    // Now and then a Ctrl-Z, after which nothing is input.
    if (round % 5 == 4) input[random() % input.size()] = 26;
    const std::string fault =
        CheckLineChunker(input, round % 4 == 3, [&]() -> std::size_t { return random(); });
    ASSERT_EQ(fault, "") << "round " << round;
  }
}

TEST(LineChunker, ARunOfNulsIsHeldAsOneNulAcrossPieces) {
  LineChunker chunker(false);
  chunker.Add("a\r\n"s);
  const std::string nuls(64 * 1024, '\0');
  for (int k = 0; k < 160; ++k) chunker.Add(nuls);  // 10 MiB
  EXPECT_EQ(chunker.held(), "a\r\n\0"s);
  chunker.Drop(chunker.NextCut(0));
  chunker.Add("\0\0b\0\0\r\n"s);
  EXPECT_EQ(chunker.held(), "\0b\0\r\n"s);
  // The NUL before the CR keeps it from ending a line where a cut could be.
  EXPECT_EQ(chunker.NextCut(0), kNone);
}

TEST(LineChunker, TheFirstCtrlZEndsTheInput) {
  LineChunker added(false);
  EXPECT_EQ(added.Add("one\r\n"), "");
  EXPECT_EQ(added.Add("two\x1athree\x1a"), "three\x1a");
  EXPECT_EQ(added.Add("more\r\n"), "more\r\n");
  EXPECT_TRUE(added.ended());
  EXPECT_EQ(added.held(), "one\r\ntwo");

  // A Ctrl-Z first: nothing is ever held.
  LineChunker at_once(false);
  EXPECT_EQ(at_once.Add(""), "");
  EXPECT_EQ(at_once.Add("\x1a"
                        "after"),
            "after");
  EXPECT_TRUE(at_once.ended());
  EXPECT_EQ(at_once.held(), "");
  EXPECT_EQ(at_once.NextCut(0), kNone);

  LineChunker read(false);
  const std::string piece =
      "one\r\n\0\0\x1a"
      "after\x1a"
      "z"s;
  std::copy(piece.begin(), piece.end(), read.Room(piece.size()));
  EXPECT_EQ(read.Take(piece.size()),
            "after\x1a"
            "z");
  EXPECT_TRUE(read.ended());
  EXPECT_EQ(read.held(), "one\r\n\0"s);
}

TEST(LineChunker, EndAtKeepsTheLinesBeforeAndEnds) {
  LineChunker chunker(false);
  chunker.Add("a\r\nb\r\nhalf"s);
  const std::size_t cut = chunker.NextCut(0);
  ASSERT_EQ(cut, 6u);
  chunker.EndAt(cut);
  EXPECT_TRUE(chunker.ended());
  EXPECT_EQ(chunker.held(), "a\r\nb\r\n");
  EXPECT_EQ(chunker.NextCut(0), 6u);
}

}  // namespace
}  // namespace codewash
