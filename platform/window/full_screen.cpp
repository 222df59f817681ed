/*
 * Toggles the window between its own size and its whole display: through SDL's desktop full screen
 * where the window manager takes it, otherwise by moving and resizing the window, with windowed_
 * holding the way back.
 */
#include "platform/window/full_screen.h"

#include <algorithm>

#include "platform/window/x_window.h"

namespace platform::window {

void FullScreen::toggle(SDL_Window* window) {
  if (windowManagerTakesFullScreen()) {
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else if (windowed_) {
    // Smaller first, then moved: the window never reaches past the display.
    SDL_SetWindowSize(window, windowed_->w, windowed_->h);
    SDL_SetWindowPosition(window, windowed_->x, windowed_->y);
    windowed_.reset();
  } else {
    SDL_Rect was{};
    SDL_GetWindowPosition(window, &was.x, &was.y);
    SDL_GetWindowSize(window, &was.w, &was.h);
    SDL_Rect display{};
    // SDL gives a negative index on failure, which becomes display 0. Without bounds this returns
    // before windowed_ is set, so the next toggle tries to cover the display again.
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) != 0) return;
    windowed_ = was;
    SDL_SetWindowPosition(window, display.x, display.y);  // moved first, then larger
    SDL_SetWindowSize(window, display.w, display.h);
    SDL_RaiseWindow(window);
  }
}

}  // namespace platform::window
