// Turns the bytes a terminal sends into the game's keys. Pure: it is fed the
// bytes with the time they arrived and never reads a clock, so telling the
// Esc key from the start of an escape sequence is a matter of the times fed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform::terminal {

// An Esc with no further byte within this time is the Esc key alone.
constexpr Nanos kEscapeTimeout = 25'000'000;

// An answer of the terminal to a question the session asked: never a key.
struct Reply {
  // KittyKeyboard: `CSI ? flags u`, the terminal speaks the kitty keyboard protocol.
  // CursorColour: `OSC 12 ; rgb:RRRR/GGGG/BBBB` ended by BEL or ST;
  // ForegroundColour: the same with OSC 10, the default text colour.
  enum class Kind : std::uint8_t {
    CursorPosition,
    DeviceAttributes,
    KittyKeyboard,
    CursorColour,
    ForegroundColour
  };
  Kind kind = Kind::DeviceAttributes;
  Position position{};   // CursorPosition: where the cursor is, 1-based
  std::string colour{};  // the colours: as the terminal gave it (rgb: or rgba:)
  bool operator==(const Reply&) const = default;
};

// A key string of the terminal's own (from its terminfo entry), tried
// before the built-in forms.
struct KeyString {
  std::string bytes;
  Key key;
};

struct DecodedInput {
  std::vector<Key> keys;
  std::vector<Reply> replies;
  bool suspend = false;  // Ctrl+Z: not a game key, it stops the program
  // A modifier key pressed alone (kitty protocol): it ends a key wait as any
  // key does, and queues nothing.
  bool modifierPressed = false;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<KeyString> terminalKeys = {})
      : terminalKeys_(std::move(terminalKeys)) {}

  // Decodes the bytes that arrived at time now (may be none, to let a
  // pending Esc time out). A sequence cut short waits for its next bytes.
  DecodedInput feed(std::string_view bytes, Nanos now);
  // When the pending bytes, if any, resolve without further input.
  std::optional<Nanos> deadline() const;
  // The cursor position was asked for: the next `CSI row ; column R` is its
  // answer, however late, and not the key (a modified F3) it could also be.
  void expectCursorPosition() { ++positionsDue_; }
  // The cursor's colour was asked for (and the foreground's, before it):
  // until its answer or the device attributes' (which come after it,
  // terminals answering in order), an OSC string is an answer and no key.
  // Otherwise ESC ] is the Esc key and ].
  void expectCursorColour() { colourDue_ = true; }

 private:
  void decode(bool timedOut, DecodedInput& out);

  std::vector<KeyString> terminalKeys_;

  std::string pending_;
  Nanos lastByte_ = 0;
  int positionsDue_ = 0;
  bool colourDue_ = false;
};

}  // namespace platform::terminal
