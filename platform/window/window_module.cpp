// The window front end as a module that the game loads only for the window,
// so that SDL's video and X are no cost to the terminal.
#include "platform/common/front_end.h"
#include "platform/window/window_session.h"

extern "C" __attribute__((visibility("default"))) platform::common::FrontEnd*
vornakester_front_end() {
  return platform::window::windowFrontEnd().release();
}
