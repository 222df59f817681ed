// The window front end: the PC's colour text display in an SDL2 window, keys
// from its keyboard events, the system clock and the SDL2 sound device.
#pragma once

#include <memory>
#include <string>

#include "platform/common/front_end.h"
#include "platform/platform.h"

namespace platform::window {

// The player closed the window: thrown out of a wait so that the program
// ends at once, with nothing shown and the save file untouched.
struct WindowClosed {};

class WindowSession {
 public:
  virtual ~WindowSession() = default;
  // The session's services.
  virtual Platform platform() = 0;
};

// Null when no window opens; why is then in error. Alt+M mutes and unmutes
// while the game runs.
std::unique_ptr<WindowSession> openWindowSession(std::string& error,
                                                 const common::SoundOptions& sound = {});

// The window as a front end; closing the window ends the game at once, as a
// normal end.
std::unique_ptr<common::FrontEnd> windowFrontEnd();

}  // namespace platform::window
