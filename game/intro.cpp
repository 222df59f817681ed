// The intro: the title slides in from the left, the credit line from the
// right, the closing tune plays, and the picture "intro.b" waits for a key.
#include "game/intro.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/files.h"
#include "console/line_input.h"
#include "console/random_source.h"

namespace game {

namespace {

constexpr std::string_view kTitle = "Vornakester!";
constexpr std::string_view kCreditLine = "(c) Vornakester Crew, 1997 v0.1";
static_assert(kCreditLine.size() == 31 && kCreditLine.ends_with("v0.1"));
constexpr std::string_view kClosingTune = "l20o2a+>fa+f>c<f>d<a+";
constexpr int kTextRow = 10;

// Held in single precision, so a little below 0.06; the end of a frame is
// start plus this in double precision.
constexpr float kFrameDelay = 0.06f;

constexpr std::int64_t kHundredthsPerDay = 24LL * 60 * 60 * 100;
constexpr platform::Nanos kNanosPerHundredth = 10'000'000;

// Holds the frame until the clock reads at least start + 0.06, or reads less
// than start (it has passed midnight). The clock counts hundredths, so the
// wait sleeps until the first hundredth whose reading ends the frame must
// have come, then reads the clock again; keys arriving meanwhile are queued.
void frameDelay(console::Console& console) {
  platform::Clock& clock = console.platform.clock;
  const float start = console::clockSeconds(clock);
  const double end = static_cast<double>(start) + static_cast<double>(kFrameDelay);
  for (;;) {
    const float reading = console::clockSeconds(clock);
    if (reading < start || reading >= end) return;
    const std::int64_t now = std::llround(static_cast<double>(reading) * 100.0);
    std::int64_t next = now + 1;
    while (next < kHundredthsPerDay &&
           static_cast<float>(static_cast<double>(next) / 100.0) < end) {
      ++next;
    }
    console.wait(console.now() + (next - now) * kNanosPerHundredth);
  }
}

void showFrame(console::Console& console, int column, std::string_view text) {
  console.screen.moveCursor(kTextRow, column);
  console.screen.printText(text, true);
}

}  // namespace

void runIntro(console::Console& console) {
  console::TextScreen& screen = console.screen;
  for (int column = 1; column <= 20; ++column) {
    screen.clearRegionAndBottomRow();
    showFrame(console, column, kTitle);
    frameDelay(console);
  }
  for (int column = 49; column >= 33; --column) {
    screen.clearRegionAndBottomRow();
    showFrame(console, 20, kTitle);
    showFrame(console, column, kCreditLine);
    frameDelay(console);
  }
  // The player is still in foreground mode here: the tune plays before the picture.
  console.music.playMusic(kClosingTune);
  screen.clearRegionAndBottomRow();
  console::loadScreenImage(screen, "intro.b");
  console::waitForKey(console);
}

}  // namespace game
