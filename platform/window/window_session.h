// The window front end: the PC's colour text display in an SDL2 window, keys
// from its keyboard events, the system clock and the SDL2 sound device.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform::window {

// The player closed the window: thrown out of a wait so that the program
// ends at once, with nothing shown and the save file untouched.
struct WindowClosed {};

class WindowSession {
 public:
  virtual ~WindowSession() = default;
  virtual Platform platform() = 0;
};

// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY).
bool displayNamed();

struct WindowOptions {
  // --mute and --volume; Alt+M mutes and unmutes while the game runs.
  bool muted = false;
  int volume = 100;
};

// Null when no window opens; why is then in error.
std::unique_ptr<WindowSession> openWindowSession(std::string& error,
                                                 const WindowOptions& options = {});

}  // namespace platform::window
