#include "platform/window/window_session.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/common/pixel_front_end.h"
#include "platform/posix/named_displays.h"
#include "platform/posix/report_line.h"
#include "platform/sdl_audio/sound_device.h"
#include "platform/window/full_screen.h"
#include "platform/window/sdl_keys.h"
#include "platform/window/sdl_video.h"
#include "platform/window/window_picture.h"
#include "platform/window/x_window.h"

namespace platform::window {

namespace {

// How long the end waits for SDL to be free of a sound device's thread that
// was left behind.
constexpr auto kSoundLetGo = std::chrono::milliseconds(100);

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
    picture_.reset();
    video_.reset();
    std::unique_lock sdl(sdl_audio::sdlLock(), kSoundLetGo);
    if (!sdl.owns_lock()) return;
    SDL_Quit();
    sdl.release();  // held to the end: SDL is gone for good
  }

  // SDL's video starts here on the game's thread before the sound device's
  // thread does, so their starts never overlap; where no window opens, no
  // sound device is made.
  bool open(std::string& error, const common::SoundOptions& sound) {
    if (!openVideo(video_.emplace(), error)) return false;
    picture_.emplace(video_->renderer, video_->texture);
    sound_ = sdl_audio::openSoundDevice(clock_, sound);
    showTitle();
    showWindow(*video_);
    return true;
  }

  // The game's screen starts empty, with the cursor at the top left.
  Platform platform() override { return {*this, *this, clock_, *sound_, true, {1, 1}, startTime_}; }

  // The window shows the report; a standard output that is not a terminal
  // gets it as a line, as in the terminal.
  void reportLine(std::string_view line) override { posix::reportToRedirectedOutput(line); }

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

  void handle(const SDL_Event& event, std::vector<Key>& keys) {
    switch (event.type) {
      case SDL_SYSWMEVENT:
        noteXEvent(*event.syswm.msg);
        endIfDestroyed();
        break;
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
          if (!event.key.repeat) {
            fullScreen_.toggle(video_->window);
            draw(true);
          }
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
    SDL_SetWindowTitle(video_->window, sound_->muted() ? "Vornakester (muted)" : "Vornakester");
  }

  // A window destroyed by someone else ends the game as a close does, with
  // a line to say why.
  void endIfDestroyed() {
    if (!gameWindowGone()) return;
    if (!std::exchange(destroyedTold_, true))
      std::fputs("vornakester: the window was destroyed\n", stderr);
    throw WindowClosed{};
  }

  // Draws the frame when it looks different now (or always, when the
  // window lost its contents).
  void draw(bool always) {
    bool changed = updatePixels();
    if (changed || always) picture_->draw(screen(), changed, always);
  }

  // The game's random seed is the moment the program started, before SDL
  // took its time to open the window.
  TimeOfDay startTime_ = clock_.timeOfDay();
  std::unique_ptr<sdl_audio::SoundDevice> sound_;
  std::optional<SdlVideo> video_;
  std::optional<WindowPicture> picture_;
  FullScreen fullScreen_;
  bool destroyedTold_ = false;
  KeyMapper keys_;
};

}  // namespace

std::unique_ptr<WindowSession> openWindowSession(std::string& error,
                                                 const common::SoundOptions& sound) {
  if (!posix::namedDisplays().any()) {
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
