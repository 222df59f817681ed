// The sound device: the square wave it plays (through SDL's disk driver,
// which writes every sample to a file), how its stream keeps to the game's
// clock, muting and loudness, and how it opens, closes and lets go of the
// audio system without ever holding the game up (through a fake audio system
// the test drives).
#include <SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/sdl_audio/sound_device.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using platform::Nanos;
using platform::Tone;
using platform::sdl_audio::kBufferSamples;
using platform::common::kAmplitude;
using platform::common::kSampleRate;
using platform::common::sampleAt;
using platform::common::sampleOfTick;
using platform::common::SquareWave;

constexpr std::uint16_t kTicks = 58;
constexpr std::uint16_t kDivisor = 1193;  // about 1000 Hz: a half period is 23.998 samples
constexpr auto kSlack = platform::sdl_audio::kLateSamples;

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
  auto device = platform::sdl_audio::openSoundDevice(clock);
  device->startRun(clock.now());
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
  struct System final : platform::sdl_audio::AudioSystem {
    explicit System(std::shared_ptr<FakeAudio> a) : audio(std::move(a)) {}
    bool open(platform::sdl_audio::RenderSamples render) override {
      return audio->open(std::move(render));
    }
    bool lost() override { return audio->lost; }  // until the next open
    void close() override { audio->close(); }
    std::shared_ptr<FakeAudio> audio;
  };

  static std::shared_ptr<FakeAudio> make() { return std::make_shared<FakeAudio>(); }
  std::unique_ptr<platform::sdl_audio::AudioSystem> system(const std::shared_ptr<FakeAudio>& self) {
    return std::make_unique<System>(self);
  }

  bool open(platform::sdl_audio::RenderSamples render) {
    std::unique_lock lock(mutex_);
    ++tries_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !openBlocks_; });
    ++opens_;
    changed_.notify_all();
    if (noDevice) return false;
    render_ = std::move(render);
    lost = false;
    isOpen_ = true;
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
  // Waits (a few seconds at most) until open has been called.
  bool waitForTry() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return tries_ > 0; });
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
  std::atomic<bool> noDevice = false;  // open finds no device

 private:
  void set(bool& flag, bool on) {
    std::lock_guard lock(mutex_);
    flag = on;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  platform::sdl_audio::RenderSamples render_;
  bool openBlocks_ = false;
  bool closeBlocks_ = false;
  bool isOpen_ = false;
  int tries_ = 0;
  int opens_ = 0;
  int closes_ = 0;
};

bool waitUntil(const std::function<bool()>& condition) {
  auto until = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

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
  std::unique_ptr<platform::sdl_audio::SoundDevice> device;
  EXPECT_LT(timed([&] {
              device = platform::sdl_audio::openSoundDevice(clock, {}, audio->system(audio));
            }),
            200ms);
  EXPECT_LT(timed([&] {
              device->startRun(clock.now());
              device->append({kTicks, kDivisor, true});
              device->stop();
            }),
            200ms);
  ASSERT_TRUE(audio->waitForTry());
  EXPECT_LT(timed([&] { device.reset(); }), 500ms) << "the end waited for the device's thread";
  EXPECT_EQ(audio->opens(), 0);
  audio->blockOpen(false);  // the thread left behind finishes and closes what it opened
  EXPECT_TRUE(audio->waitFor(1, 1));
}

TEST(SoundDevice, LeavesADeviceThatCannotBeClosedAtTheEnd) {
  auto audio = FakeAudio::make();
  ManualClock clock;
  auto device = platform::sdl_audio::openSoundDevice(clock, {}, audio->system(audio));
  device->startRun(clock.now());
  device->append({kTicks, kDivisor, true});
  ASSERT_TRUE(audio->waitFor(1, 0));
  audio->blockClose(true);  // its audio thread hangs in the sound server
  EXPECT_LT(timed([&] { device.reset(); }), 500ms);
  audio->blockClose(false);
  EXPECT_TRUE(audio->waitFor(1, 1));
}

// A device driven buffer by buffer on a clock the test sets: the stream it
// played, and where in it each run was heard.
class Stream {
 public:
  explicit Stream(platform::common::SoundOptions settings = {})
      : audio_(FakeAudio::make()),
        device_(platform::sdl_audio::openSoundDevice(clock_, settings, audio_->system(audio_))) {}

  platform::sdl_audio::SoundDevice& device() { return *device_; }
  FakeAudio& audio() { return *audio_; }
  // The clock, in samples since 0.
  void at(std::int64_t sample) { clock_.set(nanosOfSample(sample)); }
  Nanos now() { return clock_.now(); }
  // A run of one tone of ticks, started now; waits until the device is open.
  void run(std::uint16_t ticks) {
    device_->startRun(clock_.now());
    device_->append({ticks, kDivisor, true});
    ASSERT_TRUE(audio_->waitFor(1, 0));
  }
  // The device asks for a buffer at this moment of the clock.
  void pullAt(std::int64_t sample) {
    at(sample);
    std::vector<std::int16_t> buffer = audio_->pull();
    played.insert(played.end(), buffer.begin(), buffer.end());
  }
  // Where sound begins in what was played, at or after from; -1: nowhere.
  std::int64_t soundFrom(std::int64_t from) const {
    for (auto i = static_cast<std::size_t>(from); i < played.size(); ++i)
      if (played[i] != 0) return static_cast<std::int64_t>(i);
    return -1;
  }
  std::int64_t soundEnd(std::int64_t from) const {
    auto i = static_cast<std::size_t>(from);
    while (i < played.size() && played[i] != 0) ++i;
    return static_cast<std::int64_t>(i);
  }
  // Whether played holds the tone's samples first to first + count at at.
  ::testing::AssertionResult toneAt(std::int64_t at, std::int64_t first, std::int64_t count) const {
    if (first < 0) return ::testing::AssertionFailure() << "tone sample " << first;
    for (std::int64_t i = 0; i < count; ++i) {
      auto k = static_cast<std::size_t>(at + i);
      if (k >= played.size()) return ::testing::AssertionFailure() << "only " << played.size();
      if (played[k] != toneSample(first + i))
        return ::testing::AssertionFailure() << "tone sample " << first + i << " at " << at + i;
    }
    return ::testing::AssertionSuccess();
  }

  std::vector<std::int16_t> played;

 private:
  ManualClock clock_;
  std::shared_ptr<FakeAudio> audio_;
  std::unique_ptr<platform::sdl_audio::SoundDevice> device_;
};

const auto kB = static_cast<std::int64_t>(kBufferSamples);

TEST(SoundDevice, StartsEachRunOnItsOwnSampleNotAtABuffersEdge) {
  // The two runs start 2.5 buffers apart on the clock, the second one
  // between two callbacks, as a bell after a tune does.
  const std::int64_t second = 3 * kB + 517;
  Stream stream;
  stream.at(0);
  stream.run(kTicks);
  for (std::int64_t k = 0; k < 3; ++k) stream.pullAt(k * kB);
  stream.at(second);
  stream.device().startRun(stream.now());
  stream.device().append({kTicks, kDivisor, true});
  for (std::int64_t k = 3; k * kB < second + 2 * sampleOfTick(kTicks); ++k)
    stream.pullAt(k * kB + kB / 4);  // a little late, as callbacks are
  std::int64_t first = stream.soundFrom(0);
  ASSERT_GE(first, 0);
  std::int64_t next = stream.soundFrom(stream.soundEnd(first));
  ASSERT_GE(next, 0) << "the second run was not heard";
  EXPECT_NEAR(static_cast<double>(next - first), static_cast<double>(second), 1.0)
      << "the second run moved against the first";
  EXPECT_TRUE(stream.toneAt(next, 0, sampleOfTick(kTicks)));
}

TEST(SoundDevice, FollowsTheDevicesBuffersAndLeavesAHoleWhereItFellBehind) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> pulls;  // when each buffer is asked for, in samples
    std::int64_t lastStartsAt;        // the run sample the last buffer begins with
  };
  const Case cases[] = {
      {"buffers on time play on", {0, kB, 2 * kB, 3 * kB}, 2 * kB},
      {"a buffer as late as allowed still plays on", {0, kB, 2 * kB, 3 * kB + kSlack}, 2 * kB},
      {"a buffer later than that skips what it missed",
       {0, kB, 2 * kB, 4 * kB + kSlack},
       3 * kB + kSlack},
      {"buffers that came early do not shift the run", {0, kB, kB + 10, 2 * kB + 10}, 2 * kB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream stream;
    stream.at(0);
    stream.run(2000);  // one long tone, so every run sample is known
    for (std::int64_t at : c.pulls) stream.pullAt(at);
    std::int64_t first = stream.soundFrom(0);
    ASSERT_GE(first, 0);
    // Within a sample: the clock counts nanoseconds, the stream samples.
    const std::int64_t last = static_cast<std::int64_t>(stream.played.size()) - kB;
    const std::int64_t expected = c.lastStartsAt - (first - kB);
    EXPECT_TRUE(stream.toneAt(last, expected, kB) || stream.toneAt(last, expected - 1, kB) ||
                stream.toneAt(last, expected + 1, kB))
        << "the last buffer does not begin with run sample " << expected;
  }
}

TEST(SoundDevice, PlaysTheRunWholeOnADeviceThatCameUpLate) {
  // A sound server that has just started asks for its first buffer a second
  // or two after the device opened: the tune is played from its first note.
  const std::uint16_t ticks = 1000;  // 1.72 s
  const std::int64_t length = sampleOfTick(ticks);
  const std::int64_t cameUp = sampleAt(1'700'000'000);
  Stream stream;
  stream.audio().blockOpen(true);
  stream.at(0);
  stream.device().startRun(stream.now());
  stream.device().append({ticks, kDivisor, true});
  stream.audio().blockOpen(false);
  ASSERT_TRUE(stream.audio().waitFor(1, 0));
  stream.pullAt(cameUp);
  stream.pullAt(cameUp + kB);
  // The next tune, begun on the clock a little after the first ended there,
  // while the late device has only begun to play the first.
  const std::int64_t secondStart = cameUp + kB + 500;
  ASSERT_GT(secondStart, length);
  stream.at(secondStart);
  stream.device().startRun(stream.now());
  stream.device().append({ticks, kDivisor, true});
  for (std::int64_t k = 2; k * kB < 2 * length + 4 * kB; ++k) stream.pullAt(cameUp + k * kB);

  std::int64_t first = stream.soundFrom(0);
  ASSERT_GE(first, 0);
  EXPECT_TRUE(stream.toneAt(first, 0, length)) << "the first tune was cut";
  std::int64_t second = stream.soundFrom(stream.soundEnd(first));
  ASSERT_GE(second, 0) << "the second tune was not heard";
  EXPECT_TRUE(stream.toneAt(second, 0, length)) << "the second tune was cut";
  EXPECT_NEAR(static_cast<double>(second - first), static_cast<double>(secondStart), 1.0)
      << "the tunes moved against each other";
}

// A run started at sample 0 on a device whose open took opened samples, and
// the device's first buffer asked for as it came up.
void startRunOnADeviceOpenedAfter(Stream& stream, std::int64_t opened) {
  stream.audio().blockOpen(true);
  stream.at(0);
  stream.device().startRun(stream.now());
  stream.device().append({kTicks, kDivisor, true});
  stream.at(opened);
  stream.audio().blockOpen(false);
  ASSERT_TRUE(stream.audio().waitFor(1, 0));
  stream.pullAt(opened);
}

// The run a device was opened for is heard from the device's first buffer
// on: a buffer after the run began, or after the 5 ms of silence a new
// stream begins with from a device that took longer than that to come up.
TEST(SoundDevice, AFreshDeviceBeginsTheRunInItsFirstBuffer) {
  for (std::int64_t opened : {std::int64_t{0}, kB / 3, kB, 3 * kB}) {
    SCOPED_TRACE("opened after " + std::to_string(opened) + " samples");
    Stream stream;
    startRunOnADeviceOpenedAfter(stream, opened);
    if (HasFatalFailure()) return;
    stream.pullAt(opened + kB);
    // Within a sample: the clock counts nanoseconds, the stream samples.
    const std::int64_t from = stream.soundFrom(0);
    const std::int64_t expected = std::max(sampleAt(5'000'000), kB - opened);
    EXPECT_NEAR(static_cast<double>(from), static_cast<double>(expected), 1.0);
    EXPECT_TRUE(stream.toneAt(from, 0, kB));
  }
}

TEST(SoundDevice, ABellThatComesWhileOneSoundsStartsWhenItEnds) {
  Stream stream;
  stream.at(0);
  stream.run(kTicks);
  stream.pullAt(0);
  stream.pullAt(kB);
  stream.at(kB + 300);  // the first bell still sounds: the second starts as it ends
  stream.device().startRun(nanosOfSample(0) + platform::tickNanos(kTicks));
  stream.device().append({kTicks, kDivisor, true});
  const std::int64_t length = sampleOfTick(kTicks);
  for (std::int64_t k = 2; k * kB < 2 * length + 2 * kB; ++k) stream.pullAt(k * kB);
  std::int64_t first = stream.soundFrom(0);
  ASSERT_GE(first, 0);
  EXPECT_TRUE(stream.toneAt(first, 0, length));
  EXPECT_TRUE(stream.toneAt(first + length, 0, length))
      << "the second bell did not follow the first";
  EXPECT_EQ(stream.soundEnd(first + length), first + sampleOfTick(2 * kTicks));
}

// The first bell after the device was let go opens it anew, and a sound
// server may ask for the first buffer late; a second bell started where the
// first ends still follows it without a break.
TEST(SoundDevice, ABellThatStartsAsTheOneBeforeEndsFollowsItOnADeviceThatCameUpLate) {
  const std::int64_t cameUp = sampleAt(90'000'000);
  Stream stream;
  stream.audio().blockOpen(true);
  stream.at(0);
  stream.device().startRun(stream.now());
  stream.device().append({kTicks, kDivisor, true});
  stream.audio().blockOpen(false);
  ASSERT_TRUE(stream.audio().waitFor(1, 0));
  stream.at(cameUp / 2);  // rung while the first sounds on the clock
  stream.device().startRun(nanosOfSample(0) + platform::tickNanos(kTicks));
  stream.device().append({kTicks, kDivisor, true});
  const std::int64_t length = sampleOfTick(kTicks);
  for (std::int64_t k = 0; k * kB < 2 * length + 2 * kB; ++k) stream.pullAt(cameUp + k * kB);
  std::int64_t first = stream.soundFrom(0);
  ASSERT_GE(first, 0);
  EXPECT_TRUE(stream.toneAt(first, 0, length)) << "the first bell was cut";
  EXPECT_TRUE(stream.toneAt(first + length, 0, length)) << "the second did not follow it";
  EXPECT_EQ(stream.soundEnd(first + length), first + sampleOfTick(2 * kTicks));
}

TEST(SoundDevice, PlaysAtTheVolumeAsked) {
  Stream stream({false, 40});
  stream.at(0);
  stream.run(kTicks);
  stream.pullAt(0);
  stream.pullAt(kB);
  stream.pullAt(2 * kB);
  std::int64_t first = stream.soundFrom(0);
  ASSERT_GE(first, 0);
  EXPECT_EQ(stream.played[static_cast<std::size_t>(first)], kAmplitude * 40 / 100);
}

TEST(SoundDevice, MutedItOpensNothingAndIsNotHeard) {
  for (platform::common::SoundOptions settings :
       {platform::common::SoundOptions{true, 100}, platform::common::SoundOptions{false, 0}}) {
    SCOPED_TRACE(settings.volume);
    auto audio = FakeAudio::make();
    ManualClock clock;
    auto device = platform::sdl_audio::openSoundDevice(clock, settings, audio->system(audio));
    EXPECT_TRUE(device->muted());
    EXPECT_FALSE(device->heard());
    device->startRun(clock.now());
    device->append({kTicks, kDivisor, true});
    device.reset();
    EXPECT_EQ(audio->opens(), 0);
  }
}

TEST(SoundDevice, MutingSilencesAtOnceAndTheNextRunAfterUnmutingPlays) {
  Stream stream;
  stream.at(0);
  stream.run(2000);
  stream.pullAt(0);
  stream.pullAt(kB);
  ASSERT_GE(stream.soundFrom(0), 0);
  stream.device().setMuted(true);
  EXPECT_TRUE(stream.device().muted());
  EXPECT_FALSE(stream.device().heard());
  std::size_t mutedFrom = stream.played.size();
  stream.pullAt(2 * kB);
  stream.device().setMuted(false);
  stream.pullAt(3 * kB);
  EXPECT_EQ(stream.soundFrom(static_cast<std::int64_t>(mutedFrom)), -1)
      << "the muted run came back";
  stream.at(4 * kB);
  stream.device().startRun(stream.now());
  stream.device().append({kTicks, kDivisor, true});
  for (std::int64_t k = 4; k < 8; ++k) stream.pullAt(k * kB);
  EXPECT_GE(stream.soundFrom(static_cast<std::int64_t>(mutedFrom)), 0);
}

TEST(SoundDevice, IsHeardOnceTheLastTryFoundADevice) {
  auto audio = FakeAudio::make();
  ManualClock clock;
  auto device = platform::sdl_audio::openSoundDevice(clock, {}, audio->system(audio));
  EXPECT_FALSE(device->heard()) << "before the first try";
  EXPECT_EQ(audio->opens(), 0) << "opened before anything was to be played";
  device->startRun(clock.now());
  device->append({kTicks, kDivisor, true});
  ASSERT_TRUE(audio->waitFor(1, 0));
  ASSERT_TRUE(waitUntil([&] { return device->heard(); }));
  audio->lost = true;  // the sound server ended, and none is there at the next run
  audio->noDevice = true;
  device->startRun(clock.now());
  device->append({kTicks, kDivisor, true});
  ASSERT_TRUE(audio->waitFor(2, 1));
  ASSERT_TRUE(waitUntil([&] { return !device->heard(); }));
  audio->noDevice = false;  // a sound server started
  device->startRun(clock.now());
  device->append({kTicks, kDivisor, true});
  ASSERT_TRUE(audio->waitFor(3, 1));
  EXPECT_TRUE(waitUntil([&] { return device->heard(); }));
}

TEST(SoundDevice, ClosesWhenTheRunIsOverAndOpensForTheNext) {
  auto audio = FakeAudio::make();
  platform::common::SystemClock clock;
  auto device = platform::sdl_audio::openSoundDevice(clock, {}, audio->system(audio));
  for (int run = 1; run <= 2; ++run) {
    device->startRun(clock.now());
    device->append({3, kDivisor, true});
    ASSERT_TRUE(audio->waitFor(run, run - 1));
    audio->pull();  // the device asks for samples, as an open one does
    audio->pull();
    ASSERT_TRUE(audio->waitFor(run, run)) << "the device stayed open with nothing to play";
  }
}

// A device that asks for its first samples only after its run has ended on
// the game's clock (a sound server that has just started) stays open and
// plays the run then, late, from its first buffer, instead of closing with
// it unplayed.
TEST(SoundDevice, ADeviceThatAsksLateStillPlaysTheRunItWasOpenedFor) {
  auto audio = FakeAudio::make();
  ManualClock clock;
  auto device = platform::sdl_audio::openSoundDevice(clock, {}, audio->system(audio));
  audio->blockOpen(true);
  device->startRun(clock.now());
  device->append({kTicks, kDivisor, true});
  ASSERT_TRUE(audio->waitForTry());
  clock.set(2'000'000'000);  // the run ended 1.9 s before the device comes up
  audio->blockOpen(false);
  ASSERT_TRUE(audio->waitFor(1, 0));
  std::vector<std::int16_t> buffer = audio->pull();
  EXPECT_NE(std::count(buffer.begin(), buffer.end(), kAmplitude), 0)
      << "the run did not begin in the first buffer";
  EXPECT_EQ(audio->closes(), 0);
}

// A sound server that has just started takes the first buffer at once and
// asks for the next only after a long wait: the run plays whole from the
// first buffer on, with nothing skipped over the wait.
TEST(SoundDevice, ADeviceThatWaitsAfterItsFirstBufferPlaysTheRunWhole) {
  const std::int64_t opened = 3 * kB;  // the open took three buffers
  const std::int64_t waited = sampleAt(1'900'000'000);
  const std::int64_t length = sampleOfTick(kTicks);
  Stream stream;
  startRunOnADeviceOpenedAfter(stream, opened);
  if (HasFatalFailure()) return;
  for (std::int64_t k = 1; k * kB < length + 2 * kB; ++k) stream.pullAt(opened + waited + k * kB);
  const std::int64_t from = stream.soundFrom(0);
  EXPECT_LT(from, kB) << "the first buffer did not play the run";
  EXPECT_TRUE(stream.toneAt(from, 0, length)) << "the run was not played whole";
  EXPECT_EQ(stream.soundEnd(from), from + length);
}

TEST(SoundDevice, ReopensALostDeviceAtTheNextRun) {
  auto audio = FakeAudio::make();
  ManualClock clock;  // never moves on: the run never ends, nothing closes for idleness
  auto device = platform::sdl_audio::openSoundDevice(clock, {}, audio->system(audio));
  device->startRun(clock.now());
  device->append({kTicks, kDivisor, true});
  ASSERT_TRUE(audio->waitFor(1, 0));
  audio->lost = true;  // the sound server was restarted
  device->startRun(clock.now());
  device->append({kTicks, kDivisor, true});
  ASSERT_TRUE(audio->waitFor(2, 1));
  audio->pull();  // begun now, the run is heard a buffer later
  std::vector<std::int16_t> buffer = audio->pull();
  EXPECT_NE(std::count(buffer.begin(), buffer.end(), kAmplitude), 0)
      << "the new device plays the new run";
}

// Whether SDL has one of its subsystems running, asked as the device's
// thread asks SDL anything.
bool sdlRuns(Uint32 subsystem) {
  std::lock_guard lock(platform::sdl_audio::sdlLock());
  return SDL_WasInit(subsystem) != 0;
}

// Runs in a child: SDL's video started first, as the window starts it, then
// the device opened, a short tune played and the device closed after it.
int videoOutlivesTheDevice() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 2;
  platform::common::SystemClock clock;
  auto device = platform::sdl_audio::openSoundDevice(clock);
  device->startRun(clock.now());
  device->append({58, kDivisor, true});
  if (!waitUntil([] { return sdlRuns(SDL_INIT_AUDIO); })) return 3;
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
  auto device = platform::sdl_audio::openSoundDevice(clock);
  device->startRun(clock.now());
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
