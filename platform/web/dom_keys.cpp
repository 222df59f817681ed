#include "platform/web/dom_keys.h"

#include <array>

#include "platform/common/cp437.h"

namespace platform::web {

namespace {

Key key(KeyKind kind) { return {kind, 0}; }

bool isModifier(std::string_view k) {
  constexpr std::array<std::string_view, 7> kModifiers = {
      "Shift", "Control", "Alt", "AltGraph", "CapsLock", "NumLock", "ScrollLock"};
  for (auto name : kModifiers) {
    if (k == name) return true;
  }
  return false;
}

// Editing keys by their key value; the keypad's keys with Num Lock off come
// with these values too.
std::optional<Key> editingKey(std::string_view k, bool ctrl) {
  if (k == "Enter") return key(KeyKind::Enter);
  if (k == "Backspace") return key(KeyKind::Backspace);
  if (k == "Tab") return key(KeyKind::Tab);
  if (k == "Escape" || k == "Esc") return key(KeyKind::Escape);
  if (k == "ArrowLeft" || k == "Left") return key(ctrl ? KeyKind::CtrlLeft : KeyKind::Left);
  if (k == "ArrowRight" || k == "Right") return key(ctrl ? KeyKind::CtrlRight : KeyKind::Right);
  if (k == "ArrowUp" || k == "Up") return key(KeyKind::Up);
  if (k == "ArrowDown" || k == "Down") return key(KeyKind::Down);
  if (k == "Home") return key(KeyKind::Home);
  if (k == "End") return key(ctrl ? KeyKind::CtrlEnd : KeyKind::End);
  if (k == "Insert") return key(KeyKind::Insert);
  if (k == "Delete" || k == "Del") return key(KeyKind::Delete);
  // Ctrl+Break: browsers name it Cancel, or Pause with Ctrl held.
  if (k == "Cancel") return key(KeyKind::Break);
  if (k == "Pause") return key(ctrl ? KeyKind::Break : KeyKind::Other);
  return std::nullopt;
}

// The one character a key value holds, if it holds exactly one.
std::optional<char32_t> singleCharacter(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  common::Utf8Character character = common::decodeUtf8(utf8);
  if (character.status != common::Utf8Character::Valid || character.length != utf8.size())
    return std::nullopt;
  return character.value;
}

}  // namespace

std::optional<Key> keyForDomKeyDown(const DomKeyDown& event) {
  if (isModifier(event.key)) {
    // A held modifier is one press, however long the keyboard repeats it.
    if (event.repeat) return std::nullopt;
    return key(KeyKind::Modifier);
  }
  bool chord = (event.ctrl || event.alt) && !event.altGraph;
  if (auto editing = editingKey(event.key, event.ctrl && !event.altGraph)) return editing;
  if (auto character = singleCharacter(event.key)) {
    if (chord) {
      // Ctrl+Shift+C is the browser's element inspector, not the break key.
      if ((*character == U'c' || *character == U'C') && !event.shift) return key(KeyKind::Break);
      if (*character == U'u' || *character == U'U') return key(KeyKind::Escape);
      return key(KeyKind::Other);
    }
    if (auto code = common::unicodeToCp437(*character)) return characterKey(*code);
    return std::nullopt;
  }
  // Keys that type nothing yet: a dead key waiting for the next, an input
  // method composing.
  if (event.key == "Dead" || event.key == "Unidentified" || event.key == "Process" ||
      event.key == "Compose") {
    return std::nullopt;
  }
  return key(KeyKind::Other);  // function keys, Page Up, ...
}

bool takesKey(const DomKeyDown& event, const std::optional<Key>& key) {
  if (event.key == "PageUp" || event.key == "PageDown") return true;
  return key && key->kind != KeyKind::Other;
}

}  // namespace platform::web
