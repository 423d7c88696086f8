#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "codes/colour_reading.h"
#include "strings/output_format.h"

namespace codewash {

/// Writes plain lines with their colours in one of the coloured formats. The text of every
/// format is the same: the plain line with CP437 as Unicode (TAB kept, every other control
/// byte as its PC glyph) and an LF at its end; ANSI adds SGR escapes, HTML tags and the
/// entities of & < > ". A board's dialect writes the CP437 bytes with CR LF and its codes
/// where the colour changes, carried from line to line as the board carries it.
struct FormatWriter {
  /// Takes what has been written so far part way through a line, and empties `text`.
  using Spill = std::function<void(std::string& text)>;
  /// Past this many bytes, a line with a spill hands its text on, so that a line of any
  /// length is written through a fixed buffer.
  static constexpr std::size_t kSpillAt = std::size_t{1} << 20;

  OutputFormat format = OutputFormat::kUtf8;
  bool ice = false;  // the high background bit is a bright background, not blink

  /// A dialect writes the board's own code for a kept macro its table maps.
  bool map_macros = false;

  /// What a dialect wrote: the attribute the board shows text in now, the macros it mapped
  /// and the look-alikes.
  Attribute shown = kPlainAttribute;
  std::size_t macros_mapped = 0;
  std::size_t look_alikes_escaped = 0;
  std::size_t look_alikes_broken = 0;
  bool line_open = false;  // a dialect's last line still wants its line end

  /// What goes before the first line: an HTML document's head with `title` (the input's
  /// name), or the <pre> of a fragment; nothing for the other formats.
  void AppendStart(std::string_view title, std::string& out) const;
  /// One line in the colours `runs` give it. With `spill`, `out`
  /// is handed on whenever it holds kSpillAt bytes; its room is taken first, so nothing is
  /// allocated once the line's first bytes went on.
  void AppendLine(std::string_view line, const AttributeRuns& runs, std::string& out,
                  const Spill* spill = nullptr);
  /// What goes after the last line; `last` is the attribute the file leaves in force, which
  /// a dialect sets for what the board shows next.
  void AppendEnd(std::string& out, Attribute last = kPlainAttribute);
  /// Ends the last line written, when a failure ends the output before AppendEnd: a
  /// dialect's line end waits for what comes after the line.
  void EndLastLine(std::string& out);

 private:
  void AppendDialectLine(std::string_view line, const AttributeRuns& runs, std::string& out,
                         const Spill* spill);
};

/// Appends `bytes` as UTF-8, each byte the character the PC shows for it; TAB stays TAB.
void AppendCp437AsUtf8(std::string_view bytes, std::string& out);

}  // namespace codewash
