// The displays the environment names for a window of the game's own: X's
// DISPLAY and Wayland's WAYLAND_DISPLAY, each where it is set and not empty.
// The launcher offers the window where one is named; the window opens on it.
#pragma once

#include <string>

namespace platform::posix {

struct NamedDisplays {
  std::string x11;      // DISPLAY
  std::string wayland;  // WAYLAND_DISPLAY
  bool any() const { return !x11.empty() || !wayland.empty(); }
  // "DISPLAY=:0 or WAYLAND_DISPLAY=wayland-0", for a line saying it did not open.
  std::string described() const;
};

NamedDisplays namedDisplays();

}  // namespace platform::posix
