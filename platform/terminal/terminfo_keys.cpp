/*
 * Turns a terminfo entry into byte strings paired with keys, and into the two strings that switch
 * keypad mode on and off. One table of capability names serves both ends: readTerminfo queries
 * libtinfo for each name in it, and terminalKeyStrings looks the same names up in the resulting
 * entry. A key added to the table is therefore both read and decoded.
 */
#include "platform/terminal/terminfo_keys.h"

namespace platform::terminal {

namespace {

// Longer than any real one; kept within what the signal handlers can hold.
constexpr std::size_t kMaxModeString = 24;

}  // namespace

const std::vector<KeyCapability>& keyCapabilities() {
  // Built on the first call and kept, so the returned reference stays valid; the names view string
  // literals.
  static const std::vector<KeyCapability> capabilities = [] {
    std::vector<KeyCapability> c = {
        {"kcuu1", {KeyKind::Up, 0}},
        {"kcud1", {KeyKind::Down, 0}},
        {"kcub1", {KeyKind::Left, 0}},
        {"kcuf1", {KeyKind::Right, 0}},
        {"khome", {KeyKind::Home, 0}},
        {"kend", {KeyKind::End, 0}},
        {"kich1", {KeyKind::Insert, 0}},
        {"kdch1", {KeyKind::Delete, 0}},
        {"kent", {KeyKind::Enter, 0}},
        {"kLFT5", {KeyKind::CtrlLeft, 0}},
        {"kRIT5", {KeyKind::CtrlRight, 0}},
        {"kEND5", {KeyKind::CtrlEnd, 0}},
        {"kcbt", {}},
        {"kpp", {}},
        {"knp", {}},
        {"kUP5", {}},
        {"kDN5", {}},
        {"kHOM5", {}},
        {"kDC5", {}},
        {"kIC5", {}},
    };
    static const char* const kFunctionKeys[] = {"kf1", "kf2", "kf3", "kf4",  "kf5",  "kf6",
                                                "kf7", "kf8", "kf9", "kf10", "kf11", "kf12"};
    for (const char* name : kFunctionKeys) c.push_back({name, {}});
    return c;
  }();
  return capabilities;
}

std::vector<KeyString> terminalKeyStrings(const TerminfoEntry& entry) {
  std::vector<KeyString> keys;
  for (const KeyCapability& capability : keyCapabilities()) {
    auto found = entry.strings.find(std::string(capability.name));
    if (found == entry.strings.end()) continue;
    const std::string& bytes = found->second;
    // The size test also drops a lone Esc, which begins every longer string here: "\x1bOM" is
    // kept, "\r" is not.
    if (bytes.size() < 2 || bytes[0] != '\x1b') continue;
    keys.push_back({bytes, capability.key});
  }
  return keys;
}

KeypadMode keypadMode(const std::optional<TerminfoEntry>& entry) {
  if (!entry) return {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>"};
  // A missing capability reads as empty, so an entry with smkx but no rmkx yields two empty
  // strings.
  auto string = [&](const char* name) {
    auto found = entry->strings.find(name);
    return found == entry->strings.end() ? std::string() : found->second;
  };
  KeypadMode mode{string("smkx"), string("rmkx")};
  // Both or neither: a mode switched on must be switched off again.
  if (mode.on.empty() || mode.off.empty() || mode.on.size() > kMaxModeString ||
      mode.off.size() > kMaxModeString)
    return {};
  return mode;
}

}  // namespace platform::terminal
