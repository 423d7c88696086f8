/*
 * Holds the list of extended codes against the main code table, so that the two together cover the
 * macros and colours without claiming the same code twice. TableMacros draws the plain names out
 * of the table, and Written spells an extended code as it would stand in a line. The tests then
 * compare the two sets by name, by colour digits and by value, and run RewriteLine over each
 * extended code to show that it passes through untouched.
 */
#include "codes/extended_codes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "codes/code_table.h"
#include "codes/rewrite_line.h"
#include "strip/host_line_context.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// The macros of the table by name ("USER", "ALIAS"), with their entry; not the codes that
// carry an argument (ENV=, DELAY, INCONF, POS).
std::map<std::string, int> TableMacros() {
  std::map<std::string, int> names;
  const CodeTable& table = FixedCodeTable();
  // Entries 1 to 212 are four-character colour codes, so the macros are looked for after them;
  // colour codes further on fail the test for a closing "@".
  for (int i = 213; i <= CodeTable::kLast; ++i) {
    const std::string_view text = table.Compare(i);
    // The size is tested first: it keeps front() and back() off an empty text and leaves at least
    // one character between the two "@"s.
    if (text.size() < 3 || text.front() != '@' || text.back() != '@') continue;
    const std::string_view name = text.substr(1, text.size() - 2);
    if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos) {
      names[std::string(name)] = i;
    }
  }
  return names;
}

// A line holding the code as a caller would write it.
std::string Written(const ExtendedCode& code) {
  // The listed text of a width form does not serve as a line's text, so a width of 5 is put in:
  // the form for USER is written "@USER:5@".
  if (FormOf(code) != ExtendedForm::kWidth) return std::string(code.code);
  return "@" + std::string(NameOf(code)) + ":5@";
}

TEST(ExtendedCodes, EveryColourCodeIsTheTablesOrThePasss) {
  const std::string digits = "0123456789ABCDEF";
  int extended = 0;
  for (char first : digits) {
    for (char second : digits) {
      SCOPED_TRACE(std::string("@X") + first + second);
      // The table's colours need two lookups because some have their only entry after 212. The
      // table holds 212 + 14 = 226 different colours, which leaves 256 - 226 = 30 for the extended
      // list.
      const bool in_table =
          ColourCodeIndex(first, second) != 0 || LaterColourCodeIndex(first, second) != 0;
      const ExtendedCode* code = FindExtendedColour(first, second);
      // Exactly one side may know a colour: both knowing it fails, and so does neither.
      EXPECT_NE(in_table, code != nullptr);
      if (code == nullptr) continue;
      ++extended;
      EXPECT_EQ(code->code, std::string("@X") + first + second);
      EXPECT_EQ(code->rule, ExtendedRule::kRemoved);
    }
  }
  EXPECT_EQ(extended, 30);
  EXPECT_EQ(FindExtendedColour('1', 'f'), nullptr);
}

TEST(ExtendedCodes, EveryTableMacroButTheArgumentCodesHasAWidthForm) {
  std::map<std::string, int> names = TableMacros();
  names["INCONF"] = 245;  // its table text carries a colon
  for (const auto& [name, entry] : names) {
    SCOPED_TRACE(name);
    const ExtendedCode* code = FindExtendedMacro(ExtendedForm::kWidth, name);
    ASSERT_NE(code, nullptr);
    // A width form keeps the number of the table entry whose value it shows, so renumbering the
    // table breaks this link.
    EXPECT_EQ(code->entry, entry);
    EXPECT_EQ(FindExtendedMacro(ExtendedForm::kBare, name), nullptr) << "the walk's own code";
  }
  for (const char* name : {"ENV", "ENV=PATH", "DELAY", "POS", "HANGUP", "INAME", "PARAMS"}) {
    EXPECT_EQ(FindExtendedMacro(ExtendedForm::kWidth, name), nullptr) << name;
  }
}

TEST(ExtendedCodes, WidthFormsShowTheValueOfTheirBareCode) {
  const CodeTable& table = FixedCodeTable();
  int width_forms = 0;
  for (const ExtendedCode& code : ExtendedCodes()) {
    if (FormOf(code) != ExtendedForm::kWidth) continue;
    ++width_forms;
    SCOPED_TRACE(std::string(code.code));
    // A width form has one of two origins. If the extended list also has the bare code, the value
    // comes from there and entry is 0; otherwise entry points into the table.
    const ExtendedCode* bare = FindExtendedMacro(ExtendedForm::kBare, NameOf(code));
    if (bare != nullptr) {
      EXPECT_EQ(code.entry, 0);
      EXPECT_EQ(code.rule, bare->rule == ExtendedRule::kSample ? ExtendedRule::kSample
                                                               : ExtendedRule::kRemoved);
      EXPECT_EQ(code.value, bare->value);
      continue;
    }
    ASSERT_NE(code.entry, 0);
    const CodeEntry& entry = table[code.entry];
    // Skips the leading "@" and compares only as many characters as the name has, which lets
    // INCONF match a table text that goes on with a colon.
    EXPECT_EQ(entry.compare.view().substr(1, NameOf(code).size()), NameOf(code));
    switch (entry.rule) {
      case CodeRule::kSample:
        EXPECT_EQ(code.rule, ExtendedRule::kSample);
        EXPECT_EQ(code.value, entry.sample);
        break;
      case CodeRule::kClock:
        EXPECT_EQ(code.rule, ExtendedRule::kClock);
        break;
      case CodeRule::kRemoved:
        EXPECT_EQ(code.rule, ExtendedRule::kRemoved);
        break;
      case CodeRule::kSpecial:
        EXPECT_TRUE(code.entry == 245 || code.entry == 246);
        break;
    }
  }
  EXPECT_EQ(width_forms, 101);
}

TEST(ExtendedCodes, EachIsFoundByItsOwnTextAndNoneByTheWalk) {
  std::set<std::string> seen;
  // Taken by reference because the lookup result is compared by address below; a copy would never
  // have the address of the list's own element.
  for (const ExtendedCode& code : ExtendedCodes()) {
    SCOPED_TRACE(std::string(code.code));
    EXPECT_TRUE(seen.insert(std::string(code.code)).second) << "listed twice";
    const ExtendedCode* found = FormOf(code) == ExtendedForm::kColour
                                    ? FindExtendedColour(code.code[2], code.code[3])
                                    : FindExtendedMacro(FormOf(code), NameOf(code));
    EXPECT_EQ(found, &code);
    EXPECT_LE(NameOf(code).size(), kLongestExtendedName);
    // The pass knows nothing the walk would already take: the walk leaves every code alone.
    SimHost sim;
    HostLineContext context(sim);
    std::string line = "<" + Written(code) + ">";
    RewriteLine(context, line);
    EXPECT_EQ(line, "<" + Written(code) + ">");
  }
  EXPECT_EQ(seen.size(), 169u);
}

TEST(ExtendedCodes, TheTableAndThePassTogetherKnowEveryPcboardMacro) {
  std::set<std::string> names;
  for (const auto& [name, entry] : TableMacros()) names.insert(name);
  names.insert("INCONF");
  for (const ExtendedCode& code : ExtendedCodes()) {
    if (FormOf(code) == ExtendedForm::kBare) {
      // The insertion fails if the table already supplied the name, so this also proves that bare
      // extended macros and table macros do not overlap.
      EXPECT_TRUE(names.insert(std::string(NameOf(code))).second);
    }
  }
  // With ENV= and the delay and position codes, which carry an argument.
  EXPECT_EQ(names.size() + 3, 105u);
}

}  // namespace
}  // namespace codewash
