// The one record of the run, read and changed by every screen and site.
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct GameState {
  std::string location;
  std::string computer;
  std::int16_t money = 0;  // dollars; calls are charged below 0
  std::string scrambler;
  std::string modem;
  std::string statusPrompt;
  std::int16_t cardGenerator = 1;  // 1: no credit-card generator, -1: has it
};

// "Start a new game": the starting equipment and money. Location, prompt and
// the card generator flag stay as they are.
void startNewGame(GameState& state);

// Every change of money goes through here. Results beyond the 16-bit range
// wrap around, as plain 16-bit arithmetic does.
void addMoney(GameState& state, int amount);

// Takes the price of one call by the modem: 1, 10 or 100 dollars, no floor.
void chargeCall(GameState& state);

// The screens of the flow; each one names the next. The sites come after the
// last of them, by their line on the dial-up menu: the game names no site,
// and app/ runs the one on each line.
enum class Screen : int {
  Welcome,
  Instructions,
  End,
  DialUpMenu,
  Save,
  Restore,
  ProgramEnd,
  FirstSite,
};

// The site on a line of the dial-up menu, 1 for the first.
constexpr Screen siteOnLine(int line) {
  return static_cast<Screen>(static_cast<int>(Screen::FirstSite) + line - 1);
}

// The menu line of a site's screen; 0 for a screen that is no site.
constexpr int lineOfSite(Screen screen) {
  const int line = static_cast<int>(screen) - static_cast<int>(Screen::FirstSite) + 1;
  return line > 0 ? line : 0;
}

}  // namespace game
