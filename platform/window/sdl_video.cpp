#include "platform/window/sdl_video.h"

#include <algorithm>
#include <cstring>

#include "platform/common/screen_scale.h"
#include "platform/posix/named_displays.h"
#include "platform/window/x_window.h"

namespace platform::window {

namespace {

using common::kScreenHeight;
using common::kScreenWidth;

// A GL renderer whose pixels a software rasteriser draws (Mesa's llvmpipe,
// as under Xvfb or in a virtual machine without a GPU) costs many times more
// per frame than SDL's own software renderer on the window's framebuffer.
bool glDrawnInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe"));
}

// SDL falls back to drivers that show nothing where no display opens.
bool showsAWindow(const char* videoDriver) {
  if (!videoDriver) return false;
  for (const char* unseen : {"offscreen", "dummy", "evdev"}) {
    if (std::strcmp(videoDriver, unseen) == 0) return false;
  }
  return true;
}

// SDL's video drivers for the displays the environment names, in SDL's own
// order. Left to itself SDL goes on to others where these do not open:
// offscreen, which shows nothing, and Wayland's, which prints a complaint
// of its own where no Wayland session runs.
std::string videoDrivers(const posix::NamedDisplays& displays) {
  std::string drivers;
  if (!displays.x11.empty()) drivers = "x11";
  if (!displays.wayland.empty()) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The largest whole-number scale at which the window, frame included, fits
// the display.
void fitToDisplay(SDL_Window* window) {
  int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
    top = left = bottom = right = 0;
  int scale = common::wholeScale(usable.w - left - right, usable.h - top - bottom);
  SDL_SetWindowSize(window, kScreenWidth * scale, kScreenHeight * scale);
  SDL_SetWindowPosition(window, static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                        static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
}

}  // namespace

SdlVideo::~SdlVideo() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
}

bool openVideo(SdlVideo& video, std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  catchXErrors();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  posix::NamedDisplays displays = posix::namedDisplays();
  // SDL_VIDEODRIVER overrides this.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDrivers(displays).c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !showsAWindow(SDL_GetCurrentVideoDriver())) {
    error = "cannot open the window on the display " + displays.described();
    return false;
  }
  endOnLostXConnection();
  video.window =
      SDL_CreateWindow("Vornakester", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                       kScreenHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (video.window) video.renderer = SDL_CreateRenderer(video.window, -1, 0);
  if (video.renderer && glDrawnInSoftware(video.renderer)) {
    SDL_DestroyRenderer(video.renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (video.renderer) {
    video.texture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_XRGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  }
  if (!video.texture) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  return true;
}

void showWindow(const SdlVideo& video) {
  watchGameWindow(video.window);
  SDL_SetWindowMinimumSize(video.window, kScreenWidth, kScreenHeight);
  fitToDisplay(video.window);
  SDL_ShowWindow(video.window);
}

}  // namespace platform::window
