#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/note_queue.h"
#include "tests/support/virtual_platform.h"
#include "tests/support/wav_tone_output.h"

namespace {

// The sample at which tick n of a run falls at 48 kHz: floor(n * 2048 * 48000 / 1193180).
std::int64_t sampleOf(std::int64_t tick) { return tick * 2048 * 48000 / 1193180; }

struct Entry {
  int ticks;
  int divisor;  // 0: silence
};

// The dialling schedule written out by hand: A# of octave 2 (466 Hz) and of
// octave 3 (932 Hz), B (494 Hz) and A (440 Hz) of octave 2, each note followed
// by its gap, then three rests.
std::vector<Entry> diallingSchedule() {
  constexpr int kAs2 = 2560, kAs3 = 1280, kB2 = 2415, kA2 = 2711;
  std::vector<Entry> schedule;
  for (int divisor : {kAs2, kAs2, kAs3, kAs2, kAs3, kAs2, kAs3, kAs2, kB2}) {
    schedule.push_back({85, divisor});
    schedule.push_back({12, 0});
  }
  for (int i = 0; i < 15; ++i) {
    schedule.push_back({39, i == 14 ? kA2 : i % 2 == 0 ? kAs2 : kAs3});
    schedule.push_back({4, 0});
  }
  for (int i = 0; i < 3; ++i) schedule.push_back({45, 0});
  return schedule;
}

TEST(MusicWav, TheDiallingTunesRenderSampleExactly) {
  testing_support::VirtualPlatform machine;
  testing_support::WavToneOutput wav(machine);
  platform::Platform platform{machine, machine, machine, wav, true};
  console::Console console(platform, machine.storage);
  console.music.playMusic("l12o2a+a+>a+<a+>a+<a+>a+<a+b");
  console.music.playMusic("t100l32o2a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a");
  console.music.playMusic("MBO3N0N0N0");
  console.bell.beep();
  // The same timing as with the recording backend: the device is never the clock.
  ASSERT_EQ(machine.bellTimes.size(), 1u);
  EXPECT_EQ(machine.bellTimes[0], console::tickNanos(1653));

  const std::string path = ::testing::TempDir() + "dialling.wav";
  wav.writeWav(path);
  testing_support::WavFile file = testing_support::readWav(path);
  std::remove(path.c_str());
  EXPECT_EQ(file.format, 1);
  EXPECT_EQ(file.channels, 1);
  EXPECT_EQ(file.sampleRate, 48000);
  EXPECT_EQ(file.bitsPerSample, 16);
  const std::vector<std::int16_t>& s = file.samples;
  ASSERT_EQ(static_cast<std::int64_t>(s.size()), sampleOf(1653));

  std::int64_t tick = 0;
  for (const Entry& entry : diallingSchedule()) {
    const std::int64_t first = sampleOf(tick), end = sampleOf(tick + entry.ticks);
    const std::string where = "entry at tick " + std::to_string(tick);
    tick += entry.ticks;
    if (entry.divisor == 0) {
      for (std::int64_t i = first; i < end; ++i) ASSERT_EQ(s[i], 0) << where << " sample " << i;
      continue;
    }
    // A square wave that starts high on the entry's first sample and never
    // touches 0 until its last.
    ASSERT_GT(s[first], 0) << where;
    for (std::int64_t i = first; i < end; ++i) ASSERT_NE(s[i], 0) << where << " sample " << i;
    // Its period from the rising zero crossings: every one of them lies
    // within a sample of an exact multiple of 48000 * divisor / 1193180.
    const double period = 48000.0 * entry.divisor / 1193180.0;
    int crossings = 0;
    for (std::int64_t i = first + 1; i < end; ++i) {
      if (s[i - 1] < 0 && s[i] > 0) {
        ++crossings;
        EXPECT_NEAR(static_cast<double>(i - first), crossings * period, 1.0) << where;
      }
    }
    EXPECT_EQ(crossings, static_cast<int>(static_cast<double>(end - 1 - first) / period)) << where;
  }
  EXPECT_EQ(tick, 1653);
}

}  // namespace
