// The game in a Windows console (cmd, PowerShell, Windows Terminal): its cells
// through the console's own screen buffer, in the PC's palette, its keys
// through the console's input events.
#pragma once

#include <memory>
#include <string>

#include "platform/common/front_end.h"

namespace platform::windows {

// Whether the program shares its console with the one that started it (cmd,
// PowerShell): a program given a console of its own, as by a double-click in
// Explorer, plays in its window instead.
bool startedFromConsole();

std::unique_ptr<common::FrontEnd> consoleFrontEnd(std::string& error);

}  // namespace platform::windows
