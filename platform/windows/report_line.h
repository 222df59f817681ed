// The run-time error report's lines for a standard output that is not the
// console (a file, a pipe), as the console and the window both write them.
#pragma once

#include <string_view>

namespace platform::windows {

void reportToRedirectedOutput(std::string_view line);

}  // namespace platform::windows
