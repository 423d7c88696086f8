#include "codes/segment_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace codewash {
namespace {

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
  segments.Replace(second, parts, created);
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
    expected.replace(expected.find(round == 0 ? "@s@" : "@q@"), 3, value);
    site = created[1];
  }
  EXPECT_EQ(segments.Join(), expected);
  EXPECT_GT(segments.KeyGeneration(), generation);
  for (int id = segments.Head(); segments.Next(id) >= 0; id = segments.Next(id)) {
    ASSERT_LT(segments.Key(id), segments.Key(segments.Next(id)));
  }
}

}  // namespace
}  // namespace codewash
