// Turning a typed entry into a text: quoted or plain, as a typed answer reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// Leading blanks are skipped. A quoted text runs to the next quote (or the
// end) and only blanks may follow it; a plain text runs to the end with its
// trailing spaces removed, and a comma in it refuses the entry. None: refused,
// which the prompt shows as "Redo from start".
std::optional<std::string> parseText(std::string_view entry);

}  // namespace console
