// Prompted keyboard entry with the line editor, and the key wait.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

class Console;

// Shows the prompt at the cursor, edits one line and parses it; a line that
// does not parse is refused on screen and asked for again.
std::int16_t readInteger(Console& console, std::string_view prompt);
std::string readText(Console& console, std::string_view prompt);

// The prompt and one edited line as typed, without parsing; the cursor ends
// one line end below the row it was on when Enter was pressed.
std::string readLine(Console& console, std::string_view prompt);

// Waits for the next new key press; the key stays queued for the next entry.
void waitForKey(Console& console);

// Only the letters a-z / A-Z change.
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);

}  // namespace console
