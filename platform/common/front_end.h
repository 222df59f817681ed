// A front end: what the game is played on (the terminal, a window). It opens
// itself, hands the game its machine and closes again when the game ends.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform::common {

// What the command line asks of a front end.
struct FrontEndOptions {
  // --colours: the PC's own colours (true) or the front end's 16 (false);
  // none: as the front end sees fit.
  std::optional<bool> pcColours;
  // --mute and --volume=0..100: muted, the game runs as with no sound device.
  bool muted = false;
  int volume = 100;
};

// Plays the game on a machine; gives the program's exit status.
using PlayGame = std::function<int(Platform)>;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The program's exit status once the game has ended; none when the front
  // end cannot open here, and why is then in error.
  virtual std::optional<int> play(const FrontEndOptions& options, Storage& storage,
                                  const PlayGame& game, std::string& error) = 0;
};

}  // namespace platform::common

// A front end built as a module names its front end by this function.
extern "C" platform::common::FrontEnd* vornakester_front_end();
