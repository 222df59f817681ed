// The test backend: a virtual clock that jumps to the next deadline, a
// scripted keyboard, a display that keeps the last frame, and a tone output
// that records the schedule. A whole game runs in milliseconds on it. Its
// files are real ones, in the current folder (a TempWorkDir).
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#ifdef _WIN32
#include "platform/windows/windows_storage.h"
#else
#include "platform/posix/posix_storage.h"
#endif

namespace testing_support {

using platform::Key;
using platform::Nanos;

constexpr Nanos kSecond = 1'000'000'000;

// The script ran out while the game waited for a key with no time limit.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script ran out while the game waited") {}
};

// Keys of a text: printable bytes as characters, '\r' or '\n' as Enter,
// '\b' as Backspace, '\t' as Tab, '\x1b' as Esc, '\x03' as Break.
std::vector<Key> keysOf(std::string_view text);

class VirtualPlatform : public platform::Display,
                        public platform::Keyboard,
                        public platform::Clock,
                        public platform::ToneOutput {
 public:
  // The local time of day at monotonic time 0, in nanoseconds since midnight.
  explicit VirtualPlatform(Nanos timeOfDayAtStart = 12 * 3600 * kSecond)
      : timeOfDayAtStart_(timeOfDayAtStart) {}

  platform::Platform platform(bool interactive = true, platform::Position startCursor = {}) {
    return {*this, *this, *this, *this, interactive, startCursor};
  }

  // Keys pressed at a fixed monotonic time.
  void pressAt(Nanos at, std::vector<Key> keys);
  void typeAt(Nanos at, std::string_view text) { pressAt(at, keysOf(text)); }
  // Keys pressed the next time the game waits with no time limit (a prompt or
  // a key wait), each call one batch, in order.
  void pressWhenIdle(std::vector<Key> keys);
  void typeWhenIdle(std::string_view text) { pressWhenIdle(keysOf(text)); }

  // Display
  void present(const platform::Cells& cells, const platform::CursorView& cursor,
               const platform::ScreenHistory& history) override;
  void bell(Nanos start) override {
    bellTimes.push_back(now_);
    bellStarts.push_back(start);
    bellFrames.push_back(lastFrame);
  }
  void reportLine(std::string_view line) override { reportLines.emplace_back(line); }

  // Keyboard
  std::vector<Key> waitForKeys(std::optional<Nanos> deadline) override;

  // Clock
  Nanos now() override { return now_; }
  platform::TimeOfDay timeOfDay() override;
  void advance(Nanos by) { now_ += by; }

  // ToneOutput
  struct Run {
    Nanos start = 0;
    std::vector<platform::Tone> tones;
  };
  void startRun(Nanos start) override { runs.push_back({start, {}}); }
  void append(const platform::Tone& tone) override;
  void stop() override { ++stops; }

#ifdef _WIN32
  platform::windows::WindowsStorage storage;
#else
  platform::posix::PosixStorage storage;
#endif
  platform::Cells lastFrame{};
  platform::CursorView lastCursor{};
  bool cleared = false;  // as of the last present
  int presents = 0;
  std::vector<Nanos> bellTimes;             // when each bell was rung
  std::vector<Nanos> bellStarts;            // when the console says each sounds
  std::vector<platform::Cells> bellFrames;  // the frame each bell came after
  std::vector<std::string> reportLines;
  std::vector<Run> runs;
  int stops = 0;

 private:
  struct Batch {
    std::optional<Nanos> at;  // none: when the game next waits without limit
    std::vector<Key> keys;
  };
  Nanos now_ = 0;
  Nanos timeOfDayAtStart_;
  std::deque<Batch> timed_;  // sorted by time
  std::deque<Batch> whenIdle_;
};

}  // namespace testing_support
