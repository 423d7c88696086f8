#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "codes/code_table.h"
#include "strings/output_format.h"
#include "strings/sauce.h"

namespace codewash {

/// What one input held: its lines, the codes the plain pass took out, by kind, and the
/// @-tokens still in the text that look like codes.
struct CodeReport {
  std::uint64_t lines_in = 0, lines_out = 0;
  std::array<std::uint64_t, kCodeKinds> removed{};
  std::map<std::string, std::uint64_t> left_known;    // what --all-codes would take
  std::map<std::string, std::uint64_t> left_unknown;  // what no table knows
  bool ctrl_z = false;         // the input stopped at a Ctrl-Z with bytes after it
  bool sauce = false;          // and those end in a SAUCE record
  SauceReading sauce_reading;  // what of the record was taken and what was not
  /// What became of the macros: with keep or map, the ones left as written, and with map,
  /// those of them the dialect has no code for.
  MacroMode macros = MacroMode::kSample;
  OutputFormat format = OutputFormat::kText;
  std::map<std::string, std::uint64_t> kept, not_mapped;
  /// What a dialect did with text its board would read as a code.
  std::uint64_t look_alikes_escaped = 0, look_alikes_broken = 0;
  /// Counts one line: `source` as read, `plain` what the plain pass made of it, `kept` false
  /// when the line was dropped. `all_codes` when the --all-codes pass ran.
  void CountLine(std::string_view source, std::string_view plain, bool kept, bool all_codes);
  /// Notes whether bytes came after the Ctrl-Z that ended the input, and what the record at
  /// the input's end holds.
  void SawEnd(bool bytes_after_ctrl_z, SauceReading reading);
};

/// The report as one line of JSON (without its line end) for the input named `name`.
std::string ReportJson(std::string_view name, const CodeReport& report);

}  // namespace codewash
