/*
 * Strips a typed answer down to its text, choosing the quoted or plain rule by the first non-blank
 * character.
 */
#include "console/text_parse.h"

namespace console {

std::optional<std::string> parseText(std::string_view entry) {
  std::size_t start = entry.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::string();
  entry.remove_prefix(start);
  if (entry.front() == '"') {
    entry.remove_prefix(1);
    std::size_t close = entry.find('"');
    if (close == std::string_view::npos) return std::string(entry);
    if (entry.find_first_not_of(" \t", close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(entry.substr(0, close));
  }
  if (entry.find(',') != std::string_view::npos) return std::nullopt;
  // The entry starts with a non-blank here, so the search finds one; a trailing tab is kept.
  return std::string(entry.substr(0, entry.find_last_not_of(' ') + 1));
}

}  // namespace console
