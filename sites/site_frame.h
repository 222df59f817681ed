// The shapes the sites share: entering a site, its two-line menu, hanging up,
// the leave and refusal sequences, and the code-guessing hack.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace sites {

struct SiteTexts {
  std::string_view location;
  std::string_view menuPrompt;
  std::string_view connected;
  std::string_view disconnected;
};

// Sets the texts, charges the call, repaints the panel, clears the region and
// prints the connected line and a blank line.
void enterSite(game::Game& game, const SiteTexts& texts);

// Prints the option-1 line, a blank line and "  2) Hang up", then asks at
// row 12 until the answer is 1 or 2.
int offerSiteMenu(game::Game& game, std::string_view optionOne);

// Beeps and goes straight back: no disconnected line, no key wait.
game::Screen hangUp(game::Game& game);

// The end of a visit: blank line, disconnected line, beep, then the panel
// with the key prompt, and the key wait.
game::Screen leaveSite(game::Game& game, std::string_view disconnected);

// A modem too slow for the site. Unlike the leave sequence it beeps after the
// repaint, and its prompt says "Dial" where the leave sequence says "Dail".
game::Screen refuseCall(game::Game& game, std::string_view refusalLine,
                        std::string_view disconnected);

// A caller whose scrambler is too weak: clears the region and prints the bust
// up to "Your hacking days are over."; the site prints its last line.
void printBust(game::Game& game, std::string_view scramblerLine, std::string_view methodsLine);

// Beeps, shows "Press any key to continue" on the panel and waits for a key.
void waitToContinue(game::Game& game);

// A drawn value r * multiplier + addend, rounded halves to even.
std::int16_t drawRounded(game::Game& game, int multiplier, int addend);

struct CodeHack {
  std::string_view location;
  int triesAllowed;
  int multiplier;
  int addend;
  int lowestGuess;
  int highestGuess;
  std::vector<std::string_view> introLines;
  std::string_view guessPrompt;
  std::string_view rejectionLine;
};

enum class HackOutcome { Hacked, Bailed, OutOfTries };

// Guessing a drawn code with "LOWER." and "HIGHER." hints. On success the
// region shows "Well done, ..." and a blank line; the site prints its reward.
HackOutcome runCodeHack(game::Game& game, const CodeHack& hack);

}  // namespace sites
