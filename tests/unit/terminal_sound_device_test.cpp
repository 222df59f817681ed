// The sound device: the square wave it plays (through SDL's disk driver,
// which writes every sample to a file), how it keeps to the game's clock, and
// how it opens, closes and lets go of the audio system without ever holding
// the game up (through a fake audio system the test drives).
#include <SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/square_wave.h"
#include "platform/common/system_clock.h"
#include "platform/terminal/sound_device.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using platform::Nanos;
using platform::Tone;
using platform::common::kAmplitude;
using platform::common::kSampleRate;
using platform::common::sampleOfTick;
using platform::common::SquareWave;
using platform::terminal::kBufferSamples;

constexpr std::uint16_t kTicks = 58;
constexpr std::uint16_t kDivisor = 1193;  // about 1000 Hz: a half period is 23.998 samples
constexpr auto kSlack = platform::terminal::kLateSamples;

// Sample i of the tone: high in the even half periods of 1193 / 1,193,180 s, low in the odd.
std::int16_t toneSample(std::int64_t i) {
  std::int64_t halves = i * platform::kPitClock * 2 / (kSampleRate * kDivisor);
  return halves % 2 == 0 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
}

// The nanosecond at which a sample of a run is due.
Nanos nanosOfSample(std::int64_t sample) { return sample * 1'000'000'000 / kSampleRate + 1; }

class ManualClock final : public platform::Clock {
 public:
  Nanos now() override { return now_; }
  platform::TimeOfDay timeOfDay() override { return {}; }
  void set(Nanos t) { now_ = t; }

 private:
  std::atomic<Nanos> now_ = 0;
};

// Runs body in a child process, since SDL's driver is chosen through the
// environment: its wait status.
int statusInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Runs in a child.
int playToFile(const std::string& folder, const std::string& path) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  int watch = inotify_init1(IN_CLOEXEC);
  if (inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY) < 0) return 2;
  ManualClock clock;  // held at the run's start: nothing is ever due in the past
  auto device = platform::terminal::openSoundDevice(clock);
  device->startRun();
  device->append({kTicks, kDivisor, true});
  device->append({kTicks, 0, false});
  // The tone, the silence after it and a few buffers of slack.
  const off_t enough = 2 * (sampleOfTick(2 * kTicks) + 4 * kSlack);
  struct stat file {};
  while (stat(path.c_str(), &file) != 0 || file.st_size < enough) {
    char events[4096];
    if (read(watch, events, sizeof events) <= 0) return 3;
  }
  device.reset();
  return 0;
}

TEST(SoundDevice, PlaysTonesAsTheExactSquareWave) {
  testing_support::TempFolder folder("vornakester-sound");
  std::string path = folder.path() + "/played.raw";
  int status = statusInChild([&] { return playToFile(folder.path(), path); });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

  // Silence until the callback after startRun, then the tone from its first sample.
  std::size_t start = 0;
  while (start < samples.size() && samples[start] == 0) ++start;
  const std::size_t length = static_cast<std::size_t>(sampleOfTick(kTicks));
  ASSERT_GE(samples.size(), start + length + 1000) << "too little was played";
  for (std::size_t i = 0; i < length; ++i) {
    ASSERT_EQ(samples[start + i], toneSample(static_cast<std::int64_t>(i)))
        << "sample " << i << " of the tone";
  }
  for (std::size_t i = start + length; i < samples.size(); ++i)
    ASSERT_EQ(samples[i], 0) << "sample " << i - start - length << " after the tone";
}

// Buffers asked for at given moments of a run: where in the run each one starts.
struct CatchUpCase {
  const char* name;
  std::vector<std::int64_t> askedAt;   // the sample the game's clock is at for each buffer
  std::vector<std::int64_t> startsAt;  // the run sample each buffer begins with
};

TEST(SquareWave, KeepsToTheGameClockWhenTheDeviceIsLate) {
  const auto b = static_cast<std::int64_t>(kBufferSamples);
  const std::int64_t late = kSlack;  // how far behind the clock a buffer may be asked for
  const CatchUpCase cases[] = {
      {"buffers on time play on from where they were", {0, b, 2 * b, 3 * b}, {0, b, 2 * b, 3 * b}},
      {"buffers asked for as late as allowed are still played whole", {late, late + b}, {0, b}},
      {"a device opened late starts where the clock has got to", {10 * b}, {10 * b - late}},
      {"a missed deadline leaves a hole, not a shift",
       {0, b, 6 * b, 7 * b},
       {0, b, 6 * b - late, 7 * b - late}},
      {"late buffer after late buffer never lags further",
       {late + b, late + 3 * b, late + 5 * b},
       {b, 3 * b, 5 * b}},
  };
  // One long tone, so every run sample has a known value.
  const std::uint16_t ticks = 2000;
  for (const CatchUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    SquareWave wave;
    wave.startRun(0);
    wave.append({ticks, kDivisor, true});
    for (std::size_t k = 0; k < c.askedAt.size(); ++k) {
      wave.catchUp(nanosOfSample(c.askedAt[k]), kSlack);
      std::vector<std::int16_t> buffer(kBufferSamples);
      wave.render(buffer.data(), buffer.size());
      for (std::size_t i = 0; i < buffer.size(); ++i) {
        ASSERT_EQ(buffer[i], toneSample(c.startsAt[k] + static_cast<std::int64_t>(i)))
            << "buffer " << k << " sample " << i;
      }
    }
  }
}

TEST(SquareWave, EndsWhereTheGameClockSaysTheRunEnds) {
  SquareWave wave;
  const Nanos start = 5'000'000'000;
  wave.startRun(start);
  EXPECT_EQ(wave.endsAt(), start);
  wave.append({1193, kDivisor, true});
  wave.append({1, 0, false});
  // 1194 ticks of 2048 / 1,193,180 s: 2.0494074656... s, rounded up to the nanosecond.
  EXPECT_EQ(wave.endsAt(), start + 2'049'407'466);
  wave.stop();
  EXPECT_EQ(wave.endsAt(), start);
}

// An audio system the test holds: open and close can be made to block, as
// they do on a frozen sound server, and the test plays the audio thread.
class FakeAudio {
 public:
  struct System final : platform::terminal::AudioSystem {
    explicit System(std::shared_ptr<FakeAudio> a) : audio(std::move(a)) {}
    bool open(platform::terminal::RenderSamples render) override {
      return audio->open(std::move(render));
    }
    bool lost() override { return audio->lost; }  // until the next open
    void close() override { audio->close(); }
    std::shared_ptr<FakeAudio> audio;
  };

  static std::shared_ptr<FakeAudio> make() { return std::make_shared<FakeAudio>(); }
  std::unique_ptr<platform::terminal::AudioSystem> system(const std::shared_ptr<FakeAudio>& self) {
    return std::make_unique<System>(self);
  }

  bool open(platform::terminal::RenderSamples render) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !openBlocks_; });
    render_ = std::move(render);
    lost = false;
    ++opens_;
    isOpen_ = true;
    changed_.notify_all();
    return true;
  }
  void close() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !closeBlocks_; });
    ++closes_;
    isOpen_ = false;
    changed_.notify_all();
  }

  void blockOpen(bool on) { set(openBlocks_, on); }
  void blockClose(bool on) { set(closeBlocks_, on); }
  // Waits (a few seconds at most) until open and close have been called so often.
  bool waitFor(int opens, int closes) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return opens_ >= opens && closes_ >= closes; });
  }
  int opens() {
    std::lock_guard lock(mutex_);
    return opens_;
  }
  int closes() {
    std::lock_guard lock(mutex_);
    return closes_;
  }
  // One buffer, as the audio thread of the open device would ask for it.
  std::vector<std::int16_t> pull() {
    std::lock_guard lock(mutex_);
    std::vector<std::int16_t> buffer(kBufferSamples);
    if (isOpen_) render_(buffer.data(), buffer.size());
    return buffer;
  }

  std::atomic<bool> lost = false;

 private:
  void set(bool& flag, bool on) {
    std::lock_guard lock(mutex_);
    flag = on;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  platform::terminal::RenderSamples render_;
  bool openBlocks_ = false;
  bool closeBlocks_ = false;
  bool isOpen_ = false;
  int opens_ = 0;
  int closes_ = 0;
};

template <typename F>
std::chrono::milliseconds timed(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

TEST(SoundDevice, NeverWaitsForASoundSystemThatDoesNotAnswer) {
  auto audio = FakeAudio::make();
  audio->blockOpen(true);  // a frozen sound server
  ManualClock clock;
  std::unique_ptr<platform::ToneOutput> device;
  EXPECT_LT(
      timed([&] { device = platform::terminal::openSoundDevice(clock, audio->system(audio)); }),
      200ms);
  EXPECT_LT(timed([&] {
              device->startRun();
              device->append({kTicks, kDivisor, true});
              device->stop();
            }),
            200ms);
  EXPECT_LT(timed([&] { device.reset(); }), 500ms) << "the end waited for the device's thread";
  EXPECT_EQ(audio->opens(), 0);
  audio->blockOpen(false);  // the thread left behind finishes and closes what it opened
  EXPECT_TRUE(audio->waitFor(1, 1));
}

TEST(SoundDevice, LeavesADeviceThatCannotBeClosedAtTheEnd) {
  auto audio = FakeAudio::make();
  ManualClock clock;
  auto device = platform::terminal::openSoundDevice(clock, audio->system(audio));
  ASSERT_TRUE(audio->waitFor(1, 0));
  audio->blockClose(true);  // its audio thread hangs in the sound server
  EXPECT_LT(timed([&] { device.reset(); }), 500ms);
  audio->blockClose(false);
  EXPECT_TRUE(audio->waitFor(1, 1));
}

TEST(SoundDevice, PlaysWhatWasAskedForBeforeItOpenedFromTheGameClock) {
  auto audio = FakeAudio::make();
  audio->blockOpen(true);
  ManualClock clock;
  auto device = platform::terminal::openSoundDevice(clock, audio->system(audio));
  device->startRun();
  device->append({kTicks, kDivisor, true});
  device->append({kTicks, 0, false});
  // The device comes up well into the tone: the part already due is skipped.
  const std::int64_t openedAt = 1000 + kSlack;
  clock.set(nanosOfSample(openedAt));
  audio->blockOpen(false);
  ASSERT_TRUE(audio->waitFor(1, 0));
  EXPECT_EQ(audio->pull(), std::vector<std::int16_t>(kBufferSamples))
      << "a fresh device starts silent";
  std::vector<std::int16_t> buffer = audio->pull();
  const std::int64_t length = sampleOfTick(kTicks);
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(buffer.size()); ++i) {
    std::int64_t at = openedAt - kSlack + i;
    ASSERT_EQ(buffer[static_cast<std::size_t>(i)], at < length ? toneSample(at) : 0)
        << "run sample " << at;
  }
}

TEST(SoundDevice, ClosesWhenTheRunIsOverAndOpensForTheNext) {
  auto audio = FakeAudio::make();
  platform::common::SystemClock clock;
  auto device = platform::terminal::openSoundDevice(clock, audio->system(audio));
  ASSERT_TRUE(audio->waitFor(1, 0));
  device->startRun();
  device->append({3, kDivisor, true});
  ASSERT_TRUE(audio->waitFor(1, 1)) << "the device stayed open with nothing to play";
  device->startRun();
  device->append({3, kDivisor, true});
  EXPECT_TRUE(audio->waitFor(2, 2));
}

TEST(SoundDevice, ReopensALostDeviceAtTheNextRun) {
  auto audio = FakeAudio::make();
  ManualClock clock;  // never moves on: the run never ends, nothing closes for idleness
  auto device = platform::terminal::openSoundDevice(clock, audio->system(audio));
  device->startRun();
  device->append({kTicks, kDivisor, true});
  ASSERT_TRUE(audio->waitFor(1, 0));
  audio->lost = true;  // the sound server was restarted
  device->startRun();
  device->append({kTicks, kDivisor, true});
  ASSERT_TRUE(audio->waitFor(2, 1));
  audio->pull();  // the fresh device's silence
  EXPECT_EQ(audio->pull()[0], kAmplitude) << "the new device plays the new run";
}

// Whether SDL has one of its subsystems running, asked as the device's
// thread asks SDL anything.
bool sdlRuns(Uint32 subsystem) {
  std::lock_guard lock(platform::terminal::sdlLock());
  return SDL_WasInit(subsystem) != 0;
}

bool waitUntil(const std::function<bool()>& condition) {
  auto until = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Runs in a child: SDL's video started first, as the window starts it, then
// the device opened, a short tune played and the device closed after it.
int videoOutlivesTheDevice() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 2;
  platform::common::SystemClock clock;
  auto device = platform::terminal::openSoundDevice(clock);
  if (!waitUntil([] { return sdlRuns(SDL_INIT_AUDIO); })) return 3;
  device->startRun();
  device->append({58, kDivisor, true});
  if (!waitUntil([] { return !sdlRuns(SDL_INIT_AUDIO); })) return 4;
  device.reset();
  bool videoRuns = sdlRuns(SDL_INIT_VIDEO) && sdlRuns(SDL_INIT_EVENTS);
  SDL_Window* window = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return videoRuns && window ? 0 : 1;
}

// The device starts and stops SDL's audio only: a window's video goes on.
TEST(SoundDevice, ClosingLeavesTheRestOfSdlRunning) {
  int status = statusInChild(videoOutlivesTheDevice);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Context switches of every thread of this process so far.
long contextSwitches() {
  long total = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream status(std::string("/proc/self/task/") + task->d_name + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos)
        total += std::atol(line.substr(line.find(':') + 1).c_str());
    }
  }
  closedir(tasks);
  return total;
}

// Runs in a child: SDL's dummy driver, a short tune, then the wait at a prompt.
int wakeUpsWhileWaiting() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::common::SystemClock clock;
  auto device = platform::terminal::openSoundDevice(clock);
  device->startRun();
  device->append({58, kDivisor, true});
  std::this_thread::sleep_for(1500ms);  // the tune, and the device let go of after it
  long before = contextSwitches();
  std::this_thread::sleep_for(1s);
  long wakeUps = contextSwitches() - before;
  device.reset();
  return wakeUps < 5 ? 0 : 1;
}

TEST(SoundDevice, AWaitingGameHasNoAudioWakeUps) {
  int status = statusInChild(wakeUpsWhileWaiting);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
