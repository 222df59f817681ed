// What happens before the terminal is touched: the command line is read and
// the data folder entered, so every mistake there is one line on stderr.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "launch/command_line.h"

namespace launch {

struct Launch {
  // Set when the program ends without playing: 0 after --help or --version,
  // 2 for a mistake on the command line, 1 for a data folder it cannot use.
  std::optional<int> exitStatus;
  // The installed pictures, for those the data folder lacks.
  std::string pictureFolder;
  // The option that asked for a front end ("--window"); empty for none.
  std::string frontEnd = {};
  // --colours, --mute and --volume, for the front end.
  platform::common::FrontEndOptions options = {};
};

// Parses the arguments after the program's name, prints the help, the
// version or the error, and on the way to play enters the data folder.
Launch prepareToPlay(std::span<const std::string_view> args);

}  // namespace launch
