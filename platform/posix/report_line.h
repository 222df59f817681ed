// The run-time error report's lines for a standard output that is not the
// terminal (a file, a pipe), as the terminal and the window both write them:
// the screen itself shows the report.
#pragma once

#include <string_view>

namespace platform::posix {

// Writes line and a newline to standard output, unless that is a terminal.
void reportToRedirectedOutput(std::string_view line);

}  // namespace platform::posix
