#include "window/text_windows.h"

namespace codewash {

// Placeholders until the window kit lands.
TextWindows::Window* TextWindows::Current() { return nullptr; }
TextWindows::Window* TextWindows::Find(int) { return nullptr; }
void InitMenuBar(TextWindows&) {}
void InitTextWindows(TextWindows&) {}
void OpenTextWindow(TextWindows&, const TextWindowSpec&) {}
void CloseTextWindow(TextWindows&, int) {}
void SetTextWindowColor(TextWindows&, int, int) {}
void SetTextWindowCursor(TextWindows&, int, int) {}
void PrintInTextWindow(TextWindows&, int, std::string_view) {}
void DrawTextWindowLine(TextWindows&, int) {}

}  // namespace codewash
