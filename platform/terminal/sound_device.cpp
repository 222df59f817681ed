#include "platform/terminal/sound_device.h"

#include <SDL.h>

#include "platform/terminal/square_wave.h"

namespace platform::terminal {

namespace {

class SilentToneOutput final : public ToneOutput {
 public:
  void startRun() override {}
  void append(const Tone&) override {}
  void stop() override {}
};

// The audio callback renders the square wave on SDL's thread; the game's
// thread changes the schedule only with the device locked.
class SdlToneOutput final : public ToneOutput {
 public:
  // False when no device opens; SDL is then shut down again.
  bool open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL's messages would land on the game's screen.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
      SDL_Quit();
      return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kSampleRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = [](void* self, Uint8* stream, int length) {
      static_cast<SdlToneOutput*>(self)->wave_.render(reinterpret_cast<std::int16_t*>(stream),
                                                      static_cast<std::size_t>(length) / 2);
    };
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      SDL_Quit();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  ~SdlToneOutput() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_Quit();
  }

  void startRun() override {
    Lock lock(device_);
    wave_.startRun();
  }
  void append(const Tone& tone) override {
    Lock lock(device_);
    wave_.append(tone);
  }
  void stop() override {
    Lock lock(device_);
    wave_.stop();
  }

 private:
  struct Lock {
    explicit Lock(SDL_AudioDeviceID d) : device(d) { SDL_LockAudioDevice(device); }
    ~Lock() { SDL_UnlockAudioDevice(device); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    SDL_AudioDeviceID device;
  };

  SDL_AudioDeviceID device_ = 0;
  SquareWave wave_;
};

}  // namespace

std::unique_ptr<ToneOutput> openSoundDevice() {
  auto device = std::make_unique<SdlToneOutput>();
  if (device->open()) return device;
  return std::make_unique<SilentToneOutput>();
}

}  // namespace platform::terminal
