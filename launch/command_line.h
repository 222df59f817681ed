// The command line: the options the game takes, parsed without side effects.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace launch {

struct CommandLine {
  enum class Action { Play, Help, Version };
  Action action = Action::Play;
  // --data-dir: the folder to play in instead of the per-user one.
  std::optional<std::string> dataFolder;
  // --colours=vga|ansi: the PC's own colours, or the terminal's 16; none:
  // as the terminal says it can show.
  enum class Colours { Vga, Ansi };
  std::optional<Colours> colours;
  // The option of a front end in launch/'s table (--window: play in a
  // window of the game's own; --screen-reader: plain lines in the terminal); empty for none.
  std::string frontEnd = {};
  // --mute: no sound at all, as with no sound device; --volume=0..100: the
  // loudness in percent (0 mutes).
  bool muted = false;
  int volume = 100;
  bool operator==(const CommandLine&) const = default;
};

// Parses the arguments after the program's name. A mistake gives null and
// its one-line description in error. --help and --version win over the
// other options, in the order given.
std::optional<CommandLine> parseCommandLine(std::span<const std::string_view> args,
                                            std::string& error);

}  // namespace launch
