// The terminal's terminfo entry, read through libtinfo: the few strings and
// flags the game uses (its key strings, smkx, rmkx and Cs; RGB, Tc and hs). The only file that
// talks to libtinfo.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace platform::terminal {

struct TerminfoEntry {
  std::map<std::string, std::string> strings;  // capability name -> string, padding removed
  std::set<std::string> flags;                 // boolean capabilities that are set
};

// The entry of $TERM, or none where there is no TERM or no entry for it
// (quietly: libtinfo prints nothing).
std::optional<TerminfoEntry> readTerminfo();

// A terminfo string as the terminal is to get it: the delay marks `$<5>` left out.
std::string withoutPadding(std::string_view text);

}  // namespace platform::terminal
