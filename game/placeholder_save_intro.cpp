// Placeholder until save, restore and the intro land.
#include "game/intro.h"
#include "game/save_file.h"
#include "game/screens.h"

namespace game {

void ensureSaveFileExists() {}
void runIntro(console::Console&) {}
Screen saveScreen(Game&) { return Screen::DialUpMenu; }
Screen restoreScreen(Game&) { return Screen::DialUpMenu; }

}  // namespace game
