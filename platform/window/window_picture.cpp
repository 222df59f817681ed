#include "platform/window/window_picture.h"

#include <cstdint>

#include "platform/common/screen_scale.h"
#include "platform/window/x_window.h"

namespace platform::window {

namespace {

using common::kScreenWidth;

// Where the picture goes in the window. Without a window manager X keeps
// the window's size when SDL asks for full screen, while SDL takes the
// screen's size for it; X's answer is the one shown.
SDL_Rect pictureArea(SDL_Renderer* renderer) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  limitToXWindowSize(width, height);
  common::PixelArea area = common::centredScreen(width, height);
  return {area.x, area.y, area.width, area.height};
}

}  // namespace

void WindowPicture::draw(const common::PixelScreen& screen, bool changed, bool whole) {
  common::PixelArea area = screen.changedArea();
  SDL_Rect rect{area.x, area.y, area.width, area.height};
  if (changed) {
    const std::uint32_t* first =
        &screen.pixels()[static_cast<std::size_t>(area.y * kScreenWidth + area.x)];
    SDL_UpdateTexture(texture_, &rect, first,
                      kScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
  }
  SDL_RendererInfo info{};
  bool keepsPicture = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                      (info.flags & SDL_RENDERER_SOFTWARE) && !whole && drawnWhole_;
  if (!keepsPicture) picture_ = pictureArea(renderer_);
  int scale = picture_.w / kScreenWidth;
  if (keepsPicture) {
    SDL_Rect to{picture_.x + rect.x * scale, picture_.y + rect.y * scale, rect.w * scale,
                rect.h * scale};
    SDL_RenderCopy(renderer_, texture_, &rect, &to);
  } else {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture_);
    drawnWhole_ = true;
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace platform::window
