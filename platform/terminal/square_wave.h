// Renders a run of back-to-back tones as 16-bit mono samples. Each tone
// covers the samples between the exact positions of its first and its last
// tick, computed in 64-bit integers from the run's start, so nothing drifts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/platform.h"

namespace platform::terminal {

constexpr std::int64_t kSampleRate = 48000;
constexpr std::int16_t kAmplitude = 6000;

// The sample at which a tick of a run falls (floor).
constexpr std::int64_t sampleOfTick(std::int64_t tick) {
  return tick * kPitPerTick * kSampleRate / kPitClock;
}

class SquareWave {
 public:
  void startRun();
  void append(const Tone& tone);
  void stop();
  // Fills out with the next samples; silence once the tones run out.
  void render(std::int16_t* out, std::size_t count);

 private:
  std::deque<Tone> tones_;
  std::int64_t runSample_ = 0;     // samples rendered since the run started
  std::int64_t toneStartTick_ = 0;  // run tick at which the front tone starts
};

}  // namespace platform::terminal
