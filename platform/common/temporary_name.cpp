/*
 * Builds a save's temporary name and reads the writer back out of one, accepting only the same
 * shape: file name, dot, number, dash, number, suffix.
 */
#include "platform/common/temporary_name.h"

#include <charconv>

namespace platform::common {

namespace {

constexpr std::string_view kSuffix = ".tmp";

bool isNumber(std::string_view text) {
  return !text.empty() && text.size() <= 10 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string temporaryName(const std::string& fileName, std::uint32_t writer, int attempt) {
  return fileName + "." + std::to_string(writer) + "-" + std::to_string(attempt) +
         std::string(kSuffix);
}

std::optional<std::uint32_t> writerOfTemporary(std::string_view name, std::string_view fileName) {
  // The length test comes first: it keeps the index in range and the prefix and suffix from
  // overlapping.
  if (name.size() <= fileName.size() + 1 + kSuffix.size() || !name.starts_with(fileName) ||
      name[fileName.size()] != '.' || !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  name.remove_prefix(fileName.size() + 1);
  name.remove_suffix(kSuffix.size());
  std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || !isNumber(name.substr(0, dash)) ||
      !isNumber(name.substr(dash + 1))) {
    return std::nullopt;
  }
  std::uint32_t writer = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + dash, writer);
  // Ten digits can still exceed 32 bits: 4294967296 passes isNumber, but from_chars reports it out
  // of range.
  if (error != std::errc() || writer == 0) return std::nullopt;
  return writer;
}

}  // namespace platform::common
