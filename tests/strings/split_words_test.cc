// The word splitter and the command tail.
#include "strings/split_words.h"

#include <gtest/gtest.h>

#include "startup/command_tail.h"

namespace codewash {
namespace {

// Tables of texts drive the splitter, its single-word step and the joining of arguments. The
// splitter writes into a list the caller has already sized, so the number of expected words also
// sets how many it may store.
struct SplitCase {
  const char* text;
  const char* separators;
  std::vector<std::string> words;  // the list after splitting, three entries or two
};

// Runs of separators count as one and leading ones are skipped, while blanks stay in the words and
// quotes protect nothing. Words beyond the list are dropped, as D is from "A;B;C;D".
TEST(SplitWords, FillsTheListWordByWord) {
  for (const SplitCase& c : {
           SplitCase{"NAME.PCB;RBLANK;UPCASE", ";", {"NAME.PCB", "RBLANK", "UPCASE"}},
           SplitCase{";;NAME;;RBLANK", ";", {"NAME", "RBLANK", ""}},
           SplitCase{"NAME; RBLANK ;X", ";", {"NAME", " RBLANK ", "X"}},
           SplitCase{"NAME RBLANK", ";", {"NAME RBLANK", "", ""}},
           SplitCase{"A;B;C;D", ";", {"A", "B", "C"}},
           SplitCase{";", ";", {"", "", ""}},
           SplitCase{"", ";", {"", "", ""}},
           SplitCase{"\"A;B\"", ";", {"\"A", "B\"", ""}},
           SplitCase{"a;b,c", ",;", {"a", "b", "c"}},
           SplitCase{"PATH=C:\\DOS", "=", {"PATH", "C:\\DOS"}},
           SplitCase{"==NAME===VALUE=REST", "=", {"NAME", "VALUE"}},
           SplitCase{"NAME=", "=", {"NAME", ""}},
       }) {
    SCOPED_TRACE(c.text);
    // Sized from the expectation: with two entries, "==NAME===VALUE=REST" stops at VALUE.
    std::vector<std::string> list(c.words.size());
    SplitWords(c.text, c.separators, list);
    EXPECT_EQ(list, c.words);
  }
}

// Splitting ends once an empty word has been stored, so a list used again can still hold old
// entries behind it.
TEST(SplitWords, LeavesEntriesAfterAnEmptyOneAlone) {
  std::vector<std::string> list = {"old1", "old2", "old3"};
  SplitWords("ONLY", ";", list);
  EXPECT_EQ(list, (std::vector<std::string>{"ONLY", "", "old3"}));
}

TEST(NextWord, TakesTheWordAndTheSeparatorsAfterIt) {
  struct Case {
    const char* rest;
    const char* word;
    const char* left;
  };
  for (const Case& c : {Case{"AB;;CD", "AB", "CD"}, Case{";;AB", "AB", ""}, Case{"AB;;", "AB", ""},
                        Case{";;;", "", ""}, Case{"", "", ""}}) {
    SCOPED_TRACE(c.rest);
    std::string rest = c.rest;
    // Starts filled to show that an input without a word clears it.
    std::string word = "stale";
    NextWord(rest, ";", word);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(rest, c.left);
  }
}

// Blanks inside an argument are kept, and the cut at the carriage return also drops the arguments
// after it.
TEST(CommandTail, JoinsTheArgumentsWithSingleBlanksUpToACarriageReturn) {
  EXPECT_EQ(CommandTail({}), "");
  EXPECT_EQ(CommandTail({"a.pcb;RBLANK"}), "a.pcb;RBLANK");
  EXPECT_EQ(CommandTail({"a.pcb;", "RBLANK"}), "a.pcb; RBLANK");
  EXPECT_EQ(CommandTail({"  a", "b  "}), "  a b  ");
  EXPECT_EQ(CommandTail({"a\rb", "c"}), "a");
}

}  // namespace
}  // namespace codewash
