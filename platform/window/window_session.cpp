#include "platform/window/window_session.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/common/pixel_front_end.h"
#include "platform/sdl_audio/sound_device.h"
#include "platform/window/sdl_keys.h"

namespace platform::window {

namespace {

using common::kScreenHeight;
using common::kScreenWidth;

// How long the end waits for SDL to be free of a sound device's thread that
// was left behind.
constexpr auto kSoundLetGo = std::chrono::milliseconds(100);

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

// SDL 2.26 can wake its event wait through a window it has just destroyed;
// on X that request fails with BadWindow, and Xlib's default handler ends the
// program with status 1 as the window closes. Such an error about a window
// that is gone is ignored; so is drawing into the game's window once someone
// else has destroyed it, which is noted so that the game ends as on a close.
// Every other X error goes to the handler before.
XErrorHandler gOtherXErrors = nullptr;
XID gGameWindow = 0;
bool gGameWindowGone = false;

int onXError(::Display* display, XErrorEvent* error) {
  bool ours = gGameWindow != 0 && error->resourceid == gGameWindow;
  if (ours && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    gGameWindowGone = true;
    return 0;
  }
  if (error->error_code == BadWindow) return 0;
  return gOtherXErrors ? gOtherXErrors(display, error) : 0;
}

// The X server ended, or closed the game's connection (xkill): Xlib can do
// nothing more on it, and ends the program with status 1 and a line of its
// own if this returns. The game ends here as when its window is destroyed:
// with a line to say why, the save file as it was and status 0. The game
// writes its save between waits, never while an X call is under way.
[[noreturn]] int onXConnectionLost(::Display* display) {
  std::fprintf(stderr, "vornakester: the connection to the display %s was lost\n",
               DisplayString(display));
  std::fflush(stderr);
  _exit(0);
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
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
std::string videoDriversNamed() {
  std::string drivers;
  if (named("DISPLAY")) drivers = "x11";
  if (named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The display the environment names, for the line that says it did not open.
std::string displaysNamed() {
  std::string names;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!named(variable)) continue;
    names += names.empty() ? "" : " or ";
    names += std::string(variable) + "=" + std::getenv(variable);
  }
  return names;
}

class SdlWindowSession final : public WindowSession, public common::PixelFrontEnd {
 public:
  // The sound device goes first, as in the terminal: its thread stops SDL's
  // audio before the rest of SDL is stopped here. SDL_Quit takes the window
  // down after it has stopped the event queue: SDL 2.26 can still hold a
  // window destroyed before that as the one through which to wake a wait,
  // and X then fails the program on it. A device's thread left behind in a
  // stuck sound system may still be inside SDL's audio: then SDL is left
  // running for the few moments until the program ends.
  ~SdlWindowSession() override {
    sound_.reset();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    std::unique_lock sdl(sdl_audio::sdlLock(), kSoundLetGo);
    if (!sdl.owns_lock()) return;
    SDL_Quit();
    sdl.release();  // held to the end: SDL is gone for good
  }

  // SDL's video starts here on the game's thread before the sound device's
  // thread does, so their starts never overlap; where no window opens, no
  // sound device is made.
  bool open(std::string& error, const common::SoundOptions& sound) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    gOtherXErrors = XSetErrorHandler(onXError);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriversNamed().c_str());  // SDL_VIDEODRIVER overrides it
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !showsAWindow(SDL_GetCurrentVideoDriver())) {
      error = "cannot open the window on the display " + displaysNamed();
      return false;
    }
    XSetIOErrorHandler(onXConnectionLost);
    window_ =
        SDL_CreateWindow("Vornakester", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ && glDrawnInSoftware(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidth, kScreenHeight);
    }
    if (!texture_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    sound_ = sdl_audio::openSoundDevice(clock_, sound);
    showTitle();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      xDisplay_ = info.info.x11.display;
      gGameWindow = info.info.x11.window;
      // X tells of a window destroyed from outside only in its own events.
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    fitToDisplay();
    SDL_ShowWindow(window_);
    return true;
  }

  // The game's screen starts empty, with the cursor at the top left.
  Platform platform() override { return {*this, *this, clock_, *sound_, true, {1, 1}, startTime_}; }

  // The window shows the report; a standard output that is not a terminal
  // gets it as a line, as in the terminal.
  void reportLine(std::string_view line) override {
    if (isatty(STDOUT_FILENO)) return;
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

 private:
  void takeEvents(std::vector<Key>& keys) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, keys);
  }

  void sleep(std::optional<int> milliseconds, std::vector<Key>& keys) override {
    SDL_Event event;
    bool arrived =
        milliseconds ? SDL_WaitEventTimeout(&event, *milliseconds) : SDL_WaitEvent(&event);
    if (arrived) handle(event, keys);
  }

  // Each frame and each wake-up: a window destroyed from outside ends the
  // game there, as a close does.
  void draw() override {
    draw(false);
    endIfDestroyed();
  }

  ToneOutput& toneOutput() override { return *sound_; }

  // The largest whole-number scale at which the window, frame included,
  // fits the display.
  void fitToDisplay() {
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
      top = left = bottom = right = 0;
    int scale = std::max(1, std::min((usable.w - left - right) / kScreenWidth,
                                     (usable.h - top - bottom) / kScreenHeight));
    SDL_SetWindowSize(window_, kScreenWidth * scale, kScreenHeight * scale);
    SDL_SetWindowPosition(window_, static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                          static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
  }

  void handle(const SDL_Event& event, std::vector<Key>& keys) {
    switch (event.type) {
      case SDL_SYSWMEVENT: {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == gGameWindow) {
          gGameWindowGone = true;
        }
        endIfDestroyed();
        break;
      }
      case SDL_QUIT:
        throw WindowClosed{};
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw WindowClosed{};
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          draw(true);
        }
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        if (isFullScreenToggle(key.sym, key.mod)) {
          if (!event.key.repeat) toggleFullScreen();
        } else if (isMuteToggle(key.sym, key.mod)) {
          if (!event.key.repeat) toggleMute();
          std::vector<Key> chord;  // the window's own key: only its text is dropped
          keys_.keyDown(key.sym, key.mod, event.key.repeat != 0, chord);
        } else {
          keys_.keyDown(key.sym, key.mod, event.key.repeat != 0, keys);
        }
        break;
      }
      case SDL_TEXTINPUT:
        keys_.text(event.text.text, keys);
        break;
      default:
        break;
    }
  }

  void toggleMute() {
    sound_->setMuted(!sound_->muted());
    showTitle();
  }

  void showTitle() {
    SDL_SetWindowTitle(window_, sound_->muted() ? "Vornakester (muted)" : "Vornakester");
  }

  // Full screen is the window manager's to grant. Without one that takes
  // the request, X leaves the window as it is: the window then covers the
  // display by itself, and goes back to where it was.
  void toggleFullScreen() {
    if (windowManagerTakesFullScreen()) {
      bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (windowed_) {
      // Smaller first, then moved: the window never reaches past the display.
      SDL_SetWindowSize(window_, windowed_->w, windowed_->h);
      SDL_SetWindowPosition(window_, windowed_->x, windowed_->y);
      windowed_.reset();
    } else {
      SDL_Rect was{};
      SDL_GetWindowPosition(window_, &was.x, &was.y);
      SDL_GetWindowSize(window_, &was.w, &was.h);
      SDL_Rect display{};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0)
        return;
      windowed_ = was;
      SDL_SetWindowPosition(window_, display.x, display.y);  // moved first, then larger
      SDL_SetWindowSize(window_, display.w, display.h);
      SDL_RaiseWindow(window_);
    }
    draw(true);
  }

  // Whether a window manager runs that says it takes full screen requests
  // (_NET_SUPPORTING_WM_CHECK names a window that names itself too, as a
  // manager that has ended leaves the root's property behind).
  bool windowManagerTakesFullScreen() {
    if (!xDisplay_) return true;
    Atom check = XInternAtom(xDisplay_, "_NET_SUPPORTING_WM_CHECK", False);
    auto checkWindowOf = [&](Window window) -> Window {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, left = 0;
      unsigned char* data = nullptr;
      Window named = 0;
      if (XGetWindowProperty(xDisplay_, window, check, 0, 1, False, XA_WINDOW, &type, &format,
                             &count, &left, &data) == Success &&
          data && format == 32 && count == 1) {
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
      }
      if (data) XFree(data);
      return named;
    };
    Window manager = checkWindowOf(DefaultRootWindow(xDisplay_));
    return manager != 0 && checkWindowOf(manager) == manager;
  }

  // A window destroyed by someone else ends the game as a close does, with
  // a line to say why.
  void endIfDestroyed() {
    if (!gGameWindowGone) return;
    if (!std::exchange(destroyedTold_, true))
      std::fputs("vornakester: the window was destroyed\n", stderr);
    throw WindowClosed{};
  }

  // Where the picture goes: the largest whole-number scale that fits the
  // size the window really has, centred, black around it. Without a window
  // manager X keeps the window's size when SDL asks for full screen, while
  // SDL takes the screen's size for it; X's answer is the one shown.
  SDL_Rect pictureArea() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    XWindowAttributes real{};
    if (xDisplay_ && gGameWindow && XGetWindowAttributes(xDisplay_, gGameWindow, &real)) {
      width = std::min(width, real.width);
      height = std::min(height, real.height);
    }
    int scale = std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
    return {(width - kScreenWidth * scale) / 2, (height - kScreenHeight * scale) / 2,
            kScreenWidth * scale, kScreenHeight * scale};
  }

  // Draws the frame when it looks different now (or always, when the
  // window lost its contents).
  // SDL's software renderer keeps the window's picture from one frame to
  // the next: there only the cells that changed are copied and scaled again
  // (a blinking cursor is one cell). Other renderers draw the whole frame.
  void draw(bool always) {
    bool changed = updatePixels();
    if (!changed && !always) return;
    common::PixelArea area = screen().changedArea();
    SDL_Rect rect{area.x, area.y, area.width, area.height};
    if (changed) {
      const std::uint32_t* first =
          &screen().pixels()[static_cast<std::size_t>(area.y * kScreenWidth + area.x)];
      SDL_UpdateTexture(texture_, &rect, first,
                        kScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
    }
    SDL_RendererInfo info{};
    bool keepsPicture = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) && !always && drawnWhole_;
    if (!keepsPicture) picture_ = pictureArea();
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

  // The game's random seed is the moment the program started, before SDL
  // took its time to open the window.
  TimeOfDay startTime_ = clock_.timeOfDay();
  std::unique_ptr<sdl_audio::SoundDevice> sound_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  ::Display* xDisplay_ = nullptr;  // the X connection, where SDL's video is X
  SDL_Rect picture_{0, 0, kScreenWidth, kScreenHeight};
  std::optional<SDL_Rect> windowed_;  // where the window was, while it covers the display itself
  bool destroyedTold_ = false;
  KeyMapper keys_;
  bool drawnWhole_ = false;
};

}  // namespace

bool displayNamed() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

std::unique_ptr<WindowSession> openWindowSession(std::string& error,
                                                 const common::SoundOptions& sound) {
  if (!displayNamed()) {
    error = "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  auto session = std::make_unique<SdlWindowSession>();
  if (!session->open(error, sound)) return nullptr;
  return session;
}

namespace {

class WindowFrontEnd final : public common::FrontEnd {
 public:
  std::optional<int> play(const common::FrontEndOptions& options, const common::PlayGame& game,
                          std::string& error) override {
    auto session = openWindowSession(error, options.sound);
    if (!session) return std::nullopt;
    try {
      return game(session->platform());
    } catch (const WindowClosed&) {
      return 0;
    }
  }
};

}  // namespace

std::unique_ptr<common::FrontEnd> windowFrontEnd() { return std::make_unique<WindowFrontEnd>(); }

}  // namespace platform::window
