/*
 * Tallies what cleaning an input's lines took out and what code-like text it left, and writes the
 * tallies as one JSON object. CountLine takes one line at a time and scans the source for codes
 * removed, then, for a line that was kept, the resulting text for codes and tokens still there.
 * Both scans depend on `macros`, and the second on `format`, so these need their values before the
 * first line is counted. SawEnd records how the input ended, and ReportJson only reads, so it
 * comes last.
 */
#include "codes/code_report.h"

#include <algorithm>

#include "codes/code_table.h"
#include "codes/colour_reading.h"
#include "codes/dialect_table.h"
#include "codes/extended_codes.h"
#include "codes/format_writer.h"
#include "codes/rewrite_line.h"
#include "codes/walk_rules.h"
#include "strings/json.h"
#include "strings/text.h"

namespace codewash {
namespace {

// Indexed by CodeKind's numeric value, so the names must stay in the order of the enum; a kind
// moved there alone would be reported under another's name.
constexpr std::array<std::string_view, kCodeKinds> kKindNames = {
    "colour", "screen", "macro", "clock", "environment", "position_delay", "bars", "listing"};

bool NameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool HexByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The code-like token at `at`, an "@": "@X" and two hexadecimal digits, or "@NAME@" and
// "@NAME:WIDTH@" with up to three digits and C, R or T. Empty when there is none.
std::string_view TokenAt(std::string_view text, std::size_t at, ExtendedForm* form) {
  // The colour form goes first, so "@X1F@" yields the four bytes "@X1F" and not a bare name. `at`
  // must lie inside the text, or the unsigned subtraction wraps.
  if (text.size() - at >= 4 && (text[at + 1] == 'X' || text[at + 1] == 'x') &&
      HexByte(text[at + 2]) && HexByte(text[at + 3])) {
    *form = ExtendedForm::kColour;
    return text.substr(at, 4);
  }
  // The name may have 24 letters or digits; a longer one stops on a byte that is not the closing
  // "@" and gives no token.
  std::size_t end = at + 1;
  while (end < text.size() && end - at <= 24 && NameByte(text[end])) ++end;
  if (end == at + 1 || end >= text.size()) return {};
  *form = ExtendedForm::kBare;
  if (text[end] == ':') {
    // "@USER:20C@" passes as ten bytes, while "@USER:1234@" fails, its fourth digit standing where
    // the "@" has to be.
    const std::size_t digits = ++end;
    while (end < text.size() && end - digits < 3 && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == digits) return {};
    if (end < text.size() && (text[end] == 'C' || text[end] == 'R' || text[end] == 'T')) ++end;
    *form = ExtendedForm::kWidth;
  }
  if (end >= text.size() || text[end] != '@') return {};
  return text.substr(at, end + 1 - at);
}

const ExtendedCode* FindExtended(std::string_view token, ExtendedForm form) {
  if (form == ExtendedForm::kColour) return FindExtendedColour(token[2], token[3]);
  const std::size_t end = token.find_first_of(":@", 1);
  return FindExtendedMacro(form, token.substr(1, end - 1));
}

// A text as the report shows it: UTF-8 as it is, anything else read as CP437.
std::string AsUtf8(std::string_view text) {
  if (IsUtf8(text)) return std::string(text);
  std::string shown;
  AppendCp437AsUtf8(text, shown);
  return shown;
}

// A text of the record as the report shows it.
std::string RecordText(std::string_view text) {
  // Read as CP437 without the UTF-8 test AsUtf8 makes, so bytes that would also pass as UTF-8 are
  // converted all the same.
  std::string shown;
  AppendCp437AsUtf8(text, shown);
  return shown;
}

void WriteSauce(const SauceReading& reading, JsonWriter& json) {
  if (const std::optional<Sauce>& s = reading.record) {
    json.Key("sauce_record").BeginObject();
    json.Key("title").String(RecordText(s->title)).Key("author").String(RecordText(s->author));
    json.Key("group").String(RecordText(s->group)).Key("date").String(s->date);
    if (s->file_size) json.Key("file_size").Number(*s->file_size);
    json.Key("data_type").Number(s->data_type).Key("file_type").Number(s->file_type);
    json.Key("tinfo1").Number(s->info1).Key("tinfo2").Number(s->info2);
    json.Key("tinfo3").Number(s->info3).Key("tinfo4").Number(s->info4);
    json.Key("tflags").Number(s->flags);
    if (s->Columns() != 0) json.Key("columns").Number(static_cast<std::uint64_t>(s->Columns()));
    if (s->flags_read) {
      json.Key("ice").Bool(s->ice);
      if (s->letter_spacing != 0) {
        json.Key("letter_spacing").Number(static_cast<std::uint64_t>(s->letter_spacing));
      }
      if (s->aspect != 0) json.Key("aspect").String(s->aspect == 1 ? "legacy" : "square");
    }
    if (!s->font.empty()) json.Key("font").String(RecordText(s->font));
    json.Key("comments").BeginArray();
    for (const std::string& line : s->comments) json.String(RecordText(line));
    json.EndArray().EndObject();
  }
  if (!reading.ignored.empty()) {
    json.Key("sauce_ignored").BeginArray();
    for (const std::string_view what : reading.ignored) json.String(what);
    json.EndArray();
  }
}

bool FillsAValue(const ExtendedCode& code) {
  return code.rule == ExtendedRule::kSample || code.rule == ExtendedRule::kClock ||
         code.rule == ExtendedRule::kOptionText;
}

// The code at `at` of a plain line that the plain pass kept as written: a table entry that
// fills a value, through the "@" closing its argument, or a code of the --all-codes pass
// that does. Empty when none stands there.
std::string_view KeptCodeAt(std::string_view plain, std::size_t at, bool all_codes) {
  const CodeTable& table = FixedCodeTable();
  // The fixed table goes first. An entry found there that fills no value does not end the search:
  // the token test below still runs.
  if (const int index = table.FindAt(plain, at, 0); index != 0 && FillsAValue(table[index])) {
    std::size_t end = at + table.Compare(index).size();
    // A text already ending in "@" is complete; otherwise the code runs to the next "@", and
    // without one it counts as no code.
    if (table[index].argument && plain[end - 1] != '@') {
      const std::size_t close = plain.find('@', end);
      if (close == std::string_view::npos) return {};
      end = close + 1;
    }
    return plain.substr(at, end - at);
  }
  ExtendedForm form;
  const std::string_view token = TokenAt(plain, at, &form);
  // TokenAt need not set `form` when it finds nothing, so the empty token is ruled out before
  // `form` is used.
  if (!all_codes || token.empty()) return {};
  const ExtendedCode* code = FindExtended(token, form);
  return code != nullptr && FillsAValue(*code) ? token : std::string_view();
}

bool Mapped(OutputFormat format, std::string_view code) {
  if (!IsDialect(format)) return false;
  const auto& macros = DialectTableOf(format).macros;
  return std::any_of(macros.begin(), macros.end(),
                     [&](const MacroMapping& m) { return m.macro == code; });
}

// std::map hands out its keys sorted, so the order in the report does not depend on the order of
// the lines.
void WriteCounts(const std::map<std::string, std::uint64_t>& counts, JsonWriter& json) {
  json.BeginObject();
  for (const auto& [token, count] : counts) json.Key(AsUtf8(token)).Number(count);
  json.EndObject();
}

}  // namespace

void CodeReport::CountLine(std::string_view source, std::string_view plain, bool kept,
                           bool all_codes) {
  ++lines_in;
  if (kept) ++lines_out;
  auto count = [&](CodeKind kind) { ++removed[static_cast<std::size_t>(kind)]; };
  if (!RewritesOnlyBars(source) || TrimBlanks(source).starts_with("| Uploaded by:")) {
    count(CodeKind::kListing);
  }
  const CodeTable& table = FixedCodeTable();
  for (std::size_t at = source.find('@'); at != std::string_view::npos; at = source.find('@', at)) {
    if (IsRemovedColourCode(source, at, all_codes)) {
      count(CodeKind::kColour);
      at += 4;
      continue;
    }
    // With keep or map, codes that fill a value are not counted as removed here; the second scan
    // counts those it finds in `plain`.
    const bool keep = macros != MacroMode::kSample;
    const int index = table.FindAt(source, at, 0);
    if (index != 0) {
      const CodeEntry& entry = table[index];
      if (!keep || !FillsAValue(entry)) count(entry.kind);
      at += entry.compare.view().size();
      if (entry.argument) {
        // The argument belongs to the code, so the scan resumes after its closing "@", or ends
        // with the line when there is none; nothing inside is counted.
        const std::size_t close = source.find('@', at);
        at = close == std::string_view::npos ? source.size() : close + 1;
      }
      continue;
    }
    ExtendedForm form;
    const std::string_view token = TokenAt(source, at, &form);
    const ExtendedCode* code = all_codes && !token.empty() ? FindExtended(token, form) : nullptr;
    if (code == nullptr) {
      // Only one byte is passed, as the next "@" may open a code: in "@A B@CLS@" the second one
      // begins "@CLS@".
      ++at;
      continue;
    }
    if (!keep || !FillsAValue(*code)) {
      count(code->rule == ExtendedRule::kClock ? CodeKind::kClock : CodeKind::kMacro);
    }
    at += token.size();
  }
  if (!kept) return;
  const auto bars = [](std::string_view text) { return std::count(text.begin(), text.end(), '|'); };
  // The first scan stops only at "@" and never meets a bar, so bars are counted by difference: 3
  // in the source and 1 in `plain` add 2. Text that gained bars adds nothing.
  const long gone = bars(source) - bars(plain);
  if (gone > 0)
    removed[static_cast<std::size_t>(CodeKind::kBar)] += static_cast<std::uint64_t>(gone);
  for (std::size_t at = plain.find('@'); at != std::string_view::npos; at = plain.find('@', at)) {
    if (macros != MacroMode::kSample) {
      if (const std::string_view code = KeptCodeAt(plain, at, all_codes); !code.empty()) {
        ++this->kept[std::string(code)];
        // not_mapped holds a part of `kept`, so such a code is counted in both maps.
        if (macros == MacroMode::kMap && !Mapped(format, code)) ++not_mapped[std::string(code)];
        at += code.size();
        continue;
      }
    }
    ExtendedForm form;
    const std::string_view token = TokenAt(plain, at, &form);
    if (token.empty()) {
      ++at;
      continue;
    }
    // With the --all-codes pass already run, a token still here goes to left_unknown without a
    // look-up.
    const bool known = !all_codes && FindExtended(token, form) != nullptr;
    ++(known ? left_known : left_unknown)[std::string(token)];
    // Passing the whole token keeps its closing "@" from being read as an opening one.
    at += token.size();
  }
}

void CodeReport::SawEnd(bool bytes_after_ctrl_z, SauceReading reading) {
  ctrl_z = bytes_after_ctrl_z;
  sauce = reading.record.has_value();
  sauce_reading = std::move(reading);
}

std::string ReportJson(std::string_view name, const CodeReport& report) {
  JsonWriter json;
  json.BeginObject().Key("file").String(AsUtf8(name));
  json.Key("lines_in").Number(report.lines_in).Key("lines_out").Number(report.lines_out);
  json.Key("removed").BeginObject();
  // Each kind is written, even at zero, so the keys under "removed" are the same in each report.
  for (std::size_t k = 0; k < kCodeKinds; ++k) json.Key(kKindNames[k]).Number(report.removed[k]);
  json.EndObject();
  json.Key("left").BeginObject().Key("all_codes");
  WriteCounts(report.left_known, json);
  json.Key("unknown");
  WriteCounts(report.left_unknown, json);
  json.EndObject();
  WriteSauce(report.sauce_reading, json);
  json.Key("ctrl_z_with_bytes_after").Bool(report.ctrl_z).Key("sauce").Bool(report.sauce);
  // Only what the options asked for, so that a report without them reads as it did.
  if (report.macros != MacroMode::kSample) {
    json.Key("macros").BeginObject();
    json.Key("mode").String(report.macros == MacroMode::kKeep ? "keep" : "map");
    json.Key("kept");
    WriteCounts(report.kept, json);
    if (report.macros == MacroMode::kMap) {
      json.Key("not_mapped");
      WriteCounts(report.not_mapped, json);
    }
    json.EndObject();
  }
  if (IsDialect(report.format)) {
    json.Key("look_alikes").BeginObject();
    json.Key("escaped").Number(report.look_alikes_escaped);
    json.Key("broken").Number(report.look_alikes_broken);
    json.EndObject();
  }
  return json.EndObject().text();
}

}  // namespace codewash
