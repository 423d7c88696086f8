/*
 * Translates option words into output formats and macro modes, and a format into the suffix for a
 * batch output's name. Words must match exactly, case included; an unknown one gives nullopt,
 * which leaves the response to the caller.
 */
#include "strings/output_format.h"

namespace codewash {

std::optional<OutputFormat> ReadOutputFormat(std::string_view name) {
  if (name == "text") return OutputFormat::kText;
  if (name == "utf8") return OutputFormat::kUtf8;
  if (name == "ansi") return OutputFormat::kAnsi;
  if (name == "html") return OutputFormat::kHtml;
  if (name == "html-fragment") return OutputFormat::kHtmlFragment;
  if (name == "pipe") return OutputFormat::kPipe;
  if (name == "ctrl-a") return OutputFormat::kCtrlA;
  if (name == "pcboard") return OutputFormat::kPcboard;
  if (name == "png") return OutputFormat::kPng;
  return std::nullopt;
}

std::optional<MacroMode> ReadMacroMode(std::string_view name) {
  if (name == "sample") return MacroMode::kSample;
  if (name == "keep") return MacroMode::kKeep;
  if (name == "map") return MacroMode::kMap;
  return std::nullopt;
}

std::string_view OutputExtension(OutputFormat format) {
  switch (format) {
    case OutputFormat::kText:
      return "";
    case OutputFormat::kUtf8:
      return ".txt";
    case OutputFormat::kAnsi:
      return ".ans";
    case OutputFormat::kHtml:
    case OutputFormat::kHtmlFragment:
      return ".html";
    case OutputFormat::kPipe:
      return ".pip";
    case OutputFormat::kCtrlA:
      return ".msg";
    case OutputFormat::kPcboard:
      return ".pcb";
    case OutputFormat::kPng:
      return ".png";
  }
  // Every enumerator returns above, so only a value cast from outside the enum gets here. As the
  // switch has no default, a compiler can warn when a new format lacks a case.
  return "";
}

}  // namespace codewash
