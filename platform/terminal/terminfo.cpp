#include "platform/terminal/terminfo.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/terminal/terminfo_keys.h"

// Last: it defines a macro for every capability name (bell among them).
#include <term.h>

namespace platform::terminal {

std::string withoutPadding(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "$<") {
      std::size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::optional<TerminfoEntry> readTerminfo() {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return std::nullopt;
  int status = 0;
  // With a status to fill, setupterm reports a missing entry there instead of printing.
  if (setupterm(term, STDOUT_FILENO, &status) != 0) return std::nullopt;
  TerminfoEntry entry;
  auto readString = [&](std::string_view name) {
    std::string key(name);
    char* value = tigetstr(key.c_str());
    if (value && value != reinterpret_cast<char*>(-1)) entry.strings[key] = withoutPadding(value);
  };
  for (const KeyCapability& capability : keyCapabilities()) readString(capability.name);
  readString("smkx");
  readString("rmkx");
  readString("Cs");  // the cursor's colour
  for (const char* flag : {"RGB", "Tc", "hs"})
    if (tigetflag(flag) > 0) entry.flags.insert(flag);
  del_curterm(cur_term);
  cur_term = nullptr;
  return entry;
}

}  // namespace platform::terminal
