// The front ends the game can be played on, and the choice among them.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "launch/launch.h"
#include "platform/common/front_end.h"

namespace launch {

struct FrontEndEntry {
  // The option that asks for it ("--window"); empty for none.
  std::string_view option;
  // Its lines in --help, after the option.
  std::string_view help;
  // Whether it is tried when the command line asks for none: there is
  // something here to open it on, seen without loading it.
  bool (*foundHere)();
  // Made only when it is used: a front end in a module is loaded then.
  std::unique_ptr<platform::common::FrontEnd> (*make)(std::string& error);
};

// In the order they are tried when the command line asks for none.
std::span<const FrontEndEntry> frontEnds();

// Plays the game on the front end the command line asked for, or else on
// the first in the table found here that opens; where none does, the reason
// of the last one tried is one line on stderr and the status is 1.
int playOnFrontEnd(const Launch& start, const platform::common::PlayGame& game);

}  // namespace launch
