// The game in a Windows console (cmd, PowerShell, Windows Terminal): its cells
// through the console's own screen buffer, in the PC's palette, its keys
// through the console's input events.
#pragma once

#include <memory>
#include <string>

#include "platform/common/front_end.h"

namespace platform::windows {

// Whether the program was started from a console (cmd, PowerShell, a
// terminal): a program given a console window of its own, as by a
// double-click in Explorer, plays in its window instead.
bool startedFromConsole();

std::unique_ptr<common::FrontEnd> consoleFrontEnd(std::string& error);

}  // namespace platform::windows
