// SDL's video for the game's window: the driver for the display the
// environment names, the renderer that draws fastest here, and the window at
// the largest whole scale that fits its display.
#pragma once

#include <SDL.h>

#include <string>

namespace platform::window {

// The window, its renderer and the texture that holds the screen's pixels.
// SDL_Quit takes the window itself down.
struct SdlVideo {
  SdlVideo() = default;
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo();

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
};

// Starts SDL's video on the display the environment names and makes the
// window, hidden. False, with why in error, where no window opens.
bool openVideo(SdlVideo& video, std::string& error);

// Shows the window at the largest whole scale at which it fits its display,
// frame included, centred there; on X, watches it for being destroyed.
void showWindow(const SdlVideo& video);

}  // namespace platform::window
