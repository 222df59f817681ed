// Start-up and the flow of screens, from the first step to the program end.
#pragma once

namespace console {
class Console;
}

namespace app {

// Runs the whole game on the console; returns the exit status.
int runGame(console::Console& console);

}  // namespace app
