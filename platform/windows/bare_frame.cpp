// The benchmark's bare Windows program: writes one frame's first text into
// its console with WriteConsoleOutputW, as the game's first frame does, then
// waits for ever. Its start under wine is the floor for the game's first frame.
#include <windows.h>

int main() {
  const wchar_t text[] = L"Vornakester!";
  CHAR_INFO cells[sizeof text / sizeof text[0] - 1];
  for (int i = 0; i < static_cast<int>(sizeof cells / sizeof cells[0]); ++i) {
    cells[i].Char.UnicodeChar = text[i];
    cells[i].Attributes = 7;
  }
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  SHORT width = static_cast<SHORT>(sizeof cells / sizeof cells[0]);
  SMALL_RECT area{0, 0, static_cast<SHORT>(width - 1), 0};
  WriteConsoleOutputW(out, cells, {width, 1}, {0, 0}, &area);
  Sleep(INFINITE);
  return 0;
}
