/*
 * Writes a line, ended with CR LF, to standard output's handle when that is redirected.
 */
#include "platform/windows/report_line.h"

#include <windows.h>

#include <string>

namespace platform::windows {

void reportToRedirectedOutput(std::string_view line) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // A console is a character device, and so is NUL.
  if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) == FILE_TYPE_CHAR) return;
  std::string text(line);
  text += "\r\n";
  DWORD wrote = 0;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
}

}  // namespace platform::windows
