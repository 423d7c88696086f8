#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"
#include "window/text_windows.h"

namespace codewash {

/// The characters of one frame style, code page 437.
struct FrameGlyphs {
  std::uint8_t top_left, top_right, bottom_left, bottom_right;
  std::uint8_t horizontal, vertical, left_tee, right_tee;
};

/// Border 1 is single lines, border 2 double lines, any other border blanks.
FrameGlyphs FrameGlyphsFor(int border);

/// A cell with its colours masked to the palette (foreground 0-15, background 0-7).
Cell MakeCell(unsigned char ch, int fg, int bg);

/// Writes `cell` at (row, column) of the window, where row 0 and height+1 are the frame lines
/// and column 0 and width+1 the frame columns; cells outside the frame box are dropped, so
/// nothing a window prints can outlive its closing.
void PutWindowCell(Screen& screen, const TextWindows::Window& window, long long row,
                   long long column, Cell cell);

/// The cells of the window's box, (top-1, left-1) to (bottom+1, right+1), row by row.
std::vector<Cell> ReadBox(const Screen& screen, const TextWindows::Window& window);
/// Puts cells taken by ReadBox back on the window's box.
void WriteBox(Screen& screen, const TextWindows::Window& window, const std::vector<Cell>& cells);

/// The border on the box's ring and a blank interior, all in the window colours.
void DrawWindowBorder(Screen& screen, const TextWindows::Window& window);
/// The title, if it is not blank, centred on the top frame line as " title ".
void DrawTitle(Screen& screen, const TextWindows::Window& window);

/// Shades the cells right of and below the window (foreground 8 on 0, characters kept),
/// clipped at the screen's edges, keeping what was there. Casting twice shades once.
void CastShadow(Screen& screen, TextWindows::Window& window);
/// Puts back the cells the shadow covered; nothing when no shadow is cast.
void RemoveShadow(Screen& screen, TextWindows::Window& window);

}  // namespace codewash
