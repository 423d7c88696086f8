#include "codes/segment_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "support/draw.h"

namespace codewash {
namespace {

// The bytes of a segment a verdict sees, written out so that the expectations below do not move
// with the class's constant.
constexpr std::size_t kVerdictBytes = 7;

TEST(SegmentLine, SplitsAtEveryAtAndJoinsBack) {
  for (const std::string line : {"", "@", "@@", "a@b", "@ENV=A@ and @ENV=A@", "x@"}) {
    SCOPED_TRACE(line);
    const SegmentLine segments(line);
    EXPECT_EQ(segments.Join(), line);
    int count = 0;
    for (int id = segments.Head(); id >= 0; id = segments.Next(id)) ++count;
    EXPECT_EQ(count, static_cast<int>(std::count(line.begin(), line.end(), '@')) + 1);
  }
}

// Replacing a code joins the texts around it at the value's "@"s, as replacing the text
// "@code@" in the line would, and the joined texts compare by content.
TEST(SegmentLine, ReplacesAndJoinsTheTextsAround) {
  const std::string line = "EN@ENV=A@V=B@ and EN@ENV=A@V=B@";
  SegmentLine segments(line);
  const std::string value = "Z@";
  const SegmentLine::Value parts = SegmentLine::Split(value);
  ASSERT_EQ(parts.size(), 2u);
  std::vector<int> created;
  const int first = segments.Next(segments.Head());
  const int second = segments.Next(segments.Next(segments.Next(first)));
  ASSERT_TRUE(segments.SameText(first, second));
  ASSERT_TRUE(segments.OpensWith(second, "ENV="));
  segments.Replace(first, parts, created);
  ASSERT_NO_THROW(segments.CheckInvariants());
  segments.Replace(second, parts, created);
  ASSERT_NO_THROW(segments.CheckInvariants());
  EXPECT_EQ(segments.Join(), "ENZ@V=B@ and ENZ@V=B@");
  ASSERT_EQ(created.size(), 4u);
  EXPECT_EQ(segments.Text(created[0]), "ENZ");
  EXPECT_EQ(segments.Text(created[1]), "V=B");
  EXPECT_TRUE(segments.SameText(created[1], created[3]));
  EXPECT_FALSE(segments.SameText(created[0], created[2]));  // " and ENZ" has more in front
  EXPECT_FALSE(segments.Alive(first));
  EXPECT_TRUE(segments.Enclosed(created[1]));
  EXPECT_LT(segments.Key(created[0]), segments.Key(created[1]));
}

// Values with several "@"s put again and again into the same place use up the room between
// two keys; the keys are then given out anew and still follow the line.
TEST(SegmentLine, KeysFollowTheLineThroughDeepReplacements) {
  const std::string line = "x@s@y";
  std::string expected = line;
  SegmentLine segments(line);
  const std::string value = "p@q@r@s";
  const SegmentLine::Value parts = SegmentLine::Split(value);
  const int generation = segments.KeyGeneration();
  std::vector<int> created;
  int site = segments.Next(segments.Head());
  for (int round = 0; round < 400; ++round) {
    created.clear();
    segments.Replace(site, parts, created);
    ASSERT_NO_THROW(segments.CheckInvariants());
    expected.replace(expected.find(round == 0 ? "@s@" : "@q@"), 3, value);
    site = created[1];
  }
  EXPECT_EQ(segments.Join(), expected);
  EXPECT_GT(segments.KeyGeneration(), generation);
  for (int id = segments.Head(); segments.Next(id) >= 0; id = segments.Next(id)) {
    ASSERT_LT(segments.Key(id), segments.Key(segments.Next(id)));
  }
}

// Values with several "@"s put in one after another, each into what the one before made, as
// one round does along a line of copies, keep finding room: the keys are not given out anew.
TEST(SegmentLine, ReplacementsThatFollowOneAnotherKeepTheirKeys) {
  std::string line;
  for (int n = 0; n < 2000; ++n) line += "@s@ ";
  SegmentLine segments(line);
  const SegmentLine::Value parts = SegmentLine::Split("@@");
  const int generation = segments.KeyGeneration();
  std::vector<int> sites, created;
  for (int id = segments.Head(); id >= 0; id = segments.Next(id)) {
    if (segments.OpensExactly(id, "s")) sites.push_back(id);
  }
  for (const int site : sites) {
    segments.Replace(site, parts, created);
    ASSERT_NO_THROW(segments.CheckInvariants());
  }
  std::string expected;
  for (int n = 0; n < 2000; ++n) expected += "@@ ";
  EXPECT_EQ(segments.Join(), expected);
  EXPECT_EQ(segments.KeyGeneration(), generation);
  for (int id = segments.Head(); segments.Next(id) >= 0; id = segments.Next(id)) {
    ASSERT_LT(segments.Key(id), segments.Key(segments.Next(id)));
  }
}

// The texts between the "@"s of a plain line.
std::vector<std::string> PlainSegments(const std::string& line) {
  std::vector<std::string> texts(1);
  for (const char c : line) {
    if (c == '@') {
      texts.emplace_back();
    } else {
      texts.back().push_back(c);
    }
  }
  return texts;
}

// Random replacements against a plain string in which "@text@" is replaced by the value:
// after each, the joined line, the texts, the order keys and which texts compare equal must
// follow the string. Two letters make equal texts common, some built by joins and some
// whole; values put again and again into what the last one made use up the room between
// keys, so the keys are given out anew too. Some rounds copy joined short texts into tiny
// blocks, so that the copies cross from block to block or find no room.
TEST(SegmentLine, RandomReplacementsFollowAPlainString) {
  Draw draw(20261226);
  int renumbered = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::deque<std::string> kept;  // the segments view the line and the values
    std::string plain = kept.emplace_back("@" + draw.Text(12, "ab@") + "@" + draw.Text(12, "ab@"));
    constexpr std::size_t kCopyBlocks[] = {1 << 16, 13, 30};
    SegmentLine segments(kept.back(), nullptr, kCopyBlocks[round % 3]);
    const int generation = segments.KeyGeneration();
    // Some rounds put each value of many "@"s into the second part of the one before, and
    // so into a third of its room or less.
    const bool deep = round % 10 == 0;
    std::vector<int> ids, created;
    for (int step = 0; step < 150 && !(deep && segments.KeyGeneration() > generation); ++step) {
      ids.clear();
      for (int id = segments.Head(); id >= 0; id = segments.Next(id)) ids.push_back(id);
      if (ids.size() < 3) break;
      int place = 1 + draw.Below(static_cast<int>(ids.size()) - 2);
      if (deep && created.size() > 1) {
        place = static_cast<int>(std::find(ids.begin(), ids.end(), created[1]) - ids.begin());
      } else if (created.size() > 1 && draw.Below(2) == 0) {
        const auto last =
            std::find(ids.begin(), ids.end(), created[1 + draw.Below(created.size() - 1)]);
        if (last + 1 != ids.end()) place = static_cast<int>(last - ids.begin());
      }
      // Values with "@"s while the line is short, so that it grows and shrinks.
      std::string made = draw.Text(3, "ab@");
      for (int n = deep ? 9 : ids.size() < 30 ? 2 : 0; n > 0; --n) made += "@" + draw.Text(2, "ab");
      const std::string& value = kept.emplace_back(made);
      std::size_t at = 0;
      for (int n = 0; n < place; ++n) at = plain.find('@', at) + 1;
      plain.replace(at - 1, plain.find('@', at) - at + 2, value);
      created.clear();
      segments.Replace(ids[place], SegmentLine::Split(value), created);
      ASSERT_NO_THROW(segments.CheckInvariants());

      ASSERT_EQ(segments.Join(), plain);
      ASSERT_FALSE(segments.Alive(ids[place]));
      const int first = place - 1;
      ids.clear();
      for (int id = segments.Head(); id >= 0; id = segments.Next(id)) ids.push_back(id);
      ASSERT_EQ(created.size(), std::count(value.begin(), value.end(), '@') + 1u);
      for (std::size_t k = 0; k < created.size(); ++k) ASSERT_EQ(created[k], ids[first + k]);
      const std::vector<std::string> texts = PlainSegments(plain);
      ASSERT_EQ(ids.size(), texts.size());
      for (std::size_t k = 0; k < ids.size(); ++k) {
        ASSERT_TRUE(segments.Alive(ids[k]));
        ASSERT_EQ(segments.Text(ids[k]), texts[k]);
        if (k > 0) {
          ASSERT_TRUE(segments.OpensWith(ids[k], texts[k].substr(0, 6)));
          ASSERT_TRUE(segments.OpensWith(ids[k], texts[k]));
          ASSERT_TRUE(segments.OpensExactly(ids[k], texts[k]));
          ASSERT_FALSE(segments.OpensWith(ids[k], texts[k] + "x"));
          if (!texts[k].empty()) {
            ASSERT_FALSE(segments.OpensExactly(ids[k], texts[k].substr(0, texts[k].size() - 1)));
          }
          ASSERT_LT(segments.Key(ids[k - 1]), segments.Key(ids[k]));
        }
      }
      for (std::size_t a = 0; a < ids.size(); ++a) {
        for (std::size_t b = 0; b < ids.size(); ++b) {
          ASSERT_EQ(segments.SameText(ids[a], ids[b]), texts[a] == texts[b])
              << '"' << texts[a] << "\" and \"" << texts[b] << '"';
        }
      }
    }
    renumbered += segments.KeyGeneration() - generation;
  }
  EXPECT_GT(renumbered, 0);
}

// Segments that must stand alone in the next test: those an "@" opens that begin "ab", and
// a "b" between two "@"s, so that joins make and unmake them often.
bool LoneForTest(std::string_view head, bool opened, bool closed) {
  return opened && (head.starts_with("ab") || (closed && head == "b"));
}

// The environment rounds' verdict: a code, and a "CLREOL" between two "@"s.
bool LoneAsInTheRounds(std::string_view head, bool opened, bool closed) {
  return opened && (head.starts_with("ENV=") || (closed && head == "CLREOL"));
}

// A line of copies whose replacements leave nothing lone folds into one segment, whether the
// value's "@"s or the texts between the copies would part it.
TEST(SegmentLine, CopiesThatLeaveNothingLoneFoldIntoOne) {
  const auto lone_s = [](std::string_view head, bool opened, bool) {
    return opened && head == "s";
  };
  const struct {
    SegmentLine::Lone lone;
    std::string copy, site, value, left;  // the line is 200 copies; each leaves `left`
  } kCases[] = {
      {lone_s, "@s@x@", "s", "y", "yx@"},
      {lone_s, "@s@x@", "s", "@", "@x@"},
      {lone_s, "@s@x@", "s", "@@", "@@x@"},
      {lone_s, "@s@x@", "s", "a@b", "a@bx@"},
      // A verdict sees seven bytes, one more than "CLREOL", so that a text that only begins
      // with it is judged as the longer text it is. Seeing six, it would take each "CLREOLx"
      // for a "CLREOL" and keep it apart; seeing five or fewer, it would never see a "CLREOL"
      // at all, which the rounds' literal-walk rows show.
      {LoneAsInTheRounds, "@ENV=A@CLREOLx", "ENV=A", "@", "@CLREOLx"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.copy + " " + c.value);
    std::string line, expected;
    for (int n = 0; n < 200; ++n) {
      line += c.copy;
      expected += c.left;
    }
    SegmentLine segments(line, c.lone);
    std::vector<int> sites, created;
    for (int id = segments.Head(); id >= 0; id = segments.Next(id)) {
      if (segments.OpensExactly(id, c.site)) sites.push_back(id);
    }
    const SegmentLine::Value parts = SegmentLine::Split(c.value);
    for (const int site : sites) {
      segments.Replace(site, parts, created);
      ASSERT_NO_THROW(segments.CheckInvariants());
    }
    EXPECT_EQ(segments.Join(), expected);
    EXPECT_EQ(segments.Next(segments.Head()), -1);
  }
}

// A segment parted from the front of several, where an "@" begins a piece of their text,
// reads and compares as its bytes do.
TEST(SegmentLine, ATextPartedWhereAPieceBeginsReadsAsItsBytes) {
  const auto lone = [](std::string_view head, bool opened, bool) {
    return opened && head.starts_with("S");
  };
  const std::string b16(16, 'b');
  // Segments: "", "", "S1", b16, "S2", "c", "S" and b16, "".
  const std::string line = "@@S1@" + b16 + "@S2@c@S" + b16 + "@";
  SegmentLine segments(line, lone);
  std::vector<int> created;
  segments.Replace(4, SegmentLine::Split("@"), created);  // b16, then a piece "@c"
  ASSERT_NO_THROW(segments.CheckInvariants());
  ASSERT_EQ(segments.Text(3), b16 + "@c");
  segments.Replace(2, SegmentLine::Split("S"), created);  // "S" and b16 parted from "c"
  ASSERT_NO_THROW(segments.CheckInvariants());
  EXPECT_EQ(segments.Text(1), "S" + b16);
  EXPECT_EQ(segments.Text(3), "c");
  EXPECT_TRUE(segments.SameText(1, 6));
  EXPECT_TRUE(segments.SameText(6, 1));
  EXPECT_EQ(segments.Hash(1), segments.Hash(6));
  EXPECT_EQ(segments.Join(), "@S" + b16 + "@c@S" + b16 + "@");
}

// With segments kept together, random replacements of single segments against a plain
// string: after each, the joined line must follow the string, no segment kept with others
// may be lone, single segments must read as their texts do, keys must follow the line, and
// the ids given back must hold the texts joined to the value's first and last parts, a short
// last one alone when asked. Long texts, which take pieces, and tiny copy blocks let the texts
// be parted across pieces and blocks.
TEST(SegmentLine, SegmentsKeptTogetherFollowAPlainString) {
  Draw draw(20261227);
  int parted = 0, steps = 0, parted_left = 0, parted_right = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::deque<std::string> kept;
    std::string start;
    for (int n = 1 + draw.Below(60); n > 0; --n) {
      start += "@" + (draw.Below(4) == 0 ? std::string(13 + draw.Below(8), "ab"[draw.Below(2)])
                                         : draw.Text(3, "ab"));
    }
    std::string plain = kept.emplace_back(start);
    constexpr std::size_t kCopyBlocks[] = {1 << 16, 13, 30};
    SegmentLine segments(kept.back(), LoneForTest, kCopyBlocks[round % 3]);
    std::vector<int> created;
    for (int step = 0; step < 120; ++step) {
      // The members of the list, the index of the first segment each holds, and the sites.
      std::vector<int> members, firsts, sites;
      int index = 0;
      for (int id = segments.Head(); id >= 0; id = segments.Next(id)) {
        const std::string text = segments.Text(id);
        members.push_back(id);
        firsts.push_back(index);
        index += 1 + static_cast<int>(std::count(text.begin(), text.end(), '@'));
        if (text.find('@') == std::string::npos && segments.Enclosed(id)) sites.push_back(id);
      }
      if (sites.empty()) break;
      // Lone sites mostly, as the rounds take only those.
      std::vector<int> lone;
      for (const int id : sites) {
        if (LoneForTest(segments.Text(id).substr(0, kVerdictBytes), true, true)) {
          lone.push_back(id);
        }
      }
      const std::vector<int>& from = lone.empty() || draw.Below(4) == 0 ? sites : lone;
      const int site = from[draw.Below(from.size())];
      const int member =
          static_cast<int>(std::find(members.begin(), members.end(), site) - members.begin());
      const int segment = firsts[member];
      // Values of pieces that make lone segments and parts of them.
      std::string made;
      for (int n = draw.Below(4); n > 0; --n) {
        constexpr const char* kPieces[] = {"@", "a", "b", "ab", "@b@", "@a", "b@"};
        made += kPieces[draw.Below(std::size(kPieces))];
      }
      const std::string& value = kept.emplace_back(made);
      std::size_t at = 0;
      for (int n = 0; n < segment; ++n) at = plain.find('@', at) + 1;
      plain.replace(at - 1, plain.find('@', at) - at + 2, value);
      created.clear();
      const int right = segments.Next(site);
      const bool apart = draw.Below(4) == 0;
      const SegmentLine::Joined joined =
          segments.Replace(site, SegmentLine::Split(value), created, apart);
      ASSERT_NO_THROW(segments.CheckInvariants());
      ++steps;
      if (joined.first != created[0]) ++parted_left;
      if (segments.Alive(right)) ++parted_right;

      ASSERT_EQ(segments.Join(), plain);
      ASSERT_FALSE(segments.Alive(site));
      ASSERT_NE(std::find(created.begin(), created.end(), joined.first), created.end());
      ASSERT_NE(std::find(created.begin(), created.end(), joined.last), created.end());
      const int joined_last =
          segment - 1 + static_cast<int>(std::count(value.begin(), value.end(), '@'));
      for (const int id : created) ASSERT_TRUE(segments.Alive(id));
      const std::vector<std::string> texts = PlainSegments(plain);
      if (apart && texts[joined_last].size() < kVerdictBytes) {
        ASSERT_EQ(segments.Text(joined.last), texts[joined_last]);
      }
      index = 0;
      int previous = -1;
      for (int id = segments.Head(); id >= 0; previous = id, id = segments.Next(id)) {
        const std::string text = segments.Text(id);
        const int holds = 1 + static_cast<int>(std::count(text.begin(), text.end(), '@'));
        if (segment - 1 >= index && segment - 1 < index + holds) {
          ASSERT_EQ(id, joined.first);
        }
        if (joined_last >= index && joined_last < index + holds) {
          ASSERT_EQ(id, joined.last);
        }
        const std::string& last = texts[index + holds - 1];
        const bool last_opened = index + holds - 1 > 0;
        if (last.size() < kVerdictBytes) {
          ASSERT_EQ(segments.EndsWithExactly(id, last), last_opened) << text;
          if (last.size() + 1 < kVerdictBytes) {
            ASSERT_FALSE(segments.EndsWithExactly(id, last + "a")) << text;
          }
        }
        if (holds > 1) {
          ++parted;
          for (int k = index; k < index + holds; ++k) {
            const bool lone = LoneForTest(texts[k].substr(0, kVerdictBytes), k > 0,
                                          k + 1 < static_cast<int>(texts.size()));
            ASSERT_FALSE(lone) << '"' << texts[k] << "\" kept in \"" << text << '"';
          }
        } else if (index > 0) {
          ASSERT_TRUE(segments.OpensExactly(id, texts[index]));
          ASSERT_FALSE(segments.OpensWith(id, texts[index] + "a"));
          for (int other = segments.Head(); other >= 0; other = segments.Next(other)) {
            const std::string other_text = segments.Text(other);
            ASSERT_EQ(segments.SameText(id, other), text == other_text);
            if (text == other_text) {
              ASSERT_EQ(segments.Hash(id), segments.Hash(other));
            }
          }
        }
        if (previous >= 0) {
          ASSERT_LT(segments.Key(previous), segments.Key(id));
        }
        index += holds;
      }
      ASSERT_EQ(index, static_cast<int>(texts.size()));
    }
  }
  // Enough steps kept segments together, and parted them again at either end.
  EXPECT_GT(steps, 3000);
  EXPECT_GT(parted, 5000);
  EXPECT_GT(parted_left, 100);
  EXPECT_GT(parted_right, 100);
}

// The worked example of the class's opening comment, step by step.
TEST(SegmentLine, TheWorkedExample) {
  const std::string line = "x@ENV=A@y@ENV=A@CLR@ENV=B@@z";
  SegmentLine segments(line, LoneAsInTheRounds);
  const auto members = [&] {
    std::vector<std::string> texts;
    for (int id = segments.Head(); id >= 0; id = segments.Next(id)) {
      texts.push_back(std::to_string(id) + " " + segments.Text(id));
    }
    return texts;
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(members(), (Texts{"0 x", "1 ENV=A", "2 y", "3 ENV=A", "4 CLR", "5 ENV=B", "6 ", "7 z"}));
  std::vector<int> created;
  const SegmentLine::Value a = SegmentLine::Split("1@");
  segments.Replace(1, a, created);
  EXPECT_EQ(members(), (Texts{"0 x1@y", "3 ENV=A", "4 CLR", "5 ENV=B", "6 ", "7 z"}));
  segments.Replace(3, a, created);
  EXPECT_EQ(members(), (Texts{"0 x1@y1@CLR", "5 ENV=B", "6 ", "7 z"}));
  const SegmentLine::Joined joined = segments.Replace(5, SegmentLine::Split("EOL"), created);
  EXPECT_EQ(members(), (Texts{"0 x1@y1", "8 CLREOL", "7 z"}));
  EXPECT_EQ(joined.first, 8);
  EXPECT_EQ(joined.last, 8);
  EXPECT_EQ(created, (std::vector<int>{0, 0, 0, 8}));
  ASSERT_NO_THROW(segments.CheckInvariants());
}

}  // namespace
}  // namespace codewash
