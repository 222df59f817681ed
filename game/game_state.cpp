/*
 * Sets the starting equipment and changes the money, with the price of a call chosen by the
 * modem's exact text.
 */
#include "game/game_state.h"

namespace game {

void startNewGame(GameState& state) {
  state.computer = "486 Laptop";
  state.money = 250;
  state.scrambler = "None";
  state.modem = "9.6 Baud";
}

void addMoney(GameState& state, int amount) {
  // Taking 1 from -32768 gives 32767.
  state.money = static_cast<std::int16_t>(static_cast<std::uint16_t>(state.money + amount));
}

void chargeCall(GameState& state) {
  if (state.modem == "9.6 Baud" || state.modem == "28.8 Baud") {
    addMoney(state, -1);
  } else if (state.modem == "ISDN") {
    addMoney(state, -10);
  } else {
    addMoney(state, -100);
  }
}

}  // namespace game
