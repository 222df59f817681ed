// The game in a Win32 window of its own, drawn with GDI: the pixel base's
// frame at the largest whole scale that fits, square pixels, Alt+Enter full
// screen, Alt+M mute; closing the window ends the game at once.
#pragma once

#include <memory>
#include <string>

#include "platform/common/front_end.h"

namespace platform::windows {

std::unique_ptr<common::FrontEnd> windowFrontEnd(std::string& error);

}  // namespace platform::windows
