#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codes/colour_reading.h"
#include "strings/png_image.h"
#include "strings/psf_font.h"

namespace codewash {

/// The caller's screen as a picture: rows of cells, each a CP437 byte in its attribute, drawn
/// with a bitmap font into an image of the 16 PC colours.
class CellPicture {
 public:
  /// Adds a row: `bytes` in the attributes `attributes` gives each of them. A TAB is blank
  /// cells up to its next stop of 8.
  void AddRow(std::string_view bytes, const Attribute* attributes);
  /// Adds the rows of `other` from `first` up to `end`.
  void AddRows(const CellPicture& other, std::size_t first, std::size_t end);
  std::size_t rows() const { return row_starts_.size(); }
  void Clear() {
    cells_.clear();
    row_starts_.clear();
  }

  /// The picture as a PNG: `columns` cells a row (0: as many as the widest row), 8 or 9
  /// pixels a cell (the ninth repeats the eighth for 0xC0-0xDF, as the VGA did); the high
  /// background bit bright with `ice`, else blink, drawn as its visible phase. A picture of
  /// more than kBandRows rows is drawn and compressed in bands of them, by `jobs`.
  bool AppendPng(const PsfFont& font, int columns, bool nine_dot, bool ice, std::string& out) const;

  static constexpr std::size_t kBandRows = 64;
  /// Runs the bands' work; without, one after the other.
  Jobs jobs;

 private:
  // Draws the rows of cells from `first` on, `count` of them, into `pixels`, rows of `width`
  // cells from the picture's pixel row first * font.height on.
  void DrawRows(const PsfFont& font, std::size_t width, bool nine_dot, bool ice, std::size_t first,
                std::size_t count, char* pixels) const;

  std::vector<std::uint16_t> cells_;  // the byte in the low 8 bits, its attribute above
  std::vector<std::size_t> row_starts_;
};

}  // namespace codewash
