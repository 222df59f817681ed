// Draws the screen's pixels in the window: at the largest whole-number scale
// that fits the size the window really has, centred, black around it.
#pragma once

#include <SDL.h>

#include "platform/common/pixel_screen.h"

namespace platform::window {

class WindowPicture {
 public:
  WindowPicture(SDL_Renderer* renderer, SDL_Texture* texture)
      : renderer_(renderer), texture_(texture) {}

  // Shows the screen: changed, when its last update changed pixels; whole,
  // when the window lost its contents (exposed, resized, full screen).
  // SDL's software renderer keeps the window's picture from one frame to
  // the next: there only the cells that changed are copied and scaled again
  // (a blinking cursor is one cell). Other renderers draw the whole frame.
  void draw(const common::PixelScreen& screen, bool changed, bool whole);

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  SDL_Rect picture_{0, 0, common::kScreenWidth, common::kScreenHeight};
  bool drawnWhole_ = false;
};

}  // namespace platform::window
