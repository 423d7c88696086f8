// Draws the program's screen as an SVG picture: runs the real binary on a display file in a
// pseudo-terminal, reads the cells back through the terminal emulator the end-to-end tests
// use, and writes them in the PC's 16 colours with a monospace font.
// Usage: codewash_screen_svg CODEWASH EXAMPLE OUTPUT.svg

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "e2e/pty_terminal.h"
#include "support/scratch_dir.h"

namespace codewash {
namespace {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
// DejaVu Sans Mono advances 1233/2048 em a glyph: at this size that is one cell, 10 px, so the
// text lines up with its cells in any renderer, librsvg included (which ignores textLength).
constexpr const char* kFontSize = "16.61";

// The PC text palette, in the PC's own order.
constexpr std::array<const char*, 16> kPcPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The terminal numbers colours in ANSI order (1 red, 4 blue); the PC the other way round.
int PcColour(int ansi, int fallback) {
  if (ansi < 0 || ansi > 15) return fallback;
  return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
}

struct Pen {
  int fg, bg;
};

Pen PenOf(const PtyTerminal::Cell& cell) {
  Pen pen{PcColour(cell.fg, 7), PcColour(cell.bg, 0)};
  if (cell.bold && pen.fg < 8) pen.fg += 8;
  if (cell.reverse) pen = {pen.bg, pen.fg};
  return pen;
}

void AppendXml(std::string& out, char32_t c) {
  switch (c) {
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    case U'&':
      out += "&amp;";
      break;
    default:
      AppendUtf8(out, c);
  }
}

std::string Svg(const PtyTerminal& terminal) {
  const int width = terminal.columns() * kCellWidth;
  const int height = terminal.rows() * kCellHeight;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"" << kPcPalette[0] << "\"/>\n"
      << "<g font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"" << kFontSize
      << "\" xml:space=\"preserve\">\n";
  for (int row = 1; row <= terminal.rows(); ++row) {
    const int top = (row - 1) * kCellHeight;
    // Runs of one colour: one rectangle for each background, one text for each foreground.
    for (int column = 1; column <= terminal.columns();) {
      const int bg = PenOf(terminal.CellAt(row, column)).bg;
      int end = column;
      while (end <= terminal.columns() && PenOf(terminal.CellAt(row, end)).bg == bg) ++end;
      if (bg != 0) {
        svg << "<rect x=\"" << (column - 1) * kCellWidth << "\" y=\"" << top << "\" width=\""
            << (end - column) * kCellWidth << "\" height=\"" << kCellHeight << "\" fill=\""
            << kPcPalette[bg] << "\"/>\n";
      }
      column = end;
    }
    for (int column = 1; column <= terminal.columns();) {
      const int fg = PenOf(terminal.CellAt(row, column)).fg;
      int end = column;
      std::string text;
      bool blank = true;
      while (end <= terminal.columns() && PenOf(terminal.CellAt(row, end)).fg == fg) {
        const char32_t ch = terminal.CellAt(row, end).ch;
        blank = blank && ch == U' ';
        AppendXml(text, ch);
        ++end;
      }
      if (!blank) {
        svg << "<text x=\"" << (column - 1) * kCellWidth << "\" y=\"" << top + kCellHeight - 5
            << "\" fill=\"" << kPcPalette[fg] << "\">" << text << "</text>\n";
      }
      column = end;
    }
  }
  svg << "</g>\n</svg>\n";
  return svg.str();
}

int Main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: codewash_screen_svg CODEWASH EXAMPLE OUTPUT.svg\n";
    return 2;
  }
  std::ifstream example(argv[2], std::ios::binary);
  std::stringstream content;
  content << example.rdbuf();
  if (!example) {
    std::cerr << "codewash_screen_svg: cannot read " << argv[2] << "\n";
    return 1;
  }
  // Under its own name, so that the frame shows the name a real run shows.
  const std::filesystem::path name = std::filesystem::path(argv[2]).filename();
  ScratchDir dir;
  dir.Write(name.string(), content.str());

  PtyTerminal terminal;
  std::vector<std::string> env = PtyTerminal::Utf8Environment();
  env.push_back("TZ=UTC");
  // The run starts in the scratch folder: a relative program name would be lost there.
  terminal.Run({std::filesystem::absolute(argv[1]).string(), name.string()}, env, dir.path());
  // The moment worth showing: every line has scrolled through and "Done!" stands over them.
  if (!terminal.WaitForText("Done!", std::chrono::seconds(30))) {
    std::cerr << "codewash_screen_svg: the run never showed \"Done!\"\n" << terminal.ScreenText();
    return 1;
  }
  const std::string svg = Svg(terminal);
  const auto exit = terminal.WaitExit(std::chrono::seconds(30));
  if (!exit || exit->code != 0) {
    std::cerr << "codewash_screen_svg: the run did not end with exit code 0\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << svg;
  return out ? 0 : 1;
}

}  // namespace
}  // namespace codewash

int main(int argc, char** argv) { return codewash::Main(argc, argv); }
