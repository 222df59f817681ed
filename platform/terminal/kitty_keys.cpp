#include "platform/terminal/kitty_keys.h"

#include "platform/common/cp437.h"

namespace platform::terminal {

namespace {

// The modifier bits, one less than the value sent.
constexpr int kShift = 1;
constexpr int kCtrl = 4;
constexpr int kLocks = 64 | 128;  // Caps Lock and Num Lock change nothing here

constexpr int kRepeat = 2;
constexpr int kRelease = 3;

// Key codes of the protocol's functional keys (Unicode's private use area).
constexpr char32_t kCapsLock = 57358;
constexpr char32_t kNumLock = 57360;
constexpr char32_t kFirstModifier = 57441;  // left Shift
constexpr char32_t kLastModifier = 57452;   // right Meta
constexpr char32_t kKeypadZero = 57399;
constexpr char32_t kKeypadEnter = 57414;
constexpr char32_t kKeypadLeft = 57417;  // then Right, Up, Down, Page Up and Down, Home,
                                         // End, Insert, Delete
constexpr char32_t kFirstPrivate = 57344;
constexpr char32_t kLastPrivate = 63743;

Key key(KeyKind kind) { return {kind, 0}; }

// A field: numbers separated by colons; an empty number is none.
std::vector<std::optional<int>> numbers(std::string_view field, bool& ok) {
  std::vector<std::optional<int>> values{std::nullopt};
  for (char c : field) {
    if (c == ':') {
      values.push_back(std::nullopt);
    } else if (c >= '0' && c <= '9') {
      int value = values.back().value_or(0);
      // Past any key code: refused, and no longer grown (it would overflow).
      if (value > 10'000'000) {
        ok = false;
        continue;
      }
      values.back() = value * 10 + (c - '0');
    } else {
      ok = false;
    }
  }
  return values;
}

// Keys typed with Ctrl, as the legacy control codes read.
std::optional<Key> ctrlKey(char32_t code, bool& suspend) {
  switch (code) {
    case 'c':
      return key(KeyKind::Break);
    case 'u':
      return key(KeyKind::Escape);
    case 'h':
      return key(KeyKind::Backspace);
    case 'i':
      return key(KeyKind::Tab);
    case 'j':
    case 'm':
      return key(KeyKind::Enter);
    case 'z':
      suspend = true;
      return std::nullopt;
  }
  return key(KeyKind::Other);
}

Key functionalKey(int number, int modifiers, char final);

// The keypad's cursor keys (Num Lock off) as the keys they stand for.
std::optional<Key> keypadCursorKey(char32_t code, int modifiers) {
  switch (code) {
    case kKeypadLeft:
      return functionalKey(1, modifiers, 'D');
    case kKeypadLeft + 1:
      return functionalKey(1, modifiers, 'C');
    case kKeypadLeft + 2:
      return functionalKey(1, modifiers, 'A');
    case kKeypadLeft + 3:
      return functionalKey(1, modifiers, 'B');
    case kKeypadLeft + 6:
      return functionalKey(1, modifiers, 'H');
    case kKeypadLeft + 7:
      return functionalKey(1, modifiers, 'F');
    case kKeypadLeft + 8:
      return functionalKey(2, modifiers, '~');
    case kKeypadLeft + 9:
      return functionalKey(3, modifiers, '~');
  }
  return std::nullopt;
}

// The keys of `CSI code ; modifiers ; text u`.
void codeKey(char32_t code, std::optional<int> shifted, int modifiers, bool repeat,
             const std::vector<std::optional<int>>& text, KittyEvent& event) {
  int held = modifiers & ~kLocks;
  if (code == kCapsLock || code == kNumLock || (code >= kFirstModifier && code <= kLastModifier)) {
    event.modifierPressed = !repeat;  // a modifier held down repeats: one press
    return;
  }
  if (auto k = keypadCursorKey(code, modifiers)) {
    event.keys.push_back(*k);
    return;
  }
  bool plain = (held & ~kShift) == 0;
  switch (code) {
    case 13:
    case kKeypadEnter:
      event.keys.push_back(plain ? key(KeyKind::Enter) : key(KeyKind::Other));
      return;
    case 9:
      event.keys.push_back(held == 0 ? key(KeyKind::Tab) : key(KeyKind::Other));
      return;
    case 127:
      event.keys.push_back(plain ? key(KeyKind::Backspace) : key(KeyKind::Other));
      return;
    case 27:
      event.keys.push_back(plain ? key(KeyKind::Escape) : key(KeyKind::Other));
      return;
  }
  if (held & ~(kShift | kCtrl)) {  // Alt, Super, Hyper, Meta: nothing the game uses
    event.keys.push_back(key(KeyKind::Other));
    return;
  }
  if (held & kCtrl) {
    if (held == kCtrl) {
      if (auto k = ctrlKey(code, event.suspend)) event.keys.push_back(*k);
    } else {
      event.keys.push_back(key(KeyKind::Other));
    }
    return;
  }
  // A character: the text the key typed, else the key itself (shifted).
  std::vector<char32_t> typed;
  if (text.size() > 1 || text.front()) {
    for (const auto& c : text)
      if (c) typed.push_back(static_cast<char32_t>(*c));
  } else if (code >= kKeypadZero && code < kKeypadZero + 10) {
    typed.push_back(U'0' + (code - kKeypadZero));
  } else if (code >= 32 && !(code >= kFirstPrivate && code <= kLastPrivate)) {
    typed.push_back((held & kShift) && shifted ? static_cast<char32_t>(*shifted) : code);
  }
  if (typed.empty()) event.keys.push_back(key(KeyKind::Other));
  for (char32_t c : typed) {
    auto cp = common::unicodeToCp437(c);
    event.keys.push_back(cp ? characterKey(*cp) : key(KeyKind::Other));
  }
}

// The keys of `CSI 1 ; modifiers:event X` and `CSI number ; modifiers:event ~`.
Key functionalKey(int number, int modifiers, char final) {
  int held = modifiers & ~kLocks;
  if (held != 0 && held != kCtrl) return key(KeyKind::Other);
  bool ctrl = held == kCtrl;
  switch (final) {
    case 'A':
      return ctrl ? key(KeyKind::Other) : key(KeyKind::Up);
    case 'B':
      return ctrl ? key(KeyKind::Other) : key(KeyKind::Down);
    case 'C':
      return key(ctrl ? KeyKind::CtrlRight : KeyKind::Right);
    case 'D':
      return key(ctrl ? KeyKind::CtrlLeft : KeyKind::Left);
    case 'H':
      return ctrl ? key(KeyKind::Other) : key(KeyKind::Home);
    case 'F':
      return key(ctrl ? KeyKind::CtrlEnd : KeyKind::End);
    case '~':
      switch (number) {
        case 1:
        case 7:
          return ctrl ? key(KeyKind::Other) : key(KeyKind::Home);
        case 2:
          return ctrl ? key(KeyKind::Other) : key(KeyKind::Insert);
        case 3:
          return ctrl ? key(KeyKind::Other) : key(KeyKind::Delete);
        case 4:
        case 8:
          return key(ctrl ? KeyKind::CtrlEnd : KeyKind::End);
      }
  }
  return key(KeyKind::Other);
}

}  // namespace

std::optional<KittyEvent> decodeKittyKey(std::string_view sequence) {
  if (sequence.size() < 3 || sequence.substr(0, 2) != "\x1b[") return std::nullopt;
  char final = sequence.back();
  std::string_view body = sequence.substr(2, sequence.size() - 3);
  if (final == 'u' && !body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '<'))
    return KittyEvent{};  // the answer to the query, or a stray push or pop: no key
  if (final != 'u' && body.find(':') == std::string_view::npos) return std::nullopt;

  std::vector<std::vector<std::optional<int>>> fields;
  bool ok = true;
  for (std::size_t start = 0;;) {
    std::size_t end = body.find(';', start);
    fields.push_back(numbers(body.substr(start, end - start), ok));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (!ok || fields.size() > 3) return KittyEvent{{key(KeyKind::Other)}};
  auto field = [&](std::size_t i, std::size_t part) -> std::optional<int> {
    return i < fields.size() && part < fields[i].size() ? fields[i][part] : std::nullopt;
  };
  int modifiers = field(1, 0).value_or(1) - 1;
  int eventType = field(1, 1).value_or(1);
  KittyEvent event;
  if (eventType == kRelease || modifiers < 0) return event;
  if (final == 'u') {
    static const std::vector<std::optional<int>> kNoText{std::nullopt};
    codeKey(static_cast<char32_t>(field(0, 0).value_or(0)), field(0, 1), modifiers,
            eventType == kRepeat, fields.size() > 2 ? fields[2] : kNoText, event);
  } else {
    event.keys.push_back(functionalKey(field(0, 0).value_or(1), modifiers, final));
  }
  return event;
}

}  // namespace platform::terminal
