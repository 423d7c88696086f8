/*
 * Draws the parts of a text window straight into screen cells: frame, title and shadow, plus the
 * copying of its box out and back. The box is the interior with a one-cell ring around it, and the
 * shadow lies wholly outside it, so the two are saved and restored separately. Both rely on the
 * window's corners staying unchanged between saving and restoring, since cells are matched by
 * visiting order alone.
 */
#include "window/window_frame.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace codewash {

namespace {

using Window = TextWindows::Window;

// Shadow cells in one fixed order, so the cells kept under them line up on removal.
template <typename Visit>
void ForEachShadowCell(const Window& window, Visit visit) {
  // For corners (12, 25) and (15, 55) the box ends at row 16, column 56. The side strip is rows 12
  // to 16 in columns 57 and 58, and the bottom strip is row 17, columns 26 to 58: 43 cells, none
  // visited twice.
  const TextWindowParams& params = window.params;
  for (int row = params.top; row <= params.bottom + 1; ++row) {
    for (int column = params.right + 2; column <= params.right + 3; ++column) {
      if (Screen::OnScreen(row, column)) visit(row, column);
    }
  }
  for (int column = params.left + 1; column <= params.right + 3; ++column) {
    if (Screen::OnScreen(params.bottom + 2, column)) visit(params.bottom + 2, column);
  }
}

}  // namespace

FrameGlyphs FrameGlyphsFor(int border) {
  switch (border) {
    case 1:
      return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4};
    case 2:
      return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCC, 0xB9};
    default:
      return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  }
}

Cell MakeCell(unsigned char ch, int fg, int bg) {
  return Cell{ch, static_cast<std::uint8_t>(fg & 15), static_cast<std::uint8_t>(bg & 7)};
}

void PutWindowCell(Screen& screen, const Window& window, long long row, long long column,
                   Cell cell) {
  // Tested in long long before the casts below, so a huge position cannot wrap round into the box.
  if (row < 0 || row > window.height + 1 || column < 0 || column > window.width + 1) return;
  screen.At(window.params.top - 1 + static_cast<int>(row),
            window.params.left - 1 + static_cast<int>(column)) = cell;
}

std::vector<Cell> ReadBox(const Screen& screen, const Window& window) {
  std::vector<Cell> cells;
  cells.reserve(static_cast<std::size_t>((window.height + 2) * (window.width + 2)));
  for (int row = window.params.top - 1; row <= window.params.bottom + 1; ++row) {
    for (int column = window.params.left - 1; column <= window.params.right + 1; ++column) {
      cells.push_back(screen.At(row, column));
    }
  }
  return cells;
}

void WriteBox(Screen& screen, const Window& window, const std::vector<Cell>& cells) {
  std::size_t next = 0;
  for (int row = window.params.top - 1; row <= window.params.bottom + 1; ++row) {
    for (int column = window.params.left - 1; column <= window.params.right + 1; ++column) {
      // `cells` must come from a box of the same size, as its length is not checked here.
      screen.At(row, column) = cells[next++];
    }
  }
}

void DrawWindowBorder(Screen& screen, const Window& window) {
  const FrameGlyphs glyphs = FrameGlyphsFor(window.params.border);
  const int fg = window.params.window_fg, bg = window.params.window_bg;
  const int last_row = window.height + 1, last_column = window.width + 1;
  for (int row = 0; row <= last_row; ++row) {
    for (int column = 0; column <= last_column; ++column) {
      const bool edge_row = row == 0 || row == last_row;
      const bool edge_column = column == 0 || column == last_column;
      std::uint8_t ch = ' ';
      if (edge_row && edge_column) {
        ch = row == 0 ? (column == 0 ? glyphs.top_left : glyphs.top_right)
                      : (column == 0 ? glyphs.bottom_left : glyphs.bottom_right);
      } else if (edge_row) {
        ch = glyphs.horizontal;
      } else if (edge_column) {
        ch = glyphs.vertical;
      }
      PutWindowCell(screen, window, row, column, MakeCell(ch, fg, bg));
    }
  }
}

void DrawTitle(Screen& screen, const Window& window) {
  const std::string& title = window.title;
  if (title.find_first_not_of(' ') == std::string::npos) return;
  const int length = static_cast<int>(title.size());
  std::string shown = " " + title + " ";
  // A width of 31 and a 15-character title give column 8, leaving 7 interior cells free on either
  // side of the padded title.
  int column = (window.width - length) / 2;  // width > length + 2 here, so this is floor
  // A title that fills the width starts at column 1 and is cut there: at width 10, a 15-character
  // title keeps 10 of its 17 padded characters. Uncut, it would overwrite the top right corner.
  if (length + 2 >= window.width) {
    column = 1;
    shown.resize(static_cast<std::size_t>(window.width));
  }
  for (unsigned char ch : shown) {
    PutWindowCell(screen, window, 0, column++,
                  MakeCell(ch, window.params.title_color, window.params.window_bg));
  }
}

void CastShadow(Screen& screen, Window& window) {
  if (!window.under_shadow.empty()) return;
  ForEachShadowCell(window, [&](int row, int column) {
    Cell& cell = screen.At(row, column);
    // The copy is taken before the colours change, as `cell` refers to the screen itself.
    window.under_shadow.push_back(cell);
    cell.fg = 8;
    cell.bg = 0;
  });
}

void RemoveShadow(Screen& screen, Window& window) {
  if (window.under_shadow.empty()) return;
  std::size_t next = 0;
  ForEachShadowCell(
      window, [&](int row, int column) { screen.At(row, column) = window.under_shadow[next++]; });
  // An empty list is what marks the shadow as absent, so the next CastShadow works again.
  window.under_shadow.clear();
}

}  // namespace codewash
