#pragma once

#include <array>
#include <string>

#include "platform/frame.h"
#include "platform/screen.h"

namespace codewash {

/// What the terminal can do and how big it is.
struct TerminalCaps {
  bool utf8 = true;  ///< false: plain ASCII stand-ins for the PC's glyphs
  int rows = Screen::kRows;
  int columns = Screen::kColumns;
  bool colour = true;  ///< false: no colours, only normal and reverse (NO_COLOR)
};

/// What the terminal is known to show; "unknown" fields force the sequence next time.
struct TerminalView {
  bool known = false;  ///< false: the next frame clears the terminal and draws every cell
  Frame shown;
  int fg = -1, bg = -1;     ///< PC colours in force, -1 unknown
  int row = 0, column = 0;  ///< the terminal's cursor, 0 unknown
  int cursor_visible = -1;  ///< 0 or 1, -1 unknown
};

/// Appends to `out` the bytes that turn the terminal from `view` into `next`, clipped to
/// the terminal's size, and updates `view`. Only changed cells are sent, colours and cursor
/// moves only when they differ, and every cell goes out as its PC glyph. Without colour a
/// cell on a background other than black shows reversed, so bars and labels still stand out.
void AppendFrameUpdate(const Frame& next, const TerminalCaps& caps, TerminalView& view,
                       std::string& out);

/// The bytes that give the terminal back after `view`: colours reset, cursor shown, and the
/// cursor on the screen's cursor row (the next row when that row has text left of it), so
/// a shell prompt lands where DOS would put it and the last screen stays. Empty when
/// nothing was ever drawn.
std::string RestoreText(const TerminalView& view, const TerminalCaps& caps);

/// The SGR parameter for a PC foreground (0-15): 30-37, bright forms 90-97.
int ForegroundSgr(int pc_colour);
/// The SGR parameter for a PC background (0-7): 40-47.
int BackgroundSgr(int pc_colour);

}  // namespace codewash
