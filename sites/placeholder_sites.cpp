// Placeholder until the sites land: every call goes straight back.
#include "sites/sites.h"

namespace sites {

game::Screen grammarSchool(game::Game&) { return game::Screen::DialUpMenu; }
game::Screen undergroundBbs(game::Game&) { return game::Screen::DialUpMenu; }
game::Screen bank(game::Game&) { return game::Screen::DialUpMenu; }
game::Screen fbiHeadquarters(game::Game&) { return game::Screen::DialUpMenu; }
game::Screen computerStore(game::Game&) { return game::Screen::DialUpMenu; }

}  // namespace sites
