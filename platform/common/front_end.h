// A front end: what the game is played on (the terminal, a window). It opens
// itself, hands the game its machine and closes again when the game ends.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform::common {

// --mute and --volume=0..100, from the command line to the sound device.
struct SoundOptions {
  // Muted: the game runs as with no sound device.
  bool muted = false;
  int volume = 100;  // percent of the full loudness, 0 to 100
  bool operator==(const SoundOptions&) const = default;
};

// --colours=vga|ansi: the PC's own colours (24-bit) or the 16 of the
// terminal's own palette.
enum class ColourMode { Ansi16, Exact };

// What the command line asks of a front end.
struct FrontEndOptions {
  // None: as the front end sees fit (the terminal: as it says it can show).
  std::optional<ColourMode> colours = {};
  SoundOptions sound = {};
  bool operator==(const FrontEndOptions&) const = default;
};

// Plays the game on a machine; gives the program's exit status.
using PlayGame = std::function<int(Platform)>;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The program's exit status once the game has ended; none when the front
  // end cannot open here, and why is then in error.
  virtual std::optional<int> play(const FrontEndOptions& options, const PlayGame& game,
                                  std::string& error) = 0;
};

}  // namespace platform::common

// A front end built as a module names its front end by this function.
extern "C" platform::common::FrontEnd* vornakester_front_end();
