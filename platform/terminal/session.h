// The real backend: the controlling terminal (/dev/tty) in raw mode, the
// system clocks and the sound device. Opening it takes over the terminal;
// every way out of the program gives it back exactly as it was found.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/terminal/colour_mode.h"

namespace platform::terminal {

class Session {
 public:
  virtual ~Session() = default;
  virtual Platform platform() = 0;
};

struct SessionOptions {
  // --colours: the PC's own colours or the terminal's; none: as the terminal
  // says it can show.
  std::optional<ColourMode> colours;
  // --mute and --volume: muted, the game runs as with no sound device.
  bool muted = false;
  int volume = 100;
};

// Null when there is no terminal; why is then in error.
std::unique_ptr<Session> openSession(std::string& error, const SessionOptions& options = {});

}  // namespace platform::terminal
