#include "platform/terminal/key_decoder.h"

#include <cctype>
#include <cstdint>

#include "platform/common/cp437.h"
#include "platform/terminal/kitty_keys.h"

namespace platform::terminal {

namespace {

Key key(KeyKind kind) { return {kind, 0}; }

struct Parsed {
  enum Status { Complete, Incomplete } status = Complete;
  std::size_t length = 0;
  std::optional<Key> key;  // none: no key
  std::optional<Reply> reply = std::nullopt;
};

constexpr Parsed kIncomplete{Parsed::Incomplete, 0, std::nullopt};

// Numeric parameters of a CSI or SS3 sequence; empty ones count as 1.
// Private forms (starting with < = > ?) and bad ones give nothing.
std::optional<std::vector<int>> parameters(std::string_view text) {
  std::vector<int> values{0};
  bool empty = true;
  for (char c : text) {
    if (c == ';') {
      if (empty) values.back() = 1;
      values.push_back(0);
      empty = true;
    } else if (c >= '0' && c <= '9') {
      if (values.back() > 1000) return std::nullopt;
      values.back() = values.back() * 10 + (c - '0');
      empty = false;
    } else {
      return std::nullopt;
    }
  }
  if (empty) values.back() = 1;
  return values;
}

// xterm modifier parameters: 1 none, 5 Ctrl; others are keys the game does not use.
constexpr int kNoModifier = 1;
constexpr int kCtrl = 5;

Key cursorKey(char final, int modifier) {
  if (modifier == kNoModifier) {
    switch (final) {
      case 'A':
        return key(KeyKind::Up);
      case 'B':
        return key(KeyKind::Down);
      case 'C':
        return key(KeyKind::Right);
      case 'D':
        return key(KeyKind::Left);
      case 'H':
        return key(KeyKind::Home);
      case 'F':
        return key(KeyKind::End);
    }
  } else if (modifier == kCtrl) {
    switch (final) {
      case 'C':
        return key(KeyKind::CtrlRight);
      case 'D':
        return key(KeyKind::CtrlLeft);
      case 'F':
        return key(KeyKind::CtrlEnd);
    }
  }
  return key(KeyKind::Other);
}

// CSI keys: xterm `ESC [ A`, `ESC [ 1 ; 5 D`; VT220 and Linux `ESC [ 1 ~` to
// `ESC [ 4 ~`; rxvt `ESC [ 7 ~`, `ESC [ 8 ~` and its Ctrl form `ESC [ 8 ^`;
// st outside keypad-transmit mode: `ESC [ 4 h`, `ESC [ P`, `ESC [ J` for
// Insert, Delete and Ctrl+End.
Key csiKey(std::string_view params, char final) {
  auto values = parameters(params);
  if (!values) return key(KeyKind::Other);
  const std::vector<int>& v = *values;
  int modifier = v.size() >= 2 ? v[1] : kNoModifier;
  if (v.size() > 2) return key(KeyKind::Other);
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
      return v[0] == 1 ? cursorKey(final, modifier) : key(KeyKind::Other);
    case '~':
      if (modifier == kNoModifier) {
        switch (v[0]) {
          case 1:
          case 7:
            return key(KeyKind::Home);
          case 2:
            return key(KeyKind::Insert);
          case 3:
            return key(KeyKind::Delete);
          case 4:
          case 8:
            return key(KeyKind::End);
        }
      } else if (modifier == kCtrl && (v[0] == 4 || v[0] == 8)) {
        return key(KeyKind::CtrlEnd);
      }
      return key(KeyKind::Other);
    case '^':
      if (v.size() == 1 && (v[0] == 4 || v[0] == 8)) return key(KeyKind::CtrlEnd);
      return key(KeyKind::Other);
    case 'h':
      return params == "4" ? key(KeyKind::Insert) : key(KeyKind::Other);
    case 'P':
      return params.empty() ? key(KeyKind::Delete) : key(KeyKind::Other);
    case 'J':
      return params.empty() ? key(KeyKind::CtrlEnd) : key(KeyKind::Other);
  }
  return key(KeyKind::Other);
}

// SS3 keys: cursor keys in application mode (`ESC O A`), rxvt's Ctrl+arrows
// (`ESC O d`), old xterm's `ESC O 5 D`, and the application keypad.
Key ss3Key(std::string_view params, char final) {
  auto values = parameters(params);
  if (!values || values->size() != 1) return key(KeyKind::Other);
  int modifier = params.empty() ? kNoModifier : (*values)[0];
  if (modifier != kNoModifier) return cursorKey(final, modifier);
  switch (final) {
    case 'c':
      return key(KeyKind::CtrlRight);
    case 'd':
      return key(KeyKind::CtrlLeft);
    case 'M':
      return key(KeyKind::Enter);
    case 'j':
      return characterKey('*');
    case 'k':
      return characterKey('+');
    case 'l':
      return characterKey(',');
    case 'm':
      return characterKey('-');
    case 'n':
      return characterKey('.');
    case 'o':
      return characterKey('/');
    case 'X':
      return characterKey('=');
  }
  if (final >= 'p' && final <= 'y')
    return characterKey(static_cast<std::uint8_t>('0' + (final - 'p')));
  return cursorKey(final, kNoModifier);
}

bool isFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool isParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }

bool isPrivateMarker(char c) { return c == '?' || c == '>'; }

// A CSI sequence that is an answer of the terminal, or none.
std::optional<Parsed> parseReply(std::string_view params, bool plain, char final,
                                 std::size_t length, bool positionDue) {
  // Keys never start with these markers: whatever it answers, it is no key.
  if (!params.empty() && isPrivateMarker(params[0])) {
    Parsed parsed{Parsed::Complete, length, std::nullopt};
    if (params[0] == '?' && plain && final == 'c') parsed.reply = Reply{};
    if (params[0] == '?' && plain && final == 'u') parsed.reply = Reply{Reply::Kind::KittyKeyboard};
    return parsed;
  }
  if (positionDue && plain && final == 'R') {
    auto values = parameters(params);
    if (values && values->size() == 2) {
      return Parsed{Parsed::Complete, length, std::nullopt,
                    Reply{Reply::Kind::CursorPosition, {(*values)[0], (*values)[1]}}};
    }
  }
  return std::nullopt;
}

// A colour as X11 names it in rgb: (three) or rgba: (four) fields of one
// to four hex digits each; anything else is not used.
bool isColourSpec(std::string_view text) {
  int fields = 0;
  if (text.starts_with("rgb:")) {
    fields = 3;
  } else if (text.starts_with("rgba:")) {
    fields = 4;
  } else {
    return false;
  }
  text.remove_prefix(text.find(':') + 1);
  for (int field = 0; field < fields; ++field) {
    std::size_t digits = 0;
    while (digits < text.size() && std::isxdigit(static_cast<unsigned char>(text[digits])))
      ++digits;
    if (digits < 1 || digits > 4) return false;
    text.remove_prefix(digits);
    if (field + 1 < fields) {
      if (!text.starts_with('/')) return false;
      text.remove_prefix(1);
    }
  }
  return text.empty();
}

// The longest OSC answer taken; a longer one is broken off and swallowed.
constexpr std::size_t kOscLimit = 128;

// An OSC string (ESC ] text, ended by BEL, ESC \ or the 8-bit ST 0x9C) at
// the front of text, while an answer is due: never a key. The answers for
// the cursor's colour and the text colour are replies; a string broken off
// by a byte that cannot be in it is swallowed up to that byte.
Parsed parseOsc(std::string_view text) {
  std::size_t i = 2;
  for (; i < text.size() && i < kOscLimit; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t end = 0;
    if (c == 0x07 || c == 0x9C) {
      end = i + 1;
    } else if (c == 0x1B) {
      if (i + 1 >= text.size()) return kIncomplete;
      if (text[i + 1] != '\\') return {Parsed::Complete, i, std::nullopt};
      end = i + 2;
    } else if (c < 0x20 || c >= 0x7F) {
      return {Parsed::Complete, i, std::nullopt};
    }
    if (end == 0) continue;
    Parsed parsed{Parsed::Complete, end, std::nullopt};
    std::string_view body = text.substr(2, i - 2);
    if (body.starts_with("12;") && isColourSpec(body.substr(3)))
      parsed.reply = Reply{Reply::Kind::CursorColour, {}, std::string(body.substr(3))};
    if (body.starts_with("10;") && isColourSpec(body.substr(3)))
      parsed.reply = Reply{Reply::Kind::ForegroundColour, {}, std::string(body.substr(3))};
    return parsed;
  }
  if (i >= kOscLimit) return {Parsed::Complete, i, std::nullopt};
  return kIncomplete;
}

// A sequence starting with ESC at the front of text.
Parsed parseEscape(std::string_view text, bool positionDue, bool colourDue) {
  if (text.size() < 2) return kIncomplete;
  unsigned char introducer = static_cast<unsigned char>(text[1]);
  if (introducer == 0x1B) return {Parsed::Complete, 1, key(KeyKind::Escape)};
  if (introducer == ']' && colourDue) return parseOsc(text);
  if (introducer != '[' && introducer != 'O') {
    // The game uses no key with Alt: this is the Esc key with the next key
    // typed at once (tmux sends both together when they come within its
    // escape-time), and the next key is decoded on its own.
    return {Parsed::Complete, 1, key(KeyKind::Escape)};
  }
  std::size_t i = 2;
  // The Linux console's function keys: ESC [ [ A to ESC [ [ E.
  if (introducer == '[' && i < text.size() && text[i] == '[') {
    if (i + 1 >= text.size()) return kIncomplete;
    return {Parsed::Complete, i + 2, key(KeyKind::Other)};
  }
  while (i < text.size() && isParameter(static_cast<unsigned char>(text[i]))) ++i;
  std::size_t paramsEnd = i;
  // rxvt ends its Shift forms with '$' (ESC [ 2 $), which ECMA-48 counts as
  // an intermediate; taken as a final so the next key is not eaten.
  bool rxvtShift = introducer == '[' && paramsEnd > 2 && !isPrivateMarker(text[2]) &&
                   i < text.size() && text[i] == '$';
  if (!rxvtShift) {
    while (i < text.size() && isIntermediate(static_cast<unsigned char>(text[i]))) ++i;
  }
  if (i >= text.size()) return kIncomplete;
  unsigned char final = static_cast<unsigned char>(text[i]);
  if (rxvtShift) return {Parsed::Complete, i + 1, key(KeyKind::Other)};
  if (!isFinal(final)) {
    // Broken off by a byte that cannot continue it: swallow what came so far.
    return {Parsed::Complete, i, key(KeyKind::Other)};
  }
  std::string_view params = text.substr(2, paramsEnd - 2);
  bool plain = paramsEnd == i;  // no intermediates
  if (introducer == '[') {
    if (auto reply = parseReply(params, plain, static_cast<char>(final), i + 1, positionDue))
      return *reply;
  }
  Key k = !plain              ? key(KeyKind::Other)
          : introducer == '[' ? csiKey(params, static_cast<char>(final))
                              : ss3Key(params, static_cast<char>(final));
  return {Parsed::Complete, i + 1, k};
}

Key controlKey(unsigned char c) {
  switch (c) {
    case 3:
      return key(KeyKind::Break);
    case 8:
    case 127:
      return key(KeyKind::Backspace);
    case 9:
      return key(KeyKind::Tab);
    case 10:
    case 13:
      return key(KeyKind::Enter);
    case 21:
      return key(KeyKind::Escape);  // Ctrl+U
  }
  return key(KeyKind::Other);
}

// One UTF-8 character at the front of text: the code page 437 character where
// it has a printable glyph there, otherwise a key the game does not use (it
// still ends a key wait). Bytes that are no UTF-8 character are dropped.
Parsed parseUtf8(std::string_view text) {
  common::Utf8Character character = common::decodeUtf8(text);
  if (character.status == common::Utf8Character::Incomplete) return kIncomplete;
  if (character.status == common::Utf8Character::Invalid)
    return {Parsed::Complete, character.length, std::nullopt};
  auto code = common::unicodeToCp437(character.value);
  return {Parsed::Complete, character.length, code ? characterKey(*code) : key(KeyKind::Other)};
}

// The longest of the terminal's own key strings at the front of text, or
// incomplete while text could still become one of them.
std::optional<Parsed> parseTerminalKey(const std::vector<KeyString>& keys, std::string_view text,
                                       bool timedOut) {
  std::optional<Parsed> found;
  for (const KeyString& k : keys) {
    if (text.starts_with(k.bytes)) {
      if (!found || found->length < k.bytes.size())
        found = Parsed{Parsed::Complete, k.bytes.size(), k.key};
    } else if (!timedOut && std::string_view(k.bytes).starts_with(text)) {
      return kIncomplete;
    }
  }
  return found;
}

}  // namespace

DecodedInput KeyDecoder::feed(std::string_view bytes, Nanos now) {
  DecodedInput out;
  if (!pending_.empty() && now - lastByte_ >= kEscapeTimeout) decode(true, out);
  if (!bytes.empty()) {
    pending_ += bytes;
    lastByte_ = now;
  }
  decode(false, out);
  return out;
}

std::optional<Nanos> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByte_ + kEscapeTimeout;
}

void KeyDecoder::decode(bool timedOut, DecodedInput& out) {
  std::string_view text = pending_;
  std::size_t at = 0;
  while (at < text.size()) {
    std::string_view rest = text.substr(at);
    unsigned char c = static_cast<unsigned char>(rest[0]);
    Parsed parsed;
    if (c == 0x1B) {
      parsed = parseEscape(rest, positionsDue_ > 0, colourDue_);
      if (auto own = parseTerminalKey(terminalKeys_, rest, timedOut)) parsed = *own;
      if (parsed.status == Parsed::Complete) {
        if (auto event = decodeKittyKey(rest.substr(0, parsed.length))) {
          out.keys.insert(out.keys.end(), event->keys.begin(), event->keys.end());
          out.suspend |= event->suspend;
          out.modifierPressed |= event->modifierPressed;
          parsed.key.reset();
        }
      }
    } else if (c >= 0x80) {
      parsed = parseUtf8(rest);
    } else if (c == 26) {
      out.suspend = true;
      parsed = {Parsed::Complete, 1, std::nullopt};
    } else if (c < 0x20 || c == 0x7F) {
      parsed = {Parsed::Complete, 1, controlKey(c)};
    } else {
      parsed = {Parsed::Complete, 1, characterKey(c)};
    }
    if (parsed.status == Parsed::Incomplete) {
      if (!timedOut) break;
      // Nothing more came: a lone Esc is the Esc key; a sequence or a
      // character cut short is dropped whole.
      parsed = {Parsed::Complete, rest.size(),
                rest.size() == 1 && c == 0x1B ? std::optional(key(KeyKind::Escape))
                : c == 0x1B                   ? std::optional(key(KeyKind::Other))
                                              : std::nullopt};
    }
    if (parsed.key) out.keys.push_back(*parsed.key);
    if (parsed.reply) {
      out.replies.push_back(*parsed.reply);
      if (parsed.reply->kind == Reply::Kind::CursorPosition) --positionsDue_;
      if (parsed.reply->kind == Reply::Kind::CursorColour ||
          parsed.reply->kind == Reply::Kind::DeviceAttributes)
        colourDue_ = false;
    }
    at += parsed.length;
  }
  pending_.erase(0, at);
}

}  // namespace platform::terminal
