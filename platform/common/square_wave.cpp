/*
 * Queues a run's tones and turns the front one into samples, dropping it once the position reaches
 * its end. Ticks and samples are both counted from the run's start, so startRun clears them
 * together with the queue.
 */
#include "platform/common/square_wave.h"

#include <algorithm>

namespace platform::common {

void SquareWave::startRun(Nanos start) {
  tones_.clear();
  runStart_ = start;
  runTicks_ = 0;
  runSample_ = 0;
  toneStartTick_ = 0;
}

void SquareWave::append(const Tone& tone) {
  tones_.push_back(tone);
  runTicks_ += tone.ticks;
}

void SquareWave::stop() { startRun(runStart_); }

void SquareWave::skip(std::int64_t samples) {
  if (!tones_.empty() && samples > 0) runSample_ += samples;
}

void SquareWave::render(std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // A loop, because tones of zero ticks or a skip can leave several finished tones at the front.
    while (!tones_.empty() && runSample_ >= sampleOfTick(toneStartTick_ + tones_.front().ticks)) {
      toneStartTick_ += tones_.front().ticks;
      tones_.pop_front();
    }
    std::int16_t value = 0;
    if (!tones_.empty() && tones_.front().sounding && tones_.front().divisor > 0) {
      // The tone's phase counts from its own first sample, in half periods of
      // the timer: high in even halves, low in odd ones.
      std::int64_t elapsed = runSample_ - sampleOfTick(toneStartTick_);
      // At divisor 1000, elapsed 20 gives 0 (high) and 21 gives 1 (low).
      std::int64_t halves = elapsed * kPitClock * 2 / (kSampleRate * tones_.front().divisor);
      value = halves % 2 == 0 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    }
    out[i] = value;
    // Silence after the last tone is not counted, so a tone appended later loses nothing to it.
    if (!tones_.empty()) ++runSample_;
  }
}

std::int64_t SquareWave::samplesLeft() const {
  return tones_.empty() ? 0 : std::max<std::int64_t>(0, sampleOfTick(runTicks_) - runSample_);
}

Nanos SquareWave::endsAt() const { return runStart_ + tickNanos(runTicks_); }

}  // namespace platform::common
