// The real backend: the controlling terminal (/dev/tty) in raw mode, the
// system clocks and the sound device. Opening it takes over the terminal;
// every way out of the program gives it back exactly as it was found.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/common/front_end.h"
#include "platform/platform.h"
#include "platform/terminal/colour_mode.h"

namespace platform::terminal {

class Session {
 public:
  virtual ~Session() = default;
  // The session's services with the game's files in storage.
  virtual Platform platform(Storage& storage) = 0;
};

struct SessionOptions {
  // --colours: the PC's own colours or the terminal's; none: as the terminal
  // says it can show.
  std::optional<ColourMode> colours;
  // --screen-reader: plain lines at each key wait instead of the grid (also
  // chosen by itself where the terminal cannot place the cursor).
  bool screenReader = false;
  // --mute and --volume: muted, the game runs as with no sound device.
  bool muted = false;
  int volume = 100;
};

// Null when there is no terminal; why is then in error.
std::unique_ptr<Session> openSession(std::string& error, const SessionOptions& options = {});

// The terminal as a front end: a session for each game played.
std::unique_ptr<common::FrontEnd> terminalFrontEnd(std::string& error);
// The same terminal written as plain lines, for a screen reader or a braille
// display (also chosen by the terminal front end itself where TERM is dumb).
std::unique_ptr<common::FrontEnd> screenReaderFrontEnd(std::string& error);

}  // namespace platform::terminal
