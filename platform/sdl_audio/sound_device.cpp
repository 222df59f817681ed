#include "platform/sdl_audio/sound_device.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/sdl_audio/sdl_library.h"
#include "platform/common/square_wave.h"
#include "platform/posix/ending_signals.h"

namespace platform::sdl_audio {

namespace {

using common::kSampleRate;
using common::sampleAt;
using common::SquareWave;

constexpr Nanos kNanosPerSecond = 1'000'000'000;
// How long the device stays open after a run has played out: long enough for
// the last buffers to be heard, short against a wait at a prompt.
constexpr Nanos kLinger = 500'000'000;
// The most the end of the program waits for the device's thread. One that
// is stuck in a frozen sound server is left behind.
constexpr auto kExitWait = std::chrono::milliseconds(250);

constexpr Nanos nanosOfSamples(std::int64_t samples) {
  return samples / kSampleRate * kNanosPerSecond +
         samples % kSampleRate * kNanosPerSecond / kSampleRate;
}

// A buffer is rendered for the moments from one buffer before its callback
// up to the callback, all of them past: a run that started up to the
// callback begins at its own sample, never in a buffer already handed over.
constexpr Nanos kLead = nanosOfSamples(static_cast<std::int64_t>(kBufferSamples));
constexpr Nanos kLateNanos = nanosOfSamples(kLateSamples);
// The latest a device that came up late may play what it was opened for.
constexpr Nanos kLongestLag = 5 * kNanosPerSecond;
// A new stream can lose its first milliseconds in the sound server: it
// begins with at least this much silence.
constexpr Nanos kFreshSilence = 5'000'000;
// Runs waiting for a device that is late: the oldest goes first.
constexpr std::size_t kMostRuns = 8;

class SdlAudioSystem final : public AudioSystem {
 public:
  // On the device's thread, which owns the system: SDL's data for the thread
  // (its error message) goes with it.
  ~SdlAudioSystem() override {
    if (sdl_) sdl_->tlsCleanup();
  }

  // Only SDL's audio is started and stopped here, never SDL as a whole, so
  // that a window's video on the game's thread is left alone.
  bool open(RenderSamples render) override {
    std::lock_guard lock(sdlLock());
    if (!sdl_) sdl_ = loadSdl();
    if (!sdl_) return false;
    render_ = std::move(render);
    if (sdl_->initSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kSampleRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = [](void* self, Uint8* stream, int length) {
      static_cast<SdlAudioSystem*>(self)->render_(reinterpret_cast<std::int16_t*>(stream),
                                                  static_cast<std::size_t>(length) / 2);
    };
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = sdl_->openAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      sdl_->quitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    sdl_->pauseAudioDevice(device_, 0);
    return true;
  }

  bool lost() override {
    std::lock_guard lock(sdlLock());
    return sdl_->getAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
  }

  // SDL's own audio thread keeps waking even while a device is paused, so a
  // device with nothing to play is closed, and SDL's audio with it (its ALSA
  // driver polls for new devices while it runs).
  void close() override {
    std::lock_guard lock(sdlLock());
    sdl_->closeAudioDevice(device_);
    device_ = 0;
    sdl_->quitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  const SdlFunctions* sdl_ = nullptr;
  RenderSamples render_;
  SDL_AudioDeviceID device_ = 0;
};

enum class DeviceState { Untried, Open, Missing };

// A run of tones and where it stands in the device's stream.
struct Run {
  SquareWave wave;
  Nanos start = 0;  // on the game's clock
  bool placed = false;
  std::int64_t at = 0;  // the stream sample at which it begins, once placed
};

// What the game's thread, the device's thread and the audio callback share.
//
// The samples of an open device form one stream, and the stream keeps to the
// game's clock: a run begins at the stream sample that its start on the
// clock maps to, so a run (a bell after a tune, say) lands on its tick
// whatever the buffers' edges. The map follows the earliest callbacks seen;
// a device that falls behind it leaves a hole in what plays. A device that
// comes up late (a sound server that has just started takes a second or
// two) plays the run it was opened for whole, late by as much, and the runs
// that follow while it still sounds keep their distance on the clock after it.
struct Schedule {
  explicit Schedule(Clock& c, common::SoundOptions s)
      : clock(c), volume(std::clamp(s.volume, 0, 100)), muted(s.muted || volume == 0) {}

  void render(std::int16_t* out, std::size_t count) {
    std::lock_guard lock(mutex);
    std::fill(out, out + count, std::int16_t{0});
    if (ending) return;  // the clock may be gone
    followClock(clock.now());
    const auto end = streamSample + static_cast<std::int64_t>(count);
    for (std::int64_t at = streamSample; at < end;) {
      while (runs.size() > 1 && !runs.front().wave.hasTones()) {
        runs.pop_front();
        runs.front().at = std::max(runs.front().at, at);  // never over the run before
      }
      Run& run = runs.front();
      if (!run.placed || !run.wave.hasTones()) break;
      at = std::max(at, std::min(run.at, end));
      std::int64_t length = std::min(end - at, run.wave.samplesLeft());
      if (length <= 0) break;
      std::int16_t* first = out + (at - streamSample);
      run.wave.render(first, static_cast<std::size_t>(length));
      if (volume < 100) {
        for (std::int16_t* p = first; p < first + length; ++p)
          *p = static_cast<std::int16_t>(*p * volume / 100);
      }
      at += length;
    }
    streamSample = end;
  }

  // Where this buffer stands against the clock, and where the runs just
  // begun start in it. The first buffer of a stream plays what is due at
  // once, but only the second shows the device's pace: a sound server that
  // has just started takes the first buffer and asks for the next a second
  // or two later, and then plays from that first buffer on.
  void followClock(Nanos now) {
    if (!sounding()) lag = 0;
    // The clock time of stream sample 0 that this buffer says.
    Nanos origin = now - kLead - nanosOfSamples(streamSample);
    if (streamSample == 0) {
      streamOrigin = origin;
      // What ended long before the device came up is not played any more.
      while (runs.size() > 1 && runs.front().wave.endsAt() < now - kLead - kLongestLag)
        runs.pop_front();
      Run& first = runs.front();
      if (!first.placed)
        lag = std::clamp<Nanos>(now - kLead - first.start + kFreshSilence, 0, kLongestLag);
    } else if (!anchored) {
      anchored = true;
      changed.notify_all();  // the device's thread learns how late it came up
      // A device that waited after its first buffer plays on from it, late
      // by as much (up to kLongestLag in all).
      Nanos waited = std::clamp<Nanos>(origin - streamOrigin, 0, kLongestLag - lag);
      lag += waited;
      streamOrigin += waited;
    }
    if (origin > streamOrigin + kLateNanos) {
      skip(sampleAt(origin - streamOrigin));
      streamOrigin = origin;
    } else if (origin < streamOrigin) {
      streamOrigin = origin;
    }
    for (Run& run : runs) {
      if (run.placed) continue;
      run.placed = true;
      Nanos here = streamOrigin + nanosOfSamples(streamSample) - lag;
      run.at = streamSample + (run.start > here ? sampleAt(run.start - here) : 0);
    }
  }

  // The device fell behind by samples: what it missed is not played.
  void skip(std::int64_t samples) {
    for (Run& run : runs) {
      if (!run.placed) continue;
      std::int64_t at = run.at - samples;
      if (at < streamSample) {
        run.wave.skip(streamSample - std::max(at, streamSample - samples));
        at = streamSample;
      }
      run.at = at;
    }
  }

  bool sounding() const { return runs.size() > 1 || runs.front().wave.hasTones(); }

  // A run from start on the clock. It cuts what still sounds from start on,
  // as a new tune on a PC's speaker does; one that starts exactly where the
  // run before ends (a bell after the bell before) continues that run, so
  // the two play as one tone. One that begins while the runs before still
  // have samples to play on the device (their last moments, or all of them
  // on a device that has not come up yet or came up late) waits for them and
  // begins on its own tick after them.
  void beginRun(Nanos start) {
    const SquareWave& before = runs.back().wave;
    if (!(before.hasTones() && before.endsAt() == start)) {
      bool sounds = before.hasTones() && before.endsAt() > start;
      if (sounding() && (!sounds || lag > 0 || !anchored)) {
        if (runs.size() == kMostRuns) runs.pop_front();
      } else {
        runs.clear();
      }
      runs.emplace_back();
      runs.back().wave.startRun(start);
      runs.back().start = start;
    }
    newRun = true;
    changed.notify_all();
  }

  void append(const Tone& tone) { runs.back().wave.append(tone); }

  void stop() {
    runs.assign(1, Run{});
    changed.notify_all();
  }

  // A device has just opened: its stream starts, and the runs it was opened
  // for have not yet been placed in it.
  void newStream() {
    anchored = false;
    streamSample = 0;
    lag = 0;
    for (Run& run : runs) run.placed = false;
  }

  // When what is to be played has played on the device.
  Nanos soundsUntil() const { return runs.back().wave.endsAt() + lag; }

  Clock& clock;  // not touched once ending is set
  const int volume;
  bool muted;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Run> runs{1};  // the one playing first; never empty
  DeviceState state = DeviceState::Untried;
  bool newRun = false;    // a run has started since the device's thread last looked
  bool ending = false;    // the game is done with the device
  bool finished = false;  // the device's thread has closed the device

  // The stream of the open device.
  Nanos openedAt = 0;             // on the game's clock
  bool anchored = false;          // streamOrigin holds: the device has asked for samples twice
  Nanos streamOrigin = 0;         // the clock time stream sample 0 stands for
  std::int64_t streamSample = 0;  // the next sample to render
  Nanos lag = 0;                  // how late the device came up for what sounds
};

// The device's thread: opens the device when a run starts, keeps it open
// while the run plays and for kLinger after, and opens it again for the next
// run, in place of one that was lost too.
void driveDevice(const std::shared_ptr<Schedule>& shared, std::unique_ptr<AudioSystem> system) {
  Schedule& schedule = *shared;
  bool open = false;
  std::unique_lock lock(schedule.mutex);
  auto openDevice = [&] {
    schedule.newStream();
    lock.unlock();
    bool opened = system->open(
        [&schedule](std::int16_t* out, std::size_t count) { schedule.render(out, count); });
    lock.lock();
    schedule.state = opened ? DeviceState::Open : DeviceState::Missing;
    schedule.openedAt = schedule.clock.now();
    if (!opened) schedule.stop();  // nothing will play it
    return opened;
  };
  while (!schedule.ending) {
    if (schedule.newRun) {
      schedule.newRun = false;
      if (schedule.muted) continue;
      lock.unlock();
      if (open && system->lost()) {
        system->close();
        open = false;
      }
      lock.lock();
      if (!open) open = openDevice();
    } else if (open) {
      Nanos closeAt = schedule.soundsUntil() + kLinger;
      // A device that has not yet asked for its second buffer may not have
      // played anything (a sound server that has just started can take two
      // seconds): it stays open until it asks, and then plays what it was
      // opened for late, for at most kLongestLag. Closed sooner, the run
      // would be lost, or heard only with the next one.
      if (!schedule.anchored) closeAt = std::max(closeAt, schedule.openedAt + kLongestLag + kLinger);
      Nanos now = schedule.clock.now();
      if (now < closeAt) {
        schedule.changed.wait_for(lock, std::chrono::nanoseconds(closeAt - now));
        continue;
      }
      lock.unlock();
      system->close();
      open = false;
      lock.lock();
      schedule.anchored = false;  // the stream has ended
    } else {
      schedule.changed.wait(lock);
    }
  }
  lock.unlock();
  if (open) system->close();
  system.reset();
  lock.lock();
  schedule.finished = true;
  schedule.changed.notify_all();
}

// Starts the device's thread with every signal blocked but the faults, so
// that it and the threads the sound system starts from it never take a
// signal sent to the program: those reach the game's own thread, whose
// handlers restore the terminal. A fault on these threads (a damaged library
// in dlopen, say) reaches the same handlers; blocked, it would kill the
// program at once with the terminal left raw.
std::thread startWithSignalsBlocked(std::shared_ptr<Schedule> schedule,
                                    std::unique_ptr<AudioSystem> system) {
  sigset_t all = posix::allButFaults();
  sigset_t previous;
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread thread(driveDevice, std::move(schedule), std::move(system));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

class SdlSoundDevice final : public SoundDevice {
 public:
  SdlSoundDevice(Clock& clock, common::SoundOptions options, std::unique_ptr<AudioSystem> system)
      : schedule_(std::make_shared<Schedule>(clock, options)), system_(std::move(system)) {}

  ~SdlSoundDevice() override {
    if (!thread_.joinable()) return;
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

  SdlSoundDevice(const SdlSoundDevice&) = delete;
  SdlSoundDevice& operator=(const SdlSoundDevice&) = delete;

  // The device's thread starts with the first run: a game that plays nothing
  // starts no thread and loads no SDL.
  void startRun(Nanos start) override {
    std::lock_guard lock(schedule_->mutex);
    if (schedule_->muted) return;
    if (!thread_.joinable()) thread_ = startWithSignalsBlocked(schedule_, std::move(system_));
    schedule_->beginRun(start);
  }
  void append(const Tone& tone) override {
    std::lock_guard lock(schedule_->mutex);
    if (!schedule_->muted) schedule_->append(tone);
  }
  void stop() override {
    std::lock_guard lock(schedule_->mutex);
    schedule_->stop();
  }

  bool heard() override {
    std::lock_guard lock(schedule_->mutex);
    return !schedule_->muted && schedule_->state == DeviceState::Open;
  }
  void setMuted(bool muted) override {
    std::lock_guard lock(schedule_->mutex);
    schedule_->muted = muted || schedule_->volume == 0;
    if (schedule_->muted) schedule_->stop();
  }
  bool muted() override {
    std::lock_guard lock(schedule_->mutex);
    return schedule_->muted;
  }

 private:
  std::shared_ptr<Schedule> schedule_;
  std::unique_ptr<AudioSystem> system_;  // the thread's, once it starts
  std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioSystem> sdlAudioSystem() { return std::make_unique<SdlAudioSystem>(); }

std::timed_mutex& sdlLock() {
  // Never destroyed: a front end may hold it to the end of the program.
  static auto* lock = new std::timed_mutex;
  return *lock;
}

std::unique_ptr<SoundDevice> openSoundDevice(Clock& clock, common::SoundOptions options,
                                             std::unique_ptr<AudioSystem> system) {
  return std::make_unique<SdlSoundDevice>(clock, options, std::move(system));
}

}  // namespace platform::sdl_audio
