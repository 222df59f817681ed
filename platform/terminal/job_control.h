// Job control and the signals the session handles itself: a resize, a
// continue after a stop by others, and a stop asked for (Ctrl+Z or SIGTSTP),
// which hands the terminal back to the shell until the program goes on.
#pragma once

#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_display.h"

namespace platform::terminal {

class JobControl {
 public:
  JobControl(TerminalDevice& device, TerminalDisplay& display)
      : device_(device), display_(display) {}

  // Acts on the signals that arrived since the last call.
  void handleSignals();
  // Stops the program, the terminal as it was found meanwhile; once
  // continued, everything is drawn again.
  void suspend();

 private:
  TerminalDevice& device_;
  TerminalDisplay& display_;
};

}  // namespace platform::terminal
