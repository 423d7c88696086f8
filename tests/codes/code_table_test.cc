/*
 * Pins the numbered list of codes to known entries and checks the lookups over it. BuildCodeTable
 * makes a table when called and FixedCodeTable hands out a ready one; the first test holds both to
 * the same rows and the others use the fixed one alone. An entry's number matters as much as its
 * text, because a search goes forward by number and one text may stand under two numbers.
 */
#include "codes/code_table.h"

#include <gtest/gtest.h>

#include <string>

namespace codewash {
namespace {

TEST(CodeTable, HoldsTheListedTexts) {
  // Texts as the code list writes them, for the table built at run time and the one made
  // at compile time alike.
  const struct {
    int index;
    std::string_view stored;
    // The form that is matched against a line, while stored is the form as listed: entry 247 is
    // listed as "@alias@" but matches "@ALIAS@".
    std::string_view compare;
    CodeRule rule;
    std::string_view sample;
  } kCases[] = {
      {1, "@X00", "@X00", CodeRule::kRemoved, ""},  // the first colour code
      {2, "@X01", "@X01", CodeRule::kRemoved, ""},
      {212, "@XFF", "@XFF", CodeRule::kRemoved, ""},  // the last of the colour rule
      {213, "@CLS@", "@CLS@", CodeRule::kRemoved, ""},
      {228, "@X01", "@X01", CodeRule::kRemoved, ""},  // the repeated code
      {294, "@X09", "@X09", CodeRule::kRemoved, ""},  // the last colour code
      {236, "| Uploaded by:", "| UPLOADED BY:", CodeRule::kSpecial, ""},
      {247, "@alias@", "@ALIAS@", CodeRule::kSample, "Night Owl"},
      {265, "@numconf@", "@NUMCONF@", CodeRule::kSample, "1199"},
      {221, "@CITY@", "@CITY@", CodeRule::kSample, "Elmridge, Idaho "},
      {273, "@HOMEPHONE@", "@HOMEPHONE@", CodeRule::kSample, " 555 010-4470"},
      {292, "@PRODESC@", "@PRODESC@", CodeRule::kSample, "Zmodem  (Batch U/L and D/L)"},
      {295, "|", "|", CodeRule::kSpecial, ""},
      {296, "@POS:", "@POS:", CodeRule::kSpecial, ""},
  };
  const CodeTable built = BuildCodeTable();
  for (const CodeTable* table : {&built, &FixedCodeTable()}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.index);
      const CodeEntry& entry = (*table)[c.index];
      EXPECT_EQ(entry.index, c.index);
      EXPECT_EQ(entry.stored.view(), c.stored);
      EXPECT_EQ(entry.compare.view(), c.compare);
      EXPECT_EQ(entry.rule, c.rule);
      EXPECT_EQ(entry.sample, c.sample);
    }
  }
}

// Entries 3 to 212 go by first digit, fifteen codes to each, with 9 left out of both digits:
// "@X1A" is 12, right after "@X18" at 11, and "@XA0" is 3 + 8 * 15 = 123. Codes with first digit 0
// lie apart, at 1 and 2, from 222 to 235 and at 294.
TEST(CodeTable, ColourCodesFollowTheirRule) {
  const CodeTable& table = FixedCodeTable();
  const struct {
    int index;
    const char* text;
  } kCases[] = {{1, "@X00"},   {2, "@X01"},   {3, "@X10"},   {11, "@X18"},  {12, "@X1A"},
                {17, "@X1F"},  {18, "@X20"},  {123, "@XA0"}, {198, "@XF0"}, {212, "@XFF"},
                {222, "@X0A"}, {227, "@X0F"}, {228, "@X01"}, {235, "@X08"}, {294, "@X09"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(table.Compare(c.index), c.text);
    EXPECT_EQ(table[c.index].rule, CodeRule::kRemoved);
  }
  // Every removed-range index holds a four-byte colour code or a listed control code.
  for (int i = 1; i <= 212; ++i) {
    const std::string_view text = table.Compare(i);
    // An ASSERT, because the subscripts 2 and 3 that follow need a text of four characters.
    ASSERT_EQ(text.size(), 4u) << i;
    // The way back from digits to number must return i itself, so "@X01" gives 2 and not its later
    // entry 228.
    EXPECT_EQ(ColourCodeIndex(text[2], text[3]), i);
  }
}

TEST(CodeTable, RulesAndSamplesAsListed) {
  const CodeTable& table = FixedCodeTable();
  int differing = 0;
  for (int i = CodeTable::kFirst; i <= CodeTable::kLast; ++i) {
    if (table[i].stored.view() != table[i].compare.view()) ++differing;
    const CodeRule rule = table[i].rule;
    // The comparison runs both ways: a removed entry outside these ranges fails just as another
    // rule inside them does.
    const bool removed = i <= 217 || (i >= 222 && i <= 235) || (i >= 237 && i <= 240) || i == 294;
    EXPECT_EQ(rule == CodeRule::kRemoved, removed) << i;
    EXPECT_EQ(rule == CodeRule::kSample, !table[i].sample.empty()) << i;
  }
  EXPECT_EQ(differing, 20);
  for (int i : {241, 242, 243, 261, 262, 263, 264, 289}) {
    EXPECT_EQ(table[i].rule, CodeRule::kClock) << i;
  }
  for (int i : {218, 236, 244, 245, 246, 295, 296}) {
    EXPECT_EQ(table[i].rule, CodeRule::kSpecial) << i;
  }
  EXPECT_EQ(table[236].stored.view(), "| Uploaded by:");
  EXPECT_EQ(table[236].compare.view(), "| UPLOADED BY:");
  EXPECT_EQ(table[247].stored.view(), "@alias@");
  EXPECT_EQ(table[247].compare.view(), "@ALIAS@");
  EXPECT_EQ(table[221].sample, "Elmridge, Idaho ");
  EXPECT_EQ(table[272].sample, " 555 010-4471");
  EXPECT_EQ(table[274].sample, "VALE");
  EXPECT_EQ(table[284].compare.view(), "@LASTCALLERSYSTEM@");
  EXPECT_EQ(table[292].sample, "Zmodem  (Batch U/L and D/L)");
  EXPECT_EQ(table[295].compare.view(), "|");
}

// The arguments after the line are a place in it and the last entry already tried; the answer is
// the lowest later entry whose text starts there, or 0. At place 20 the upload prefix gives 236,
// and asking again after 236 gives 295, the lone bar that is also the prefix's first character.
TEST(CodeTable, FindAtGivesTheNextEntryStartingThere) {
  const CodeTable& table = FixedCodeTable();
  const std::string line = "x@X01@FIRSTU@@FIRST@| UPLOADED BY:|@alias@@ENV=";
  EXPECT_EQ(table.FindAt(line, 0, 0), 0);
  EXPECT_EQ(table.FindAt(line, 1, 0), 2);
  EXPECT_EQ(table.FindAt(line, 1, 2), 228);
  EXPECT_EQ(table.FindAt(line, 1, 228), 0);
  EXPECT_EQ(table.FindAt(line, 5, 212), 274);
  EXPECT_EQ(table.FindAt(line, 13, 212), 220);
  EXPECT_EQ(table.FindAt(line, 20, 212), 236);
  EXPECT_EQ(table.FindAt(line, 20, 236), 295);
  EXPECT_EQ(table.FindAt(line, 34, 212), 295);
  EXPECT_EQ(table.FindAt(line, 35, 212), 0);  // small letters are no code
  EXPECT_EQ(table.FindAt(line, 42, 212), 218);
  EXPECT_EQ(table.FindAt(line, 43, 212), 0);
}

}  // namespace
}  // namespace codewash
