// Alt+Enter: the window covers its display, and goes back.
#pragma once

#include <SDL.h>

#include <optional>

namespace platform::window {

class FullScreen {
 public:
  // Full screen is the window manager's to grant. Without one that takes
  // the request, X leaves the window as it is: the window then covers the
  // display by itself, and goes back to where it was.
  void toggle(SDL_Window* window);

 private:
  std::optional<SDL_Rect> windowed_;  // where the window was, while it covers the display itself
};

}  // namespace platform::window
