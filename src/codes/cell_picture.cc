/*
 * Collects rows of character cells and draws them with a bitmap font into a PNG of sixteen palette
 * colours. Cells lie in one flat array beside a list of row starts, so a row ends where the next
 * one begins, and the last one at the end of the cells. AppendPng settles the size, then DrawRows
 * writes one palette index a byte, into the whole image or, for a long picture, into one band at a
 * time.
 */
#include "codes/cell_picture.h"

#include <algorithm>

#include "strings/png_image.h"

namespace codewash {
namespace {

// The PC's sixteen colours as the VGA palette draws them.
constexpr std::uint32_t kPalette[16] = {0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa,
                                        0xaa5500, 0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55, 0x55ffff,
                                        0xff5555, 0xff55ff, 0xffff55, 0xffffff};

}  // namespace

void CellPicture::AddRow(std::string_view bytes, const Attribute* attributes) {
  row_starts_.push_back(cells_.size());
  const std::size_t start = cells_.size();
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const std::uint16_t attribute = static_cast<std::uint16_t>(attributes[k] << 8);
    if (bytes[k] == '\t') {
      // The blank is added before the column is tested, so a TAB takes at least one cell: from
      // column 3 it adds 5 cells, and from column 8 it adds 8 and ends at 16.
      do cells_.push_back(attribute | ' ');
      while ((cells_.size() - start) % 8 != 0);
    } else {
      cells_.push_back(attribute | static_cast<unsigned char>(bytes[k]));
    }
  }
}

void CellPicture::AddRows(const CellPicture& other, std::size_t first, std::size_t end) {
  if (first >= end) return;
  const std::size_t from = other.row_starts_[first];
  const std::size_t to =
      end < other.row_starts_.size() ? other.row_starts_[end] : other.cells_.size();
  // The difference may wrap below zero, and adding a start wraps it back: with 10 cells here and
  // `from` 30, the first new row still starts at 10.
  const std::size_t shift = cells_.size() - from;
  for (std::size_t row = first; row < end; ++row)
    row_starts_.push_back(other.row_starts_[row] + shift);
  cells_.insert(cells_.end(), other.cells_.begin() + static_cast<std::ptrdiff_t>(from),
                other.cells_.begin() + static_cast<std::ptrdiff_t>(to));
}

void CellPicture::DrawRows(const PsfFont& font, std::size_t width, bool nine_dot, bool ice,
                           std::size_t first, std::size_t count, char* pixels) const {
  const std::size_t cell_width = nine_dot ? 9 : 8;
  const std::size_t pixel_width = width * cell_width;
  const std::size_t last = std::min(first + count, row_starts_.size());
  for (std::size_t row = first; row < last; ++row) {
    const std::size_t start = row_starts_[row];
    const std::size_t end = row + 1 < row_starts_.size() ? row_starts_[row + 1] : cells_.size();
    // A row longer than the picture is cut at `width`; a shorter one leaves the rest of its pixels
    // as the buffer had them.
    const std::size_t cells = std::min(end - start, width);
    for (std::size_t x = 0; x < cells; ++x) {
      const std::uint16_t cell = cells_[start + x];
      const unsigned char c = static_cast<unsigned char>(cell & 0xFF);
      const int attribute = cell >> 8;
      const char fg = static_cast<char>(attribute & 15);
      // Attribute 0x9F gives foreground 15 on background 9 with `ice`, and on background 1
      // without.
      const char bg = static_cast<char>(ice ? attribute >> 4 : (attribute >> 4) & 7);
      // The VGA drew the line-drawing glyphs' eighth column again in the ninth.
      const bool repeat = c >= 0xC0 && c <= 0xDF;
      for (int y = 0; y < font.height; ++y) {
        const std::uint8_t bits = font.Row(c, y);
        char* pixel = pixels +
                      ((row - first) * font.height + static_cast<std::size_t>(y)) * pixel_width +
                      x * cell_width;
        for (int k = 0; k < 8; ++k) pixel[k] = (bits & (0x80 >> k)) ? fg : bg;
        if (nine_dot) pixel[8] = repeat && (bits & 1) ? fg : bg;
      }
    }
  }
}

bool CellPicture::AppendPng(const PsfFont& font, int columns, bool nine_dot, bool ice,
                            std::string& out) const {
  const std::size_t rows = std::max<std::size_t>(row_starts_.size(), 1);
  std::size_t width = static_cast<std::size_t>(columns);
  if (columns <= 0) {
    width = 1;
    for (std::size_t row = 0; row < row_starts_.size(); ++row) {
      const std::size_t end = row + 1 < row_starts_.size() ? row_starts_[row + 1] : cells_.size();
      width = std::max(width, end - row_starts_[row]);
    }
  }
  const int cell_width = nine_dot ? 9 : 8;
  // PNG counts pixels in 31 bits; a picture past that could not be held either.
  constexpr std::size_t kMostPixels = 0x7fffffff;
  // Dividing keeps the test itself from overflowing and makes the int sizes below fit: nine dots a
  // cell allow 238609294 columns. A font height of 0 counts as 1, so as not to divide by zero.
  if (rows > kMostPixels / std::max(font.height, 1) || width > kMostPixels / cell_width) {
    return false;
  }
  if (rows > kBandRows && font.height > 0) {
    // Drawn whole, a long picture would take a byte a pixel: each band is drawn and
    // compressed on its own, on all cores.
    BandedImage image;
    image.width = static_cast<int>(width) * cell_width;
    image.height = static_cast<int>(rows) * font.height;
    // A whole number of cell rows, since `draw` turns pixel rows back into cell rows by division:
    // with a font 16 high, pixel row 1024 is cell row 64.
    image.band_height = static_cast<int>(kBandRows) * font.height;
    std::copy(std::begin(kPalette), std::end(kPalette), image.palette.begin());
    image.draw = [&](int first_row, int count, char* pixels) {
      DrawRows(font, width, nine_dot, ice, static_cast<std::size_t>(first_row / font.height),
               static_cast<std::size_t>(count / font.height), pixels);
    };
    const Jobs one_by_one = [](std::size_t count, const std::function<void(std::size_t)>& job) {
      for (std::size_t k = 0; k < count; ++k) job(k);
    };
    return codewash::AppendPng(image, jobs ? jobs : one_by_one, out);
  }
  IndexedImage image;
  image.width = static_cast<int>(width) * cell_width;
  image.height = static_cast<int>(rows) * font.height;
  std::copy(std::begin(kPalette), std::end(kPalette), image.palette.begin());
  // Index 0 is black, which is what cells past a row's end and a picture without rows show. The
  // cast comes first because the product of two ints could overflow.
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, '\0');
  DrawRows(font, width, nine_dot, ice, 0, rows, image.pixels.data());
  return codewash::AppendPng(image, out);
}

}  // namespace codewash
