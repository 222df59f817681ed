// The 24-bit generator that draws the secret codes and the bank's rolls, the
// time-of-day clock that seeds it, and the rounding of drawn values.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace console {

class RandomSource {
 public:
  void seedFromClock(float clockValue);
  float nextRandom();
  std::uint32_t seed() const { return seed_; }
  void setSeed(std::uint32_t seed) { seed_ = seed & 0xFFFFFFu; }

 private:
  std::uint32_t seed_ = 0x050000;
};

// Seconds since local midnight with hundredths, in single precision.
float clockSeconds(const platform::TimeOfDay& t);

// Nearest integer, halves to even; outside the 16-bit range raises error 6.
std::int16_t roundToInt16(double value);

}  // namespace console
