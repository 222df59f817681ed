// The intro: the sliding title and credit line, the tune, the picture.
#pragma once

namespace console {
class Console;
}

namespace game {

void runIntro(console::Console& console);

}  // namespace game
