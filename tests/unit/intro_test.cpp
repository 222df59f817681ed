#include "game/intro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/random_source.h"
#include "console/run_time_error.h"
#include "tests/support/game_harness.h"
#include "tests/support/virtual_platform.h"

namespace {

using platform::Nanos;
using testing_support::kSecond;
using testing_support::VirtualPlatform;

constexpr Nanos kHundredth = kSecond / 100;
constexpr Nanos kDay = 24 * 3600 * kSecond;
constexpr int kTitleRow = 10;
constexpr Nanos kJustBeforeMidnight = kDay - kSecond;

// Keeps every frame presented, with the clock when it was presented.
class RecordingPlatform : public VirtualPlatform {
 public:
  using VirtualPlatform::VirtualPlatform;
  struct Frame {
    Nanos at;
    platform::Cells cells;
  };
  void present(const platform::Cells& cells, const platform::CursorView& cursor,
               const platform::ScreenHistory& history) override {
    VirtualPlatform::present(cells, cursor, history);
    frames.push_back({now(), cells});
  }
  std::vector<Frame> frames;
};

std::string rowOf(const platform::Cells& cells, int row) {
  std::string text;
  for (int column = 1; column <= platform::kColumns; ++column) {
    text += static_cast<char>(
        cells[static_cast<std::size_t>((row - 1) * platform::kColumns + column - 1)].ch);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool onlyRowUsed(const platform::Cells& cells, int used) {
  for (int row = 1; row <= platform::kRows; ++row) {
    if (row != used && !rowOf(cells, row).empty()) return false;
  }
  return true;
}

// The clock's reading at a moment of an intro that started at timeOfDay.
float readingAt(Nanos timeOfDay, Nanos at) {
  VirtualPlatform probe(timeOfDay);
  probe.advance(at);
  return console::clockSeconds(probe.timeOfDay());
}

struct IntroRun {
  explicit IntroRun(Nanos timeOfDay)
      : device(timeOfDay), seam(device.platform()), console(seam, device.storage) {}
  RecordingPlatform device;
  platform::Platform seam;
  console::Console console;
  game::Game game{console};
  testing_support::TempWorkDir folder;

  // The animation frames: runs of equal presented screens until the picture.
  std::vector<RecordingPlatform::Frame> animation() const {
    std::vector<RecordingPlatform::Frame> result;
    for (const auto& frame : device.frames) {
      if (rowOf(frame.cells, 1).starts_with("II")) break;  // the picture
      if (result.empty() || result.back().cells != frame.cells) result.push_back(frame);
    }
    return result;
  }
};

class IntroTest : public ::testing::TestWithParam<Nanos> {};

TEST_P(IntroTest, SlidesTitleAndCreditLineInFramesOfAtLeastTheDelay) {
  IntroRun run(GetParam());
  testing_support::writeScreenImage("intro.b", 'I', 0x1E);
  run.device.typeWhenIdle("z");
  game::runIntro(run.game);

  auto frames = run.animation();
  ASSERT_EQ(frames.size(), 37u);
  std::string credit;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    const std::string row = rowOf(frames[i].cells, kTitleRow);
    EXPECT_TRUE(onlyRowUsed(frames[i].cells, kTitleRow));
    if (i < 20) {
      EXPECT_EQ(row, std::string(i, ' ') + "Vornakester!");
    } else {
      const std::size_t column = 49 - (i - 20);
      EXPECT_EQ(row.substr(0, 31), std::string(19, ' ') + "Vornakester!");
      EXPECT_EQ(row.substr(31, column - 32), std::string(column - 32, ' '));
      if (credit.empty()) credit = row.substr(column - 1);
      EXPECT_EQ(row.substr(column - 1), credit);
    }
  }
  EXPECT_EQ(credit.size(), 31u);
  EXPECT_TRUE(credit.ends_with("v0.1"));

  // Each frame ends at the first reading at or past its start + 0.06 (or,
  // passing midnight, below its start); the last one where the tune starts.
  ASSERT_FALSE(run.device.runs.empty());
  int endedByMidnight = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    const Nanos end = i + 1 < frames.size() ? frames[i + 1].at : run.device.runs.front().start;
    const float start = readingAt(GetParam(), frames[i].at);
    const double target = static_cast<double>(start) + static_cast<double>(0.06f);
    const auto ends = [&](float reading) { return reading < start || reading >= target; };
    EXPECT_TRUE(ends(readingAt(GetParam(), end)));
    EXPECT_FALSE(ends(readingAt(GetParam(), end - kHundredth)));
    endedByMidnight += readingAt(GetParam(), end) < start;
  }
  EXPECT_EQ(endedByMidnight, GetParam() == kJustBeforeMidnight ? 1 : 0);

  // The tune plays in the foreground, then the picture waits for a key.
  EXPECT_FALSE(run.device.runs.front().tones.empty());
  EXPECT_GT(run.device.frames.back().at, run.device.runs.front().start);
  EXPECT_EQ(rowOf(run.device.lastFrame, 1), std::string(80, 'I'));
  EXPECT_EQ(run.device.lastFrame[0].attr, 0x1E);
}

// Noon; a time between two hundredths; just before midnight.
INSTANTIATE_TEST_SUITE_P(StartTimes, IntroTest,
                         ::testing::Values(12 * 3600 * kSecond,
                                           45296 * kSecond + 783 * kSecond / 1000,
                                           kJustBeforeMidnight));

TEST(Intro, SleepsThroughEachFrameAndKeepsTypedKeysQueued) {
  IntroRun run(12 * 3600 * kSecond);
  testing_support::writeScreenImage("intro.b", 'I', 0x1E);
  run.device.typeAt(kSecond / 2, "ab");
  run.device.typeAt(kSecond, "\r");
  run.device.typeWhenIdle("z");
  game::runIntro(run.game);

  // One wait per frame, one more for each batch of keys: no frame spins.
  ASSERT_FALSE(run.device.runs.empty());
  std::size_t animationPresents = 0;
  for (const auto& frame : run.device.frames) {
    if (frame.at < run.device.runs.front().start) ++animationPresents;
  }
  EXPECT_LE(animationPresents, 37u + 2u);
  // Keys typed during the animation neither cut it short nor end the wait on
  // the picture; they and the key that ended it stay queued.
  EXPECT_EQ(run.animation().size(), 37u);
  std::vector<platform::Key> expected = testing_support::keysOf("ab\rz");
  const auto& queued = run.console.keys.keys();
  EXPECT_EQ(std::vector<platform::Key>(queued.begin(), queued.end()), expected);
}

TEST(Intro, AMissingPictureStopsTheGame) {
  IntroRun run(12 * 3600 * kSecond);
  try {
    game::runIntro(run.game);
    FAIL() << "the intro went on without its picture";
  } catch (const console::RunTimeError& error) {
    EXPECT_EQ(error.number(), 53);
  }
}

}  // namespace
