/*
 * Checks the random number source, the clock reading that seeds it and the rounding that turns its
 * draws into whole numbers. These form a chain: time of day to seconds as a float, seconds to a
 * 24-bit seed, seed to a value from 0 up to but not including 1, value to a 16-bit integer. Times
 * come from a VirtualPlatform, so the results do not depend on when the tests run. Expected seeds
 * are written out as numbers.
 */
#include "console/random_source.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "console/run_time_error.h"
#include "tests/support/virtual_platform.h"

namespace {

using console::RandomSource;
using console::roundToInt16;
using testing_support::kSecond;
using testing_support::VirtualPlatform;

TEST(RandomSource, UnseededSequenceFollowsTheGenerator) {
  RandomSource random;
  EXPECT_EQ(random.seed(), 0x050000u);
  const struct {
    std::uint32_t seed;
    double value;
  } expected[] = {{11837123, 0.7055475}, {8949370, 0.5334240}, {9722709, 0.5795186}};
  for (const auto& step : expected) {
    float r = random.nextRandom();
    EXPECT_EQ(random.seed(), step.seed);
    // A seed below 2^24 fits a float's 24-bit significand and the divisor is a power of two, so
    // the quotient is exact and can be compared for equality.
    EXPECT_EQ(r, static_cast<float>(step.seed) / 16777216.0f);
    EXPECT_NEAR(r, step.value, 5e-8);
  }
}

// Noon as a double is 40E5 1800 0000 0000 in hex; the expected upper bytes are its top two words
// combined, 40E5 xor 1800 = 58E5.
TEST(RandomSource, SeedingTakesTheClockValuesUpperBytes) {
  const struct {
    float clock;
    std::uint32_t seed;
    double next;
  } cases[] = {
      {0.0f, 0x000000, 0.7641413},      // midnight
      {43200.0f, 0x58E500, 0.5505335},  // noon: 00 00 00 00 00 18 E5 40
  };
  for (const auto& c : cases) {
    RandomSource random;  // the low byte starts at 0
    random.seedFromClock(c.clock);
    EXPECT_EQ(random.seed(), c.seed) << c.clock;
    EXPECT_NEAR(random.nextRandom(), c.next, 5e-8) << c.clock;
  }
}

TEST(RandomSource, SeedingKeepsTheLowByte) {
  RandomSource random;
  random.setSeed(0x1234AB);
  random.seedFromClock(43200.0f);
  EXPECT_EQ(random.seed(), 0x58E5ABu);
}

TEST(RandomSource, StartUpSeedingAtNoonFromTheClock) {
  VirtualPlatform vp;  // starts at noon
  RandomSource random;
  random.seedFromClock(console::clockSeconds(vp.timeOfDay()));
  EXPECT_EQ(random.seed(), 0x58E500u);
}

TEST(ClockSeconds, CountsSecondsSinceMidnightWithHundredths) {
  const struct {
    int h, m, s, hs;
    float expected;
  } cases[] = {
      {12, 34, 56, 78, 45296.78125f},
      {0, 0, 0, 0, 0.0f},
      {0, 0, 0, 1, 0.01f},
      {23, 59, 59, 99, 86399.99f},
  };
  for (const auto& c : cases) {
    // Counts in hundredths first, so the arithmetic stays whole: 12:34:56.78 is 4529678
    // hundredths. A float near 45296 steps by 1/256, hence the expected .78125.
    platform::Nanos sinceMidnight = ((c.h * 3600 + c.m * 60 + c.s) * 100 + c.hs) * (kSecond / 100);
    VirtualPlatform vp(sinceMidnight);
    EXPECT_EQ(console::clockSeconds(vp.timeOfDay()), c.expected) << c.h << ":" << c.m << ":" << c.s;
  }
}

TEST(ClockSeconds, RestartsFromZeroAtMidnight) {
  VirtualPlatform vp((24 * 3600 - 1) * kSecond);
  float beforeMidnight = console::clockSeconds(vp.timeOfDay());
  vp.advance(2 * kSecond);
  EXPECT_LT(console::clockSeconds(vp.timeOfDay()), beforeMidnight);
  EXPECT_EQ(console::clockSeconds(vp.timeOfDay()), 1.0f);
}

TEST(RoundToInt16, RoundsToNearestWithHalvesToEven) {
  const struct {
    double value;
    std::int16_t expected;
  } cases[] = {
      {2.5, 2},         {3.5, 4},         {1.5, 2},           {-2.5, -2},
      {-3.5, -4},       {2.4999, 2},      {2.5001, 3},        {0.0, 0},
      {32767.0, 32767}, {32767.4, 32767}, {-32768.0, -32768}, {-32768.5, -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(roundToInt16(c.value), c.expected) << c.value;
}

// 32767.5 ties to the even 32768, which is out of range, while -32768.5 in the test above ties to
// -32768 and passes.
TEST(RoundToInt16, OutOfRangeIsOverflow) {
  for (double value : {32767.5, 32768.0, -32769.0, -32768.6, 1e9}) {
    try {
      roundToInt16(value);
      ADD_FAILURE() << value << " did not overflow";
    } catch (const console::RunTimeError& error) {
      EXPECT_EQ(error.number(), 6) << value;
    }
  }
}

// The draws the sites make, r = k / 2^24: the edges of each range and the
// exact halves that go to the even neighbour.
TEST(RoundToInt16, DrawnValuesLandInTheSitesRanges) {
  constexpr std::uint32_t kLargest = 16777215;
  const struct {
    std::uint32_t k;
    int multiplier, addend;
    std::int16_t expected;
  } cases[] = {
      {0, 100, 1, 1},          {2097152, 100, 1, 14},  // r = 0.125: 13.5
      {6291456, 100, 1, 38},                           // r = 0.375: 38.5
      {16693329, 100, 1, 100},                         // just under 0.995
      {16693330, 100, 1, 101},                         // the first r at or above 0.995
      {kLargest, 100, 1, 101}, {0, 900, 101, 101},        {kLargest, 900, 101, 1001},
      {0, 400, 301, 301},      {kLargest, 400, 301, 701}, {0, 3, 1, 1},
      {2796202, 3, 1, 1},  // just under 1/6
      {2796203, 3, 1, 2},  // the first r above 1/6
      {8388608, 3, 1, 2},  // r = 0.5: 2.5
      {8388609, 3, 1, 3},      {kLargest, 3, 1, 4},
  };
  for (const auto& c : cases) {
    // The product and sum are exact in a double, so halves stay halves: 2097152 gives 0.125 * 100
    // + 1 = 13.5, which goes to 14. With 3 and 1 the results run from 1 to 4, the two end values
    // getting half the share of the middle ones.
    double r = static_cast<float>(c.k) / 16777216.0f;
    EXPECT_EQ(roundToInt16(r * c.multiplier + c.addend), c.expected)
        << c.k << " * " << c.multiplier << " + " << c.addend;
  }
}

}  // namespace
