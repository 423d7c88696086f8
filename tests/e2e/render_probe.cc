// A small program on the real host that paints a known screen, for the renderer's
// end-to-end test. With a terminal it waits for two keys and exits with the second;
// without one it paints, finishes and exits 0. A signal that asks it to end gives the
// terminal back and exits with 128 plus the signal, as the program does.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/posix/host.h"
#include "platform/screen.h"

namespace codewash {
namespace {

void Put(Screen& screen, int row, int column, std::uint8_t ch, int fg, int bg) {
  screen.At(row, column) = Cell{ch, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
}

void Text(Screen& screen, int row, int column, std::string_view text, int fg, int bg) {
  for (unsigned char ch : text) Put(screen, row, column++, ch, fg, bg);
}

void Box(Screen& screen, int top, int left, int bottom, int right, std::string_view glyphs) {
  // glyphs: top-left, horizontal, top-right, vertical, bottom-left, bottom-right
  const auto g = [&](int i) { return static_cast<std::uint8_t>(glyphs[i]); };
  for (int column = left + 1; column < right; ++column) {
    Put(screen, top, column, g(1), 15, 1);
    Put(screen, bottom, column, g(1), 15, 1);
  }
  for (int row = top + 1; row < bottom; ++row) {
    Put(screen, row, left, g(3), 15, 1);
    Put(screen, row, right, g(3), 15, 1);
  }
  Put(screen, top, left, g(0), 15, 1);
  Put(screen, top, right, g(2), 15, 1);
  Put(screen, bottom, left, g(4), 15, 1);
  Put(screen, bottom, right, g(5), 15, 1);
}

void Paint(Screen& screen) {
  screen.SetColor(7, 0);
  screen.Clear();
  for (int column = 1; column <= Screen::kColumns; ++column) Put(screen, 1, column, ' ', 15, 1);
  Text(screen, 1, 3, "PHASE 1", 15, 1);
  for (int colour = 0; colour < 16; ++colour) Put(screen, 3, 1 + colour, 'A' + colour, colour, 0);
  for (int colour = 0; colour < 8; ++colour) Put(screen, 4, 1 + colour, 'a' + colour, 15, colour);
  Box(screen, 6, 10, 10, 30, "\xDA\xC4\xBF\xB3\xC0\xD9");
  Box(screen, 6, 40, 10, 60, "\xC9\xCD\xBB\xBA\xC8\xBC");
  for (int column = 1; column <= Screen::kColumns; ++column) Put(screen, 12, column, 177, 7, 1);
  Text(screen, 13, 1, "\xB0\xB2\xDB", 7, 0);
  // A display file's escape sequence and control bytes: they must show as PC glyphs.
  Text(screen, 15, 1,
       std::string_view("A\x1b[31mB\x01\x07\x08\x09\x0a\x0d\x00\x7f\x9b"
                        "END",
                        19),
       14, 0);
  Put(screen, 25, 80, 'Z', 10, 0);
  screen.SetCursorVisible(false);
}

// The key's byte, -1 when none came within three minutes (the test gave up long before:
// a loaded machine may take its time between keys), or -2 when a signal came. Only the
// idle wait draws meanwhile: a frame left waiting by Present() must show all the same.
int WaitForKey(Host& host) {
  const std::uint32_t start = host.Ticks();
  while (!host.KeyPressed()) {
    if (host.PendingSignal() != 0) return -2;
    if (host.Ticks() - start > 180 * 18) return -1;
    host.Idle();
  }
  return host.ReadKey();
}

int RunProbe() {
  PosixHost host;
  Screen screen;
  Paint(screen);
  host.StartTone(1000, 2);
  host.Present(screen);
  if (!host.HasTerminal()) {
    host.Finish(screen);
    host.Notice("probe done");
    return 0;
  }
  const int first = WaitForKey(host);
  if (first == -2) {
    host.Finish(screen);
    return 128 + host.PendingSignal();
  }
  Text(screen, 1, 3, "PHASE 2 key=" + std::to_string(first), 15, 1);
  host.Present(screen);
  // Straight after a frame: this one waits, and the idle wait must draw it.
  screen.SetColor(7, 0);
  screen.Locate(20, 1);
  screen.Print("Press q", false);
  screen.SetCursorVisible(true);
  host.Present(screen);
  const int second = WaitForKey(host);
  screen.Locate(22, 1);
  screen.Print("bye", false);
  host.Finish(screen);
  return second < 0 ? 3 : second;
}

}  // namespace
}  // namespace codewash

int main() { return codewash::RunProbe(); }
