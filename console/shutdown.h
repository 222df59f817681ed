// The program's one way to end: the normal end, the run-time error report and
// the break stop all close files, stop the music and return exit status 0.
#pragma once

#include <functional>

namespace console {

class Console;

// Runs the program body and ends it as the game ends: returns the exit status.
int runToEnd(Console& console, const std::function<void()>& body);

}  // namespace console
