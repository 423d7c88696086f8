// Whole strip runs with --all-codes on the simulated machine.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codes/code_table.h"
#include "codes/extended_codes.h"
#include "support/sim_host.h"
#include "support/source_files.h"

namespace codewash {
namespace {

// Only capitals count as hex digits here, so a code such as "@Xaf" is taken for plain text.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Every macro name PCBoard knows: the table's and the pass's.
std::set<std::string, std::less<>> MacroNames() {
  std::set<std::string, std::less<>> names;
  const CodeTable& table = FixedCodeTable();
  for (int i = CodeTable::kFirst; i <= CodeTable::kLast; ++i) {
    std::string_view text = table.Compare(i);
    // The size is checked first so that text[1] can be read. Entries without "@" and a capital in
    // front are no macros.
    if (text.size() < 3 || text.front() != '@' || !IsCapital(text[1])) continue;
    text.remove_prefix(1);
    // The name is the run of capitals after the "@", so an entry of the form "@NAME@" gives NAME.
    names.emplace(text.substr(0, text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ")));
  }
  for (const ExtendedCode& code : ExtendedCodes()) {
    // Colour codes are left out because CodesLeft knows them by their shape, not by a name.
    if (FormOf(code) != ExtendedForm::kColour) names.emplace(NameOf(code));
  }
  return names;
}

// The codes of the PCBoard vocabulary left in `text`: "@X" colour codes, and "@NAME@" or
// "@NAME:" digits and letters "@" of a known name.
std::vector<std::string> CodesLeft(const std::string& text) {
  // Built on the first call and kept, as the corpus test calls this twice for each file.
  static const std::set<std::string, std::less<>> kNames = MacroNames();
  std::vector<std::string> left;
  // The search goes on one character after each "@", so the one that closes an unknown name can
  // still open a known one: "@FOO@USER@" yields "@USER@".
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
    if (at + 3 < text.size() && text[at + 1] == 'X' && IsHexDigit(text[at + 2]) &&
        IsHexDigit(text[at + 3])) {
      left.push_back(text.substr(at, 4));
      continue;
    }
    std::size_t end = at + 1;
    while (end < text.size() && IsCapital(text[end])) ++end;
    // A name that runs to the end of the text has no closing "@" and is no code.
    if (end == text.size() || !kNames.contains(text.substr(at + 1, end - at - 1))) continue;
    if (text[end] == ':') {
      // The part after the colon may be empty, so "@USER:@" counts as well.
      ++end;
      while (end < text.size() && (std::isdigit(text[end]) || IsCapital(text[end]))) ++end;
    }
    if (end < text.size() && text[end] == '@') left.push_back(text.substr(at, end - at + 1));
  }
  return left;
}

// Each run gets a new machine, so no work file is carried over from an earlier one. The input is
// stored in capitals and named in small letters by the callers, which relies on names matching in
// either case.
std::string RunOn(const std::string& input, std::vector<std::string> arguments) {
  SimHost sim;
  sim.AddFile("IN.PCB", input);
  EXPECT_EQ(sim.RunArguments(arguments), 0);
  return sim.FileText("Strip.$$$");
}

TEST(AllCodesRun, TheCorpusComesOutWithoutAKnownCode) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no ../shared/corpus";
  std::size_t left_by_default = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string input = ReadFileBytes(file);
    left_by_default += CodesLeft(RunOn(input, {"in.pcb"})).size();
    EXPECT_EQ(CodesLeft(RunOn(input, {"--all-codes", "in.pcb"})), std::vector<std::string>{});
  }
  // Without the flag the corpus keeps codes: the check above has something to find.
  EXPECT_GT(left_by_default, 0u);
}

TEST(AllCodesRun, FindsEveryKindOfCodeItChecksFor) {
  // Checks the checker itself. The small letters of "@x19" and "@user@", the unknown FOO and the
  // unclosed "@NODE:3" must not be reported, or the corpus test would fail on plain text.
  EXPECT_EQ(CodesLeft("@X19 @x19 @NUMCALLS@ @USER:20R@ @FOO@ @USER:@ @user@ @NODE:3"),
            (std::vector<std::string>{"@X19", "@NUMCALLS@", "@USER:20R@", "@USER:@"}));
}

TEST(AllCodesRun, OnlyTheFlagTurnsThePassOn) {
  const std::string line = "@X19Hi @USER:12@@NUMCALLS@|";
  EXPECT_EQ(RunOn(line, {"in.pcb"}), "@X19Hi @USER:12@@NUMCALLS@\r\n");
  // The trailing bar goes in both runs. With the flag the colour code vanishes too, and the ten
  // characters of the user's name are padded to 12, which gives the two blanks before the number.
  EXPECT_EQ(RunOn(line, {"--all-codes", "in.pcb"}), "Hi Tobin Vale  48213\r\n");
}

TEST(AllCodesRun, CaseOptionsAndRblankComeAfterThePass) {
  // The expected texts depend on the order of the steps. Changing case before the pass would leave
  // the field's value in its own case, and RBLANK before the pass would still see codes on lines
  // that end up empty. The field widths show as well: in "@NODE:3R@" the single digit is set to
  // the right of 3 columns, so two blanks come before it. Input without a final line end gets one.
  const struct {
    const char* what;
    std::string tail;
    std::string input;
    std::string expected;
  } kCases[] = {
      {"UPCASE changes the field's value", "in.pcb;UPCASE", "[@USER:12@]@X19",
       "[TOBIN VALE  ]\r\n"},
      {"LOCASE too", "in.pcb;LOCASE", "@FIRSTU:6C@", " vale \r\n"},
      {"RBLANK drops a line of actions and empty fields", "in.pcb;RBLANK",
       "a\r\n@PAUSE:5@@X19 @OPTEXT:10@\r\n@WHO@\r\nb", "a\r\nb\r\n"},
      {"a padded field is no blank line", "in.pcb;RBLANK", "@NODE:3R@", "  2\r\n"},
      {"plain lines around code lines come out as they are", "in.pcb",
       "plain\r\n  @X19x@NODE:2R@\r\n\r\nshort | bar\r\nend",
       "plain\r\n  x 2\r\n\r\nshort | bar\r\nend\r\n"},
      {"a line the pass makes into the drop marker is dropped", "in.pcb",
       "a\r\nDELETE LINE@X19\r\nb", "a\r\nb\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunOn(c.input, {"--all-codes", c.tail}), c.expected);
  }
}

}  // namespace
}  // namespace codewash
