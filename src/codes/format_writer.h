#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "codes/cell_picture.h"
#include "codes/colour_reading.h"
#include "strings/output_format.h"

namespace codewash {

/// Writes plain lines with their colours in one of the coloured formats. The text of every
/// format is the same: the plain line with CP437 as Unicode (TAB kept, every other control
/// byte as its PC glyph) and an LF at its end; ANSI adds SGR escapes, HTML tags and the
/// entities of & < > ". A board's dialect writes the CP437 bytes with CR LF and its codes
/// where the colour changes, carried from line to line as the board carries it. With
/// `columns`, each row of a wrapped line is written as a line of its own.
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
  /// A line longer than this many cells goes on in the next row, as on the caller's screen;
  /// 0 never wraps. The text format never wraps.
  int columns = 0;
  /// png: the rows go into `picture`, drawn at the end in `font`, 9 pixels a cell with
  /// `nine_dot`.
  CellPicture* picture = nullptr;
  const PsfFont* font = nullptr;
  bool nine_dot = false;

  /// What a dialect wrote: the attribute the board shows text in now, the macros it mapped
  /// and the look-alikes.
  Attribute shown = kPlainAttribute;
  std::size_t macros_mapped = 0;
  std::size_t look_alikes_escaped = 0;
  std::size_t look_alikes_broken = 0;
  bool line_open = false;  // a dialect's last line still wants its line end

  /// What goes before the first line: an HTML document's head with `title` (the input's
  /// name) and, when not empty, `author`, or the <pre> of a fragment; nothing for the other
  /// formats.
  void AppendStart(std::string_view title, std::string& out, std::string_view author = {}) const;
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
  // One row of the line: its bytes from `from` to `to`, in the colours of `runs` from the
  // one at `run` on, which moves on to the row's first.
  void AppendRow(std::string_view line, std::size_t from, std::size_t to,
                 const AttributeRuns& runs, std::size_t& run, std::string& out,
                 const Spill* spill) const;
  // AppendRow for a row whose text and runs, runs[run] to runs[last - 1], fit in room taken
  // at once. With `tab_ends`, false with nothing written when the row holds a tab.
  bool AppendRowAtOnce(std::string_view line, std::size_t from, std::size_t to,
                       const AttributeRuns& runs, std::size_t run, std::size_t last, bool tab_ends,
                       std::string& out) const;
  template <bool kTabEnds>
  bool AppendRowAtOnce(std::string_view line, std::size_t from, std::size_t to,
                       const AttributeRuns& runs, std::size_t run, std::size_t last,
                       std::string& out) const;
  // The same in a board's dialect, whose colour goes on from row to row and line to line;
  // `run` moves on to the first run of the next row.
  void AppendDialectRow(std::string_view line, std::size_t from, std::size_t to,
                        const AttributeRuns& runs, std::size_t& run, std::string& out,
                        const Spill* spill);
};

/// Where the row that starts at `from` in `line` ends on a screen `columns` cells wide: every
/// byte is a cell, a TAB takes the cells to the next stop of 8 (at most to the row's end). A
/// row of exactly `columns` cells ends the line when nothing follows.
std::size_t RowEnd(std::string_view line, std::size_t from, int columns);

/// Appends `bytes` as UTF-8, each byte the character the PC shows for it; TAB stays TAB.
void AppendCp437AsUtf8(std::string_view bytes, std::string& out);

}  // namespace codewash
