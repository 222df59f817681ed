/*
 * Reads two environment variables and joins those that hold a value into one phrase for messages.
 */
#include "platform/posix/named_displays.h"

#include <cstdlib>

namespace platform::posix {

namespace {

std::string valueOf(const char* variable) {
  const char* value = std::getenv(variable);
  // getenv gives null for an unset variable, so unset and empty come out alike.
  return value ? value : "";
}

}  // namespace

std::string NamedDisplays::described() const {
  std::string names = x11.empty() ? "" : "DISPLAY=" + x11;
  if (!wayland.empty()) names += (names.empty() ? "" : " or ") + ("WAYLAND_DISPLAY=" + wayland);
  return names;
}

NamedDisplays namedDisplays() { return {valueOf("DISPLAY"), valueOf("WAYLAND_DISPLAY")}; }

}  // namespace platform::posix
