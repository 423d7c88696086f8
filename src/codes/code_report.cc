#include "codes/code_report.h"

#include <algorithm>

#include "codes/code_table.h"
#include "codes/colour_reading.h"
#include "codes/extended_codes.h"
#include "codes/format_writer.h"
#include "codes/rewrite_line.h"
#include "strings/text.h"
#include "strings/utf8.h"

namespace codewash {
namespace {

constexpr std::array<std::string_view, kCodeKinds> kKindNames = {
    "colour", "screen", "macro", "clock", "environment", "position_delay", "bars", "listing"};

CodeKind KindOf(int index) {
  const CodeEntry& entry = FixedCodeTable()[index];
  if (index <= 212 || (index >= 222 && index <= 235) || index == 294) return CodeKind::kColour;
  if (entry.rule == CodeRule::kSample) return CodeKind::kMacro;
  if (entry.rule == CodeRule::kClock) return CodeKind::kClock;
  switch (index) {
    case 218:
      return CodeKind::kEnvironment;
    case 236:
      return CodeKind::kListing;
    case 244:
    case 296:
      return CodeKind::kPosition;
    case 245:
    case 246:
      return CodeKind::kMacro;
    case 295:
      return CodeKind::kBar;
    default:
      return CodeKind::kScreen;
  }
}

bool NameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool HexByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The code-like token at `at`, an "@": "@X" and two hexadecimal digits, or "@NAME@" and
// "@NAME:WIDTH@" with up to three digits and C, R or T. Empty when there is none.
std::string_view TokenAt(std::string_view text, std::size_t at, ExtendedForm* form) {
  if (text.size() - at >= 4 && (text[at + 1] == 'X' || text[at + 1] == 'x') &&
      HexByte(text[at + 2]) && HexByte(text[at + 3])) {
    *form = ExtendedForm::kColour;
    return text.substr(at, 4);
  }
  std::size_t end = at + 1;
  while (end < text.size() && end - at <= 24 && NameByte(text[end])) ++end;
  if (end == at + 1 || end >= text.size()) return {};
  *form = ExtendedForm::kBare;
  if (text[end] == ':') {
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

// Appends `text` as a JSON string: UTF-8 as it is, anything else read as CP437, so the line
// is always valid UTF-8.
void AppendJsonString(std::string_view text, std::string& out) {
  std::string shown;
  if (IsValidUtf8(text)) {
    shown = text;
  } else {
    AppendCp437AsUtf8(text, shown);
  }
  out.push_back('"');
  for (const char c : shown) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr std::string_view kHex = "0123456789abcdef";
      out.append("\\u00").push_back(kHex[static_cast<unsigned char>(c) >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void AppendCounts(const std::map<std::string, std::uint64_t>& counts, std::string& out) {
  out.push_back('{');
  bool first = true;
  for (const auto& [token, count] : counts) {
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(token, out);
    out.append(":").append(std::to_string(count));
  }
  out.push_back('}');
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
    const int index = table.FindAt(source, at, 0);
    if (index != 0) {
      count(KindOf(index));
      at += table.Compare(index).size();
      // The codes with an argument run to the "@" that closes it.
      if (index == 218 || index == 244 || index == 245 || index == 296) {
        const std::size_t close = source.find('@', at);
        at = close == std::string_view::npos ? source.size() : close + 1;
      }
      continue;
    }
    ExtendedForm form;
    const std::string_view token = TokenAt(source, at, &form);
    const ExtendedCode* code = all_codes && !token.empty() ? FindExtended(token, form) : nullptr;
    if (code == nullptr) {
      ++at;
      continue;
    }
    count(code->rule == ExtendedRule::kClock ? CodeKind::kClock : CodeKind::kMacro);
    at += token.size();
  }
  if (!kept) return;
  const auto bars = [](std::string_view text) { return std::count(text.begin(), text.end(), '|'); };
  const long gone = bars(source) - bars(plain);
  if (gone > 0)
    removed[static_cast<std::size_t>(CodeKind::kBar)] += static_cast<std::uint64_t>(gone);
  for (std::size_t at = plain.find('@'); at != std::string_view::npos; at = plain.find('@', at)) {
    ExtendedForm form;
    const std::string_view token = TokenAt(plain, at, &form);
    if (token.empty()) {
      ++at;
      continue;
    }
    const bool known = !all_codes && FindExtended(token, form) != nullptr;
    ++(known ? left_known : left_unknown)[std::string(token)];
    at += token.size();
  }
}

void CodeReport::SawTail(std::string_view tail) {
  if (tail.empty()) return;
  ctrl_z = true;
  sauce = tail.size() >= 128 && tail.substr(tail.size() - 128).starts_with("SAUCE00");
}

std::string ReportJson(std::string_view name, const CodeReport& report) {
  std::string out = "{\"file\":";
  AppendJsonString(name, out);
  out.append(",\"lines_in\":").append(std::to_string(report.lines_in));
  out.append(",\"lines_out\":").append(std::to_string(report.lines_out));
  out.append(",\"removed\":{");
  for (std::size_t k = 0; k < kCodeKinds; ++k) {
    if (k != 0) out.push_back(',');
    out.append("\"").append(kKindNames[k]).append("\":").append(std::to_string(report.removed[k]));
  }
  out.append("},\"left\":{\"all_codes\":");
  AppendCounts(report.left_known, out);
  out.append(",\"unknown\":");
  AppendCounts(report.left_unknown, out);
  out.append("},\"ctrl_z_with_bytes_after\":").append(report.ctrl_z ? "true" : "false");
  out.append(",\"sauce\":").append(report.sauce ? "true" : "false").append("}");
  return out;
}

}  // namespace codewash
