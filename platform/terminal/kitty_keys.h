// The kitty keyboard protocol (kitty, foot, WezTerm, ghostty): the sequences
// that ask for it and switch it on and off, and the decoder of its key
// events into the game's keys. Pure.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::terminal {

// Flags pushed: disambiguate (1), report event types (2), report all keys
// as escape codes (8), and report the text a key types (16), without which
// a shifted key would not say which character it gives.
inline constexpr int kKittyFlags = 1 | 2 | 8 | 16;
inline constexpr std::string_view kKittyPush = "\x1b[>27u";
inline constexpr std::string_view kKittyPop = "\x1b[<u";
// The protocol's query, answered `CSI ? flags u` by a terminal that speaks
// it. It is to be followed by a device-attributes request, which every
// terminal answers: a terminal that does not know the protocol gives only
// that answer, so nobody waits for a reply that never comes.
inline constexpr std::string_view kKittyQuery = "\x1b[?u";

struct KittyEvent {
  std::vector<Key> keys;
  bool suspend = false;          // Ctrl+Z
  bool modifierPressed = false;  // Shift, Ctrl, Alt, Super, Caps Lock or Num Lock alone
};

// One complete escape sequence (ESC [ ... final): its event where it is one
// of the protocol's own forms (final u, or fields with colons); none for the
// forms the legacy decoding reads the same way. Releases give an empty event.
std::optional<KittyEvent> decodeKittyKey(std::string_view sequence);

}  // namespace platform::terminal
