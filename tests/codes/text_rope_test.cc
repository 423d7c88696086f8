#include "codes/text_rope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/draw.h"

namespace codewash {
namespace {

// The hashes of a few texts as a 64-bit build works them out: a 32-bit one, which has no
// 128-bit product, must agree.
TEST(TextRope, HashesAreTheSameOnEveryHost) {
  const struct {
    std::string text;
    std::uint64_t hash;
  } kCases[] = {
      {"", 0},
      {"@", 0x41},
      {"CLREOL", 0x11b858c515b3f896ULL},
      {std::string(300, '\xff'), 0x0b6b3ba233aa492dULL},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text.substr(0, 8));
    EXPECT_EQ(HashOf(c.text), c.hash);
    EXPECT_LT(HashOf(c.text), kHashModulus);
  }
  EXPECT_EQ(HashOf("EOL", HashOf("CLR")), HashOf("CLREOL"));
}

// What an edge of a plain text is: up to `look` bytes of its first or last segment.
Edge PlainEdge(const std::string& text, std::size_t look, bool first) {
  const std::size_t at = first ? text.find('@') : text.rfind('@');
  const std::string segment = at == std::string::npos ? text
                              : first                 ? text.substr(0, at)
                                                      : text.substr(at + 1);
  Edge edge;
  edge.size = std::min(segment.size(), look);
  const std::string bytes =
      first ? segment.substr(0, edge.size) : segment.substr(segment.size() - edge.size);
  std::copy(bytes.begin(), bytes.end(), edge.bytes.begin());
  edge.at = at != std::string::npos && segment.size() <= look;
  edge.longer = segment.size() > look || (segment.size() == look && at == std::string::npos);
  return edge;
}

// Ropes joined, cut at either end and copied, in copy blocks of every size the segment line's
// tests use, against plain strings: after each step every rope reads, begins, compares and
// shows its edges as its string does, and is sound. Long texts take pieces; "@"s make plural
// ropes, which are cut.
TEST(TextRope, JoinsAndCutsFollowPlainStrings) {
  Draw draw(20270103);
  int in_pieces = 0, cut_front = 0, cut_back = 0;
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    constexpr std::size_t kCopyBlocks[] = {1 << 16, 13, 30};
    Ropes ropes(kCopyBlocks[round % 3]);
    std::deque<std::string> kept;  // the texts whole ropes view
    struct Held {
      Rope rope;
      std::string text;
    };
    std::vector<Held> held;
    for (int step = 0; step < 80; ++step) {
      const int what = held.size() < 2 ? 0 : draw.Below(5);
      Held& one = held.empty() ? held.emplace_back() : held[draw.Below(held.size())];
      if (what == 0) {
        const std::string& text = kept.emplace_back(
            draw.Below(3) == 0 ? std::string(13 + draw.Below(20), "ab"[draw.Below(2)])
                               : draw.Text(6, "ab@"));
        const bool plural = text.find('@') != std::string::npos;
        held.push_back({Rope::Whole(text, plural          ? RopeHash::Plural()
                                          : draw.Below(2) ? RopeHash::Unknown()
                                                          : RopeHash::Known(HashOf(text))),
                        text});
      } else if (what == 1 || what == 2) {
        // Joined: the rope after is used up.
        const std::size_t other = draw.Below(held.size());
        if (&held[other] == &one) continue;
        ropes.Append(one.rope, held[other].rope);
        one.text += held[other].text;
        held.erase(held.begin() + other);
      } else if (what == 3 && one.rope.hash.IsPlural()) {
        bool rest = false;
        const Rope front = ropes.CutFront(one.rope, rest);
        const std::size_t at = one.text.find('@');
        ASSERT_EQ(rest, at != std::string::npos);
        const std::string front_text = one.text.substr(0, at);
        one.text = rest ? one.text.substr(at + 1) : "";
        held.push_back({front, front_text});
        ASSERT_TRUE(front.hash.IsKnown());
        ++cut_front;
      } else if (what == 4 && !one.rope.hash.IsKnown() && !one.text.empty()) {
        const std::size_t size = 1 + draw.Below(one.text.size());
        ropes.CutBack(one.rope, size);
        one.text.resize(one.text.size() - size);
        ++cut_back;
      } else if (what == 4) {
        const std::string text = draw.Text(7, "ab");
        held.push_back({ropes.Copied(text), text});
      }

      for (const Held& h : held) {
        SCOPED_TRACE(h.text);
        ASSERT_NO_THROW(ropes.Check(h.rope));
        in_pieces += h.rope.InPieces();
        std::string text;
        ropes.AppendTo(text, h.rope);
        ASSERT_EQ(text, h.text);
        ASSERT_EQ(h.rope.size, h.text.size());
        ASSERT_EQ(ropes.Hashed(h.rope).hash.value(), HashOf(h.text));
        for (std::size_t n = 0; n <= std::min<std::size_t>(h.text.size(), 20); n += 3) {
          ASSERT_TRUE(ropes.Begins(h.rope, h.text.substr(0, n)));
        }
        ASSERT_FALSE(ropes.Begins(h.rope, h.text + "a"));
        for (const std::size_t look : {1, 3, 7, 16}) {
          for (const bool first : {true, false}) {
            const Edge edge = first ? ropes.FirstEdge(h.rope, look) : ropes.LastEdge(h.rope, look);
            const Edge plain = PlainEdge(h.text, look, first);
            ASSERT_EQ(edge.text(), plain.text()) << look << first;
            ASSERT_EQ(edge.at, plain.at) << look << first;
            ASSERT_EQ(edge.longer, plain.longer) << look << first;
          }
        }
        for (const Held& other : held) {
          ASSERT_EQ(ropes.Same(h.rope, other.rope), h.text == other.text) << other.text;
        }
      }
    }
  }
  EXPECT_GT(in_pieces, 1000);
  EXPECT_GT(cut_front, 300);
  EXPECT_GT(cut_back, 300);
}

// A line of copies of a value, something short between them, costs the bytes it holds: a
// value up to a piece's size is copied after the copies, and a longer one up to two pieces'
// size is copied once the short text after it comes, its piece freed for the next. Another
// rope takes pieces meanwhile, from those freed too. Both read as their bytes throughout, in
// blocks of copies large and tiny.
TEST(TextRope, CopiesOfAShortValueTakeNoPieceEach) {
  for (const std::size_t size : {13, 24, 25, 48}) {
    for (const std::size_t block : {1 << 16, 64}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, blocks of " << block);
      Ropes ropes(block);
      const std::string value(size, 'v'), line(60, 'x');
      std::string text = " ", other;
      Rope rope = Rope::Whole(" ", RopeHash::Unknown()), parted;
      for (int copy = 0; copy < 400; ++copy) {
        ropes.Append(rope, Rope::Whole(value, RopeHash::Known(HashOf(value))));
        ropes.Append(rope, Rope::Whole(" ", RopeHash::Unknown()));
        text += value + " ";
        if (copy % 50 == 0) {
          ropes.Append(parted, Rope::Whole(line, RopeHash::Known(HashOf(line))));
          other += line;
        }
        ASSERT_NO_THROW(ropes.Check(rope));
        ASSERT_NO_THROW(ropes.Check(parted));
      }
      std::string joined;
      ropes.AppendTo(joined, rope);
      EXPECT_EQ(joined, text);
      joined.clear();
      ropes.AppendTo(joined, parted);
      EXPECT_EQ(joined, other);
      // A few pieces for the start and the copies, and one each for the other rope's 8
      // texts; tiny blocks fill up every few copies, and only the texts are looked at there.
      if (block > 400 * (size + 1)) {
        EXPECT_LE(ropes.Pieces(), 4 + 8);
      }
    }
  }
}

// The check finds each kind of unsound rope it names.
TEST(TextRope, TheCheckFindsUnsoundRopes) {
  Ropes ropes(1 << 16);
  const std::string text = "ab@cd";
  const struct {
    const char* name;
    Rope rope;
  } kCases[] = {
      {"a single text with an @", Rope::Whole(text, RopeHash::Unknown())},
      {"a wrong hash", Rope::Whole("ab", RopeHash::Known(HashOf("ba")))},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    try {
      ropes.Check(c.rope);
      ADD_FAILURE() << "passed";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.name), std::string::npos) << error.what();
    }
  }
  EXPECT_NO_THROW(ropes.Check(Rope::Whole(text, RopeHash::Plural())));
}

}  // namespace
}  // namespace codewash
