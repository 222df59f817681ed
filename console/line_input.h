// Prompted keyboard entry with the line editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/bell.h"
#include "console/key_queue.h"
#include "console/key_wait.h"
#include "console/text_screen.h"

namespace console {

class LineInput {
 public:
  LineInput(TextScreen& screen, KeyQueue& keys, KeyWait& keyWait, Bell& bell)
      : screen_(screen), keys_(keys), keyWait_(keyWait), bell_(bell) {}

  // Shows the prompt at the cursor, edits one line and parses it; a line that
  // does not parse is refused on screen and asked for again.
  std::int16_t readInteger(std::string_view prompt);
  std::string readText(std::string_view prompt);

  // The prompt and one edited line as typed, without parsing; the cursor ends
  // one line end below the row it was on when Enter was pressed.
  std::string readLine(std::string_view prompt);

 private:
  TextScreen& screen_;
  KeyQueue& keys_;
  KeyWait& keyWait_;
  Bell& bell_;
};

// Only the letters a-z / A-Z change.
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);

}  // namespace console
