#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace codewash {

/// How the plain text is written out.
enum class OutputFormat : std::uint8_t {
  kText,          // CP437 with CR LF, as the DOS tool wrote it
  kUtf8,          // the same text as Unicode with LF line ends
  kAnsi,          // kUtf8 with SGR escapes for the board's colours
  kHtml,          // one HTML document
  kHtmlFragment,  // only its <pre>, for a page to embed
  kPipe,          // CP437 with CR LF and the pipe colour codes of Renegade-style boards
  kCtrlA,         // the same with Synchronet's Ctrl-A codes
  kPcboard,       // the same with the fewest PCBoard @X codes
  kPng,           // a picture of the caller's screen
};

/// What becomes of the macros, the codes a board fills with a value.
enum class MacroMode : std::uint8_t {
  kSample,  // filled with the sample, clock and environment values
  kKeep,    // left as written, for a board that fills them itself
  kMap,     // the target board's own code where its published table has one, else kept
};

/// The mode an option value names ("sample", "keep", "map").
std::optional<MacroMode> ReadMacroMode(std::string_view name);

/// A format in another board's own codes: CP437 bytes, CR LF, the colour carried over lines.
constexpr bool IsDialect(OutputFormat format) {
  return format == OutputFormat::kPipe || format == OutputFormat::kCtrlA ||
         format == OutputFormat::kPcboard;
}
/// The formats whose bytes are UTF-8: a console shows them as Unicode.
constexpr bool WritesUtf8(OutputFormat format) {
  return format != OutputFormat::kText && format != OutputFormat::kPng && !IsDialect(format);
}

/// The format an option value names ("text", "utf8", "ansi", "html", "html-fragment", "pipe",
/// "ctrl-a", "pcboard", "png").
std::optional<OutputFormat> ReadOutputFormat(std::string_view name);
/// What a batch adds to an output's name in `format`: ".html", ".ans", ".txt",
/// ".pip", ".msg", ".pcb", ".png", or nothing.
std::string_view OutputExtension(OutputFormat format);

}  // namespace codewash
