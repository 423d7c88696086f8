#include "platform/posix/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codewash {
namespace {

TEST(KeyPressLength, AFunctionKeyIsOnePress) {
  const struct {
    std::string bytes;
    bool more_may_come;
    std::size_t length;
  } kCases[] = {
      {"a", true, 1},
      {"\r", true, 1},
      {"\x1b[A", true, 3},        // arrow up
      {"\x1b[A\x1b[B", true, 3},  // two arrows in one read: the first of two presses
      {"\x1bOP", true, 3},        // F1
      {"\x1b[15~", true, 5},      // F5
      {"\x1b[1;5C", true, 6},     // Ctrl and arrow right
      {"\x1b[[A", true, 4},       // F1 on the Linux console
      {"\x1b[Ax", true, 3},       // a letter typed right after an arrow
      {"\x1bx", true, 2},         // Alt and x
      {"\x1b\x1b[A", true, 1},    // Escape, then an arrow
      {"\x1b[1\x1b[B", true, 3},  // a sequence broken off by the next one
      {"\x1b", true, 0},          // the rest of a sequence may follow
      {"\x1b[", true, 0},
      {"\x1b[15", true, 0},
      {"\x1bO", true, 0},
      {"\x1b[[", true, 0},
      {"\x1b", false, 1},     // nothing followed: the Escape key
      {"\x1b[15", false, 4},  // what came of a cut-off sequence is one press
      {"\x1bO", false, 2},
      {"", false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + (c.more_may_come ? " more may come" : ""));
    EXPECT_EQ(KeyPressLength(c.bytes, c.more_may_come), c.length);
  }
}

// The presses that reads of these pieces give, taken the way the keyboard takes them: whole
// presses after every read, and what is left once nothing more comes.
std::vector<std::string> Presses(const std::vector<std::string>& reads) {
  std::vector<std::string> presses;
  std::string pending;
  for (const std::string& read : reads) {
    pending += read;
    while (const std::size_t length = KeyPressLength(pending, true)) {
      presses.push_back(pending.substr(0, length));
      pending.erase(0, length);
    }
  }
  while (const std::size_t length = KeyPressLength(pending, false)) {
    presses.push_back(pending.substr(0, length));
    pending.erase(0, length);
  }
  return presses;
}

TEST(KeyPressLength, ASequenceSplitAcrossReadsIsStillOnePress) {
  using Keys = std::vector<std::string>;
  const struct {
    Keys reads;
    Keys presses;
  } kCases[] = {
      {{"\x1b", "[A"}, {"\x1b[A"}},
      {{"\x1b[", "1", "5~", "q"}, {"\x1b[15~", "q"}},
      {{"\x1bO", "Px"}, {"\x1bOP", "x"}},
      {{"\x1b[A\x1b", "[B"}, {"\x1b[A", "\x1b[B"}},
      {{"\x1b"}, {"\x1b"}},
      {{" ", "\x1b"}, {" ", "\x1b"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.reads));
    EXPECT_EQ(Presses(c.reads), c.presses);
  }
}

}  // namespace
}  // namespace codewash
