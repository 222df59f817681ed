// The game's text is UTF-8; Windows' own calls take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace platform::windows {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's message for an error code, on one line.
std::string errorMessage(unsigned long error);

}  // namespace platform::windows
