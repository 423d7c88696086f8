/*
 * Rewrites one line by taking the table's entries in number order, working out a replacement for
 * each and putting it in place of the entry's text throughout the line. The helpers above the main
 * function mimic 1-based string functions, so positions there count from 1 while find counts from
 * 0. The line itself carries the state: an entry sees what the earlier ones left, which makes the
 * order part of the result. Times, dates, the environment and failures go through the context.
 */
#include "support/literal_rewrite.h"

#include <string_view>
#include <vector>

#include "codes/code_table.h"
#include "codes/day_number.h"
#include "codes/environment_codes.h"
#include "codes/line_context.h"
#include "codes/read_number.h"
#include "strings/text.h"

namespace codewash {
namespace {

constexpr std::size_t npos = std::string::npos;

// Replaces in the text itself, resuming the search behind each inserted replacement.
std::string ReplaceAllPlain(std::string text, const std::string& find,
                            const std::string& replacement) {
  // `find` must not be empty, or the search would match at the same place for ever. Starting
  // behind the insertion also lets a replacement contain `find` without being replaced again.
  std::size_t start = 0;
  for (std::size_t at = text.find(find, start); at != npos; at = text.find(find, start)) {
    text.replace(at, find.size(), replacement);
    start = at + replacement.size();
  }
  return text;
}

bool Contains(const std::string& text, const std::string& find) { return text.find(find) != npos; }

std::string Left(const std::string& text, std::size_t count) { return text.substr(0, count); }

std::string Right(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// Characters `from` (1-based) onward, `count` of them; nothing beyond the end.
std::string Mid(const std::string& text, std::size_t from, std::size_t count) {
  // The test comes first because substr throws when it starts beyond the end.
  return from > text.size() ? std::string() : text.substr(from - 1, count);
}

// The word splitter: separators skipped, a run of them counting as one.
void NextWord(std::string& rest, const std::string& separators, std::string& word) {
  word.clear();
  if (rest.empty()) return;
  const std::size_t length = rest.size();
  auto is_separator = [&](std::size_t position) {
    return separators.find(rest[position - 1]) != npos;
  };
  // i stops at the word's first character, j just behind the word and k at the next word.
  // "@ENV=PATH@" split at "=" gives "@ENV" and leaves "PATH@".
  std::size_t i = 1;
  while (i <= length && is_separator(i)) ++i;
  std::size_t j = i;
  while (j <= length && !is_separator(j)) ++j;
  std::size_t k = j;
  while (k <= length && is_separator(k)) ++k;
  if (i > length) {
    rest.clear();
  } else if (j > length) {
    word = rest.substr(i - 1);
    rest.clear();
  } else {
    word = rest.substr(i - 1, j - i);
    rest = k > length ? std::string() : rest.substr(k - 1);
  }
}

void SplitWordsPlain(const std::string& text, const std::string& separators,
                     std::vector<std::string>& list) {
  std::string rest = text;
  // The list's size sets how many words are taken. Entries after the first empty one are left as
  // they were.
  for (std::string& entry : list) {
    NextWord(rest, separators, entry);
    if (entry.empty()) break;
  }
}

// The code from the "@" at 1-based position p: through the next "@", with the "@" in front,
// or, with no "@" after it, from position p + 1 to the end.
std::string Collect(const std::string& line, std::size_t p) {
  const std::size_t length = line.size();
  std::string collected;
  bool found = false;
  for (std::size_t k = p + 1; k <= length; ++k) {
    collected += line[k - 1];
    if (line[k - 1] == '@') {
      found = true;
      break;
    }
  }
  // "@ENV=PATH@" comes back whole, but an unclosed "@ENV=PATH" comes back as "ENV=PATH", so
  // replacing it leaves its "@" in the line.
  return found ? "@" + collected : collected;
}

}  // namespace

void LiteralRewriteLine(LineContext& context, std::string& line) {
  LineGroupScope scope(context, HandlerGroup::kRewriting);
  const CodeTable& table = FixedCodeTable();

  // Dashes in columns 26 and 29, as a date like 12-27-95 starting in column 24 has them. The size
  // test keeps both lookups inside the line.
  if (line.size() >= 29 && line[25] == '-' && line[28] == '-') {
    if (TrimBlanks(Mid(line, 34, 40)).empty()) {
      line = std::string(TrimBlanks(line)) + "  " + "Description not yet available";
    }
  }
  // The first "/" must be in column 34; then every "/" in the line goes. With none, npos + 1 wraps
  // to 0 and the test fails.
  if (line.find('/') + 1 == 34) line = ReplaceAllPlain(line, "/", "");

  for (int i = 1; i <= 296; ++i) {
    const std::string code(table.Compare(i));
    // Stays empty unless a rule below fills it, so a code whose condition is not met is removed
    // from the line.
    std::string replacement;
    const CodeEntry& entry = table[i];
    if (entry.rule == CodeRule::kSample) {
      if (Contains(line, code)) replacement = std::string(entry.sample);
    } else if (i == 241 || i == 264) {
      if (Contains(line, code)) replacement = Left(context.Time(), 5);
    } else if (i == 242 || i == 243 || i == 263) {
      if (Contains(line, code)) {
        const std::string date = context.Date();
        // Shortens the year to two digits: 12-27-1995 becomes 12-27-95.
        replacement = Left(date, 6) + Right(date, 2);
      }
    } else if (i == 261) {
      if (Contains(line, code)) replacement = "12-27-" + Right(context.Date(), 2);
    } else if (i == 262) {
      if (Contains(line, code)) {
        const std::string date = context.Date();
        replacement = std::to_string(DaysBetween("12-27-" + Right(date, 4), date));
      }
    } else if (i == 289) {
      // Entry 243's remembered expiry date is today's, so the count runs from today to today,
      // with or without "@EXPDATE@" in the line.
      if (Contains(line, code)) {
        const std::string date = context.Date();
        replacement = std::to_string(DaysBetween(date, date));
      }
    } else if (i == 218) {
      while (Contains(line, "@ENV=")) {
        // The + 1 turns find's position into the 1-based one Collect expects.
        const std::string collected = Collect(line, line.find("@ENV=") + 1);
        std::vector<std::string> words(2);
        SplitWordsPlain(collected, "=", words);
        std::string name = words[1];
        if (!name.empty() && name.back() == '@') name.pop_back();
        const std::string value = LookupEnvironment(context, context.Environment(), name);
        line = ReplaceAllPlain(line, collected, value);
        // Entry 217 has already had its turn, but an environment value can bring its text in
        // again.
        line = ReplaceAllPlain(line, std::string(table.Compare(217)), "");
      }
    } else if (i == 236) {
      // The whole line gives way to this marker, which LiteralApplyAllCodes leaves untouched.
      if (TrimBlanks(line).substr(0, 14) == "| Uploaded by:") line = "DELETE LINE";
    } else if (i == 244) {
      if (Contains(line, "@DELAY:")) {
        const std::size_t p = line.find("@DELAY:") + 1;
        // "@DELAY:" and three more characters must be there, as in "@DELAY:05@"; a shorter rest is
        // a failure.
        if (line.size() - p + 1 < 10) context.Fail(kInvalidArgument);
        // Ten characters make way for eleven blanks, so the text behind them moves one column to
        // the right.
        line = Left(line, p - 1) + std::string(11, ' ') + Mid(line, p + 10, npos);
        replacement = std::string(11, ' ');
      }
    } else if (i == 245) {
      if (Contains(line, "@INCONF@")) {
        replacement = "TOBES-PLACE Conference";
        line = ReplaceAllPlain(line, "@INCONF@", replacement);
      }
    } else if (i == 246) {
      const std::string capitals = UpperCase(line);
      if (Contains(line, "@OPTEXT@") &&
          (Contains(capitals, "PROT") || Contains(capitals, "DOWNL") ||
           Contains(capitals, "TRANS"))) {
        replacement = "DEMOBETA.ZIP";
      }
    } else if (i == 295) {
      if (TrimBlanks(line).substr(0, 1) == "|") replacement = " ";
    } else if (i == 296) {
      if (Contains(line, "@POS:")) {
        const std::size_t p = line.find("@POS:") + 1;
        const std::string collected = Collect(line, p);
        const int column = ReadNumber(Mid(collected, 6, 2));
        // Blanks enough for the following text to start in the wanted column: "@POS:40@" at column
        // 11 becomes 29 blanks. A column already passed gives a negative count and fails.
        const long long count = static_cast<long long>(column) - static_cast<long long>(p);
        if (count < 0) context.Fail(kInvalidArgument);
        line = ReplaceAllPlain(line, collected, std::string(static_cast<std::size_t>(count), ' '));
      }
    }
    // Runs for every entry, also after a rule that has changed the line itself.
    line = ReplaceAllPlain(line, code, replacement);
  }
}

}  // namespace codewash
