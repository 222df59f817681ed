// The command line: the options the game takes, parsed without side effects.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/common/front_end.h"

namespace launch {

struct CommandLine {
  enum class Action { Play, Help, Version };
  Action action = Action::Play;
  // --data-dir: the folder to play in instead of the per-user one.
  std::optional<std::string> dataFolder;
  // The option of a front end in launch/'s table (--window: play in a
  // window of the game's own; --screen-reader: plain lines in the terminal); empty for none.
  std::string frontEnd = {};
  // --colours, --mute and --volume, for the front end.
  platform::common::FrontEndOptions options = {};
  bool operator==(const CommandLine&) const = default;
};

// Parses the arguments after the program's name. A mistake gives null and
// its one-line description in error. --help and --version win over the
// other options, in the order given.
std::optional<CommandLine> parseCommandLine(std::span<const std::string_view> args,
                                            std::string& error);

}  // namespace launch
