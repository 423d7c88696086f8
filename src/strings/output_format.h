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
  kPng,           // a picture of the caller's screen
};

/// The format an option value names ("text", "utf8", "ansi", "html", "html-fragment", "png").
std::optional<OutputFormat> ReadOutputFormat(std::string_view name);
/// What a batch adds to an output's name in `format`: ".html", ".ans", ".txt", ".png", or
/// nothing.
std::string_view OutputExtension(OutputFormat format);

}  // namespace codewash
