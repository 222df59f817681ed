#include "console/music_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/run_time_error.h"
#include "tests/support/virtual_platform.h"

namespace {

using console::tickNanos;
using platform::Tone;

struct Machine {
  testing_support::VirtualPlatform virtualPlatform;
  platform::Platform platform = virtualPlatform.platform();
  console::Console console{platform, virtualPlatform.storage};
  console::MusicPlayer& music = console.music;
  platform::Nanos now() { return virtualPlatform.now(); }
};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// At T100 L32 in normal articulation a note is 39 ticks and its gap 4: 43 in all.
const std::string kFast = "t100l32";

TEST(MusicPlayer, ForegroundReturnsInTheLastTickOfTheSecondToLastNote) {
  struct Case {
    std::string music;
    std::int64_t returnTick;
  };
  const Case cases[] = {
      {"c", 0},                                   // a single note returns at once and plays on
      {kFast + "cc", 38},                         // the first note's last tick
      {kFast + "ccc", 43 + 38},                   // the second note's last tick
      {kFast + "cp32c", 43 + 44},                 // a rest counts as a note entry
      {"ml" + kFast + "ccc", 45 + 44},            // legato: no gaps
      {"l20o2a+>fa+f>c<f>d<a+", 6 * 59 + 51},     // the intro's tune: 8 notes of 52 + 7 ticks
      {kFast + repeated("c", 25), 23 * 43 + 38},  // 50 entries: the queue fills on the way
  };
  for (const auto& c : cases) {
    Machine m;
    m.music.playMusic(c.music);
    EXPECT_EQ(m.now(), tickNanos(c.returnTick)) << c.music;
    EXPECT_TRUE(m.music.isPlaying()) << c.music;
  }
}

TEST(MusicPlayer, AStringThatQueuesNothingWaitsForEarlierBackgroundMusic) {
  Machine m;
  m.music.playMusic("mb" + kFast + "cccc");  // notes start at ticks 0, 43, 86 and 129
  EXPECT_EQ(m.now(), 0);
  m.music.playMusic("");  // still background: returns at once
  EXPECT_EQ(m.now(), 0);
  m.music.playMusic("mf");  // foreground, nothing queued: the third note's last tick
  EXPECT_EQ(m.now(), tickNanos(2 * 43 + 38));
  // In the third gap one note waits and 3 ticks are left (1 | 3 = 3): the
  // empty string waits for the gap's last tick.
  m.virtualPlatform.advance(tickNanos(126) - m.now());
  m.music.playMusic("");
  EXPECT_EQ(m.now(), tickNanos(128));
}

TEST(MusicPlayer, BackgroundHoldsUntilAStringSetsForeground) {
  Machine m;
  m.music.playMusic("mb");
  m.music.playMusic(kFast + "ccc");
  m.music.playMusic("ccc");
  EXPECT_EQ(m.now(), 0);
  // The foreground tune follows the six notes already queued: it returns in
  // the last tick of the eighth note overall.
  m.music.playMusic("mfcc");
  EXPECT_EQ(m.now(), tickNanos(6 * 43 + 38));
  ASSERT_EQ(m.virtualPlatform.runs.size(), 1u);
  EXPECT_EQ(m.virtualPlatform.runs[0].tones.size(), 16u);
}

TEST(MusicPlayer, ALongBackgroundTuneWaitsUntilAllButTheLast38HaveStarted) {
  struct Case {
    int notes;  // two entries each
    std::int64_t returnTick;
  };
  const Case cases[] = {
      {19, 0},             // 38 entries fit
      {20, 39},            // the 40th waits for the 2nd (the first gap) to start
      {21, 43 + 39},       // the 42nd waits for the 4th
      {30, 10 * 43 + 39},  // the 60th waits for the 22nd
  };
  for (const auto& c : cases) {
    Machine m;
    m.music.playMusic("mb" + kFast + repeated("c", c.notes));
    EXPECT_EQ(m.now(), tickNanos(c.returnTick)) << c.notes;
    // Every entry reaches the tone output once, in order, in one run from 0.
    std::vector<Tone> expected;
    for (int i = 0; i < c.notes; ++i) {
      expected.push_back({39, 1139, true});
      expected.push_back({4, 18, false});
    }
    ASSERT_EQ(m.virtualPlatform.runs.size(), 1u) << c.notes;
    EXPECT_EQ(m.virtualPlatform.runs[0].start, 0) << c.notes;
    EXPECT_EQ(m.virtualPlatform.runs[0].tones, expected) << c.notes;
  }
}

TEST(MusicPlayer, TheBellRingsOnlyAfterTheMusicHasEnded) {
  struct Case {
    std::string music;
    std::int64_t bellTick;
  };
  const Case cases[] = {
      {"", 0},
      {"mb" + kFast + "ccc", 3 * 43},
      {kFast + "ccc", 3 * 43},  // foreground returned at tick 81; the rest still plays
  };
  for (const auto& c : cases) {
    Machine m;
    m.music.playMusic(c.music);
    m.console.bell.beep();
    EXPECT_EQ(m.virtualPlatform.bellTimes, std::vector<platform::Nanos>{tickNanos(c.bellTick)})
        << c.music;
    EXPECT_FALSE(m.music.isPlaying()) << c.music;
  }
}

TEST(MusicPlayer, IsPlayingUntilTheTickTheLastEntryEnds) {
  Machine m;
  m.music.playMusic("mb" + kFast + "c");
  EXPECT_TRUE(m.music.isPlaying());
  m.virtualPlatform.advance(tickNanos(43) - 1);
  EXPECT_TRUE(m.music.isPlaying());
  m.virtualPlatform.advance(1);
  EXPECT_FALSE(m.music.isPlaying());

  // Music queued later starts a run of its own.
  m.virtualPlatform.advance(1000);
  m.music.playMusic("c");
  ASSERT_EQ(m.virtualPlatform.runs.size(), 2u);
  EXPECT_EQ(m.virtualPlatform.runs[1].start, tickNanos(43) + 1000);
}

TEST(MusicPlayer, StopSilencesAndDropsTheQueue) {
  Machine m;
  m.music.playMusic("mb" + kFast + "ccc");
  m.music.stop();
  EXPECT_EQ(m.virtualPlatform.stops, 1);
  EXPECT_FALSE(m.music.isPlaying());
  m.console.bell.beep();
  EXPECT_EQ(m.virtualPlatform.bellTimes, std::vector<platform::Nanos>{0});
  m.music.playMusic("c");
  EXPECT_EQ(m.virtualPlatform.runs.size(), 2u);
}

TEST(MusicPlayer, TheBreakKeyStopsEveryWait) {
  struct Case {
    const char* wait;
    std::function<void(Machine&)> action;
  };
  const Case cases[] = {
      {"foreground", [](Machine& m) { m.music.playMusic(kFast + repeated("c", 6)); }},
      {"full queue", [](Machine& m) { m.music.playMusic("mb" + kFast + repeated("c", 25)); }},
      {"bell",
       [](Machine& m) {
         m.music.playMusic("mb" + kFast + "cccc");
         m.console.bell.beep();
       }},
  };
  const platform::Nanos breakAt = tickNanos(50);
  for (const auto& c : cases) {
    Machine m;
    m.virtualPlatform.typeAt(tickNanos(20), "x");
    m.virtualPlatform.typeAt(breakAt, "\x03");
    EXPECT_THROW(c.action(m), console::BreakStop) << c.wait;
    EXPECT_EQ(m.now(), breakAt) << c.wait;
    ASSERT_FALSE(m.console.keys.empty()) << c.wait;
    EXPECT_EQ(m.console.keys.keys().front(), platform::characterKey('x')) << c.wait;
    EXPECT_TRUE(m.virtualPlatform.bellTimes.empty()) << c.wait;
  }
}

TEST(MusicPlayer, OtherKeysDoNotCutAWaitShort) {
  Machine m;
  m.virtualPlatform.typeAt(tickNanos(10), "ab\r");
  m.music.playMusic(kFast + "ccc");
  EXPECT_EQ(m.now(), tickNanos(43 + 38));
  EXPECT_EQ(m.console.keys.keys().size(), 3u);
}

const char* const kDiallingTunes[] = {
    "l12o2a+a+>a+<a+>a+<a+>a+<a+b",
    "t100l32o2a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a+>a+<a",
    "MBO3N0N0N0",
};

TEST(MusicPlayer, TheDiallingTunesThenTheBellTake1653Ticks) {
  Machine m;
  for (const char* tune : kDiallingTunes) m.music.playMusic(tune);
  m.console.bell.beep();
  auto& vp = m.virtualPlatform;
  ASSERT_EQ(vp.runs.size(), 1u);
  ASSERT_EQ(vp.bellTimes.size(), 1u);
  EXPECT_EQ(vp.bellTimes[0] - vp.runs[0].start, tickNanos(1653));

  // A later dial is all background and keeps tempo 100 from the first: the
  // first tune's notes are 105 + 15 ticks instead of 85 + 12. Its 51 entries
  // overfill the queue, so the caller waits until the 13th has started.
  platform::Nanos dialAt = m.now();
  for (const char* tune : kDiallingTunes) m.music.playMusic(tune);
  EXPECT_EQ(m.now() - dialAt, tickNanos(6 * 120));
  m.console.bell.beep();
  ASSERT_EQ(vp.runs.size(), 2u);
  EXPECT_EQ(vp.runs[1].start, dialAt);
  ASSERT_EQ(vp.bellTimes.size(), 2u);
  EXPECT_EQ(vp.bellTimes[1] - dialAt, tickNanos(9 * 120 + 15 * 43 + 3 * 45));
}

}  // namespace
