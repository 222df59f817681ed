#pragma once

#include <cstdint>

namespace platform::common {

// What a storage was doing when the system refused it, which decides some
// of the game's faults: a full disk while a new file is being made means its
// folder has no room for another file, elsewhere that the data does not fit;
// a failing medium while writing is a device fault.
enum class Doing : std::uint8_t { Reading, Creating, Writing };

}  // namespace platform::common
