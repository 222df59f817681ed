#include "console/random_source.h"

#include <cmath>
#include <cstring>

#include "console/run_time_error.h"

namespace console {

// The seed's bits 8-23 come from the upper half of the clock value widened to
// a double; its low byte keeps its value.
void RandomSource::seedFromClock(float clockValue) {
  double widened = clockValue;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &widened, sizeof bits);
  std::uint32_t k = static_cast<std::uint32_t>((bits >> 32) & 0xFFFFu) ^
                    static_cast<std::uint32_t>((bits >> 48) & 0xFFFFu);
  seed_ = (seed_ & 0xFFu) | (k << 8);
}

float RandomSource::nextRandom() {
  seed_ = static_cast<std::uint32_t>((std::uint64_t{seed_} * 16598013u + 12820163u) & 0xFFFFFFu);
  return static_cast<float>(seed_) / 16777216.0f;
}

float clockSeconds(const platform::TimeOfDay& t) {
  double value = (((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths) / 100.0;
  return static_cast<float>(value);
}

std::int16_t roundToInt16(double value) {
  double rounded = std::nearbyint(value);  // the default rounding: halves to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw RunTimeError(6);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace console
