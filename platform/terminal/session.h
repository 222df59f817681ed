// The real backend: the controlling terminal (/dev/tty) in raw mode, the
// system clocks and the sound device. Opening it takes over the terminal;
// every way out of the program gives it back exactly as it was found.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/common/front_end.h"
#include "platform/platform.h"

namespace platform::terminal {

class Session {
 public:
  virtual ~Session() = default;
  // The session's services.
  virtual Platform platform() = 0;
};

struct SessionOptions {
  // --colours, --mute and --volume.
  common::FrontEndOptions chosen = {};
  // --screen-reader: plain lines at each key wait instead of the grid (also
  // chosen by itself where the terminal cannot place the cursor).
  bool screenReader = false;
};

// Null when there is no terminal; why is then in error.
std::unique_ptr<Session> openSession(std::string& error, const SessionOptions& options = {});

// The terminal as a front end: a session for each game played.
std::unique_ptr<common::FrontEnd> terminalFrontEnd(std::string& error);
// The same terminal written as plain lines, for a screen reader or a braille
// display (also chosen by the terminal front end itself where TERM is dumb).
std::unique_ptr<common::FrontEnd> screenReaderFrontEnd(std::string& error);

}  // namespace platform::terminal
