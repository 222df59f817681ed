// The intro: the title slides in from the left, the credit line from the
// right, the closing tune plays, and the picture "intro.b" waits for a key.
#include "game/intro.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "console/files.h"
#include "console/random_source.h"
#include "game/game.h"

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
void frameDelay(console::KeyWait& keyWait) {
  const float start = console::clockSeconds(keyWait.timeOfDay());
  const double end = static_cast<double>(start) + static_cast<double>(kFrameDelay);
  for (;;) {
    const float reading = console::clockSeconds(keyWait.timeOfDay());
    if (reading < start || reading >= end) return;
    const std::int64_t now = std::llround(static_cast<double>(reading) * 100.0);
    std::int64_t next = now + 1;
    while (next < kHundredthsPerDay &&
           static_cast<float>(static_cast<double>(next) / 100.0) < end) {
      ++next;
    }
    keyWait.wait(keyWait.now() + (next - now) * kNanosPerHundredth);
  }
}

void showFrame(console::TextScreen& screen, int column, std::string_view text) {
  screen.moveCursor(kTextRow, column);
  screen.printText(text, true);
}

}  // namespace

void runIntro(Game& game) {
  console::TextScreen& screen = game.screen;
  for (int column = 1; column <= 20; ++column) {
    screen.clearRegionAndBottomRow();
    showFrame(screen, column, kTitle);
    frameDelay(game.keyWait);
  }
  for (int column = 49; column >= 33; --column) {
    screen.clearRegionAndBottomRow();
    showFrame(screen, 20, kTitle);
    showFrame(screen, column, kCreditLine);
    frameDelay(game.keyWait);
  }
  // The player is still in foreground mode here: the tune plays before the picture.
  game.music.playMusic(kClosingTune);
  screen.clearRegionAndBottomRow();
  game.files.loadScreenImage(screen, "intro.b");
  game.keyWait.waitForKey();
}

}  // namespace game
