// What the terminal's terminfo entry says about its keyboard: the strings
// its keys send, and how to switch its keypad-transmit mode on and off.
// Pure: built from the entry as readTerminfo found it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo.h"

namespace platform::terminal {

struct KeyCapability {
  std::string_view name;
  Key key;
};

// The key capabilities read, and the game's key for each (Other for the
// keys the game does not use, so that none of them reads as characters).
const std::vector<KeyCapability>& keyCapabilities();

// The entry's key strings for the decoder. Only strings that start with
// Esc are taken: single bytes are the control keys the decoder knows.
std::vector<KeyString> terminalKeyStrings(const TerminfoEntry& entry);

struct KeypadMode {
  std::string on;  // application keypad and cursor keys: the forms terminfo lists
  std::string off;
};

// smkx and rmkx from the entry; the xterm forms where there is no entry.
// A terminal whose entry has no such strings has no such mode: nothing is sent.
KeypadMode keypadMode(const std::optional<TerminfoEntry>& entry);

}  // namespace platform::terminal
