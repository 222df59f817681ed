#include "platform/terminal/sound_device.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/common/square_wave.h"

namespace platform::terminal {

namespace {

// How long the device stays open after a run has played out: long enough for
// the last buffers to be heard, short against a wait at a prompt.
constexpr Nanos kLinger = 500'000'000;
// The most the end of the program waits for the device's thread. One that
// is stuck in a frozen sound server is left behind.
constexpr auto kExitWait = std::chrono::milliseconds(250);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class SdlAudioSystem final : public AudioSystem {
 public:
  SdlAudioSystem() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL's and ALSA's messages would land on the game's screen, or after
    // the end on the shell's, since the device's thread may outlast the session.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    snd_lib_error_set_handler(ignoreAlsaError);
  }

  // On the device's thread, which owns the system: SDL's data for the thread
  // (its error message) goes with it.
  ~SdlAudioSystem() override { SDL_TLSCleanup(); }

  // Only SDL's audio is started and stopped here, never SDL as a whole, so
  // that a window's video on the game's thread is left alone.
  bool open(RenderSamples render) override {
    std::lock_guard lock(sdlLock());
    render_ = std::move(render);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(common::kSampleRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = [](void* self, Uint8* stream, int length) {
      static_cast<SdlAudioSystem*>(self)->render_(reinterpret_cast<std::int16_t*>(stream),
                                                  static_cast<std::size_t>(length) / 2);
    };
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool lost() override {
    std::lock_guard lock(sdlLock());
    return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
  }

  // SDL's own audio thread keeps waking even while a device is paused, so a
  // device with nothing to play is closed, and SDL's audio with it (its ALSA
  // driver polls for new devices while it runs).
  void close() override {
    std::lock_guard lock(sdlLock());
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  RenderSamples render_;
  SDL_AudioDeviceID device_ = 0;
};

// What the game's thread, the device's thread and the audio callback share.
struct Schedule {
  explicit Schedule(Clock& c) : clock(c) {}

  void render(std::int16_t* out, std::size_t count) {
    std::lock_guard lock(mutex);
    if (ending) {
      std::fill(out, out + count, std::int16_t{0});  // the clock may be gone
      return;
    }
    // A new stream can lose its first milliseconds in the sound server: a
    // fresh device starts with a buffer of silence, well within the lag allowed.
    if (fresh) {
      fresh = false;
      std::fill(out, out + count, std::int16_t{0});
      return;
    }
    wave.catchUp(clock.now(), kLateSamples);
    wave.render(out, count);
  }

  Clock& clock;  // not touched once ending is set
  std::mutex mutex;
  std::condition_variable changed;
  common::SquareWave wave;
  bool fresh = false;     // the device has just opened
  bool newRun = false;    // a run has started since the device's thread last looked
  bool ending = false;    // the game is done with the device
  bool finished = false;  // the device's thread has closed the device
};

// The device's thread: opens the device at once, so that the first run finds
// it ready, keeps it open while a run plays and for kLinger after, and opens
// it again for the next run, in place of one that was lost too.
void driveDevice(const std::shared_ptr<Schedule>& shared, std::unique_ptr<AudioSystem> system) {
  Schedule& schedule = *shared;
  auto openDevice = [&schedule, &system] {
    {
      std::lock_guard lock(schedule.mutex);
      schedule.fresh = true;
    }
    return system->open(
        [&schedule](std::int16_t* out, std::size_t count) { schedule.render(out, count); });
  };
  bool open = openDevice();
  bool runSeen = false;
  std::unique_lock lock(schedule.mutex);
  while (!schedule.ending) {
    if (schedule.newRun) {
      schedule.newRun = false;
      runSeen = true;
      lock.unlock();
      if (open && system->lost()) {
        system->close();
        open = false;
      }
      if (!open) open = openDevice();
      lock.lock();
    } else if (open && runSeen) {
      Nanos closeAt = schedule.wave.endsAt() + kLinger;
      Nanos now = schedule.clock.now();
      if (now < closeAt) {
        schedule.changed.wait_for(lock, std::chrono::nanoseconds(closeAt - now));
        continue;
      }
      lock.unlock();
      system->close();
      open = false;
      lock.lock();
    } else {
      schedule.changed.wait(lock);
    }
  }
  lock.unlock();
  if (open) system->close();
  lock.lock();
  schedule.finished = true;
  schedule.changed.notify_all();
}

// Starts the device's thread with every signal blocked, so that it and the
// threads the sound system starts from it never take a signal: signals reach
// the game's own thread, whose handlers restore the terminal.
std::thread startWithSignalsBlocked(std::shared_ptr<Schedule> schedule,
                                    std::unique_ptr<AudioSystem> system) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread thread(driveDevice, std::move(schedule), std::move(system));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

class SoundDevice final : public ToneOutput {
 public:
  SoundDevice(Clock& clock, std::unique_ptr<AudioSystem> system)
      : schedule_(std::make_shared<Schedule>(clock)),
        thread_(startWithSignalsBlocked(schedule_, std::move(system))) {}

  ~SoundDevice() override {
    std::unique_lock lock(schedule_->mutex);
    schedule_->ending = true;
    schedule_->changed.notify_all();
    bool closed =
        schedule_->changed.wait_for(lock, kExitWait, [this] { return schedule_->finished; });
    lock.unlock();
    // The thread holds the schedule, so a thread left behind can finish safely.
    if (closed) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  void startRun() override {
    std::lock_guard lock(schedule_->mutex);
    schedule_->wave.startRun(schedule_->clock.now());
    schedule_->newRun = true;
    schedule_->changed.notify_all();
  }
  void append(const Tone& tone) override {
    std::lock_guard lock(schedule_->mutex);
    schedule_->wave.append(tone);
  }
  void stop() override {
    std::lock_guard lock(schedule_->mutex);
    schedule_->wave.stop();
    schedule_->changed.notify_all();
  }

 private:
  std::shared_ptr<Schedule> schedule_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioSystem> sdlAudioSystem() { return std::make_unique<SdlAudioSystem>(); }

std::timed_mutex& sdlLock() {
  // Never destroyed: a front end may hold it to the end of the program.
  static auto* lock = new std::timed_mutex;
  return *lock;
}

std::unique_ptr<ToneOutput> openSoundDevice(Clock& clock, std::unique_ptr<AudioSystem> system) {
  return std::make_unique<SoundDevice>(clock, std::move(system));
}

}  // namespace platform::terminal
