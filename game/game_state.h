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

// The screens of the flow; each one names the next.
enum class Screen {
  Welcome,
  Instructions,
  End,
  DialUpMenu,
  Save,
  Restore,
  GrammarSchool,
  UndergroundBbs,
  Bank,
  FbiHeadquarters,
  ComputerStore,
  ProgramEnd,
};

}  // namespace game
