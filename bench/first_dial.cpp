// The first dial of a new game, played by the real game on the test backend
// with the WAV tone output: prints its length in player ticks, from the
// start of the dialling tunes to the end of the rendered sound.
#include <cstdio>

#include "app/run_game.h"
#include "console/console.h"
#include "game/game.h"
#include "game/game_state.h"
#include "platform/platform.h"
#include "tests/support/virtual_platform.h"
#include "tests/support/wav_tone_output.h"

int main() {
  testing_support::VirtualPlatform machine;
  testing_support::WavToneOutput wav(machine);
  platform::Platform seam{machine, machine, machine, wav, true};
  console::Console console(seam, machine.storage);
  game::Game game(console);
  game::startNewGame(game.state);
  machine.typeWhenIdle("1\r");
  try {
    app::runScreen(game, game::Screen::DialUpMenu);  // dials the school, then waits at its menu
  } catch (const testing_support::ScriptExhausted&) {
  }
  std::size_t samples = wav.render().size();
  // Samples at 48 kHz to ticks of 2048 / 1,193,180 s.
  double ticks =
      static_cast<double>(samples) * platform::kPitClock / (platform::kPitPerTick * 48000.0);
  std::printf("%.0f\n", ticks);
  return 0;
}
