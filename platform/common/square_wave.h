// Renders a run of back-to-back tones as 16-bit mono samples. Each tone
// covers the samples between the exact positions of its first and its last
// tick, computed in 64-bit integers from the run's start, so nothing drifts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/platform.h"

namespace platform::common {

constexpr std::int64_t kSampleRate = 48000;
constexpr std::int16_t kAmplitude = 6000;

// The sample at which a tick of a run falls (floor).
constexpr std::int64_t sampleOfTick(std::int64_t tick) {
  return tick * kPitPerTick * kSampleRate / kPitClock;
}

// The sample due elapsed nanoseconds after a run's start (floor).
constexpr std::int64_t sampleAt(Nanos elapsed) {
  return elapsed / 1'000'000'000 * kSampleRate +
         elapsed % 1'000'000'000 * kSampleRate / 1'000'000'000;
}

class SquareWave {
 public:
  // A new run starts at start on the game's monotonic clock.
  void startRun(Nanos start);
  void append(const Tone& tone);
  void stop();
  // Drops the run's next samples: a device that fell behind leaves a hole
  // instead of shifting the rest of the run. The game's clock keeps the time.
  void skip(std::int64_t samples);
  // True while the run has samples left to render.
  bool hasTones() const { return samplesLeft() > 0; }
  // How many samples of the run are still to render.
  std::int64_t samplesLeft() const;
  // Fills out with the next samples; silence once the tones run out.
  void render(std::int16_t* out, std::size_t count);
  // When the run's last tone appended so far ends, on the game's clock.
  Nanos endsAt() const;

 private:
  std::deque<Tone> tones_;
  Nanos runStart_ = 0;
  std::int64_t runTicks_ = 0;       // ticks of every tone appended to the run
  std::int64_t runSample_ = 0;      // samples rendered or skipped since the run started
  std::int64_t toneStartTick_ = 0;  // run tick at which the front tone starts
};

}  // namespace platform::common
