/*
 * Turns an error number and the place that raised it into the one line the user sees. The
 * RunTimeError constructor looks up the text and hashes the source position into an address-like
 * string, and reportLine later joins number text, module name and that string.
 */
#include "console/run_time_error.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace console {

namespace {

// The size must match the rows: a surplus slot would be {0, ""}, giving error 0 an empty text
// instead of the fallback.
constexpr std::array<std::pair<int, std::string_view>, 16> kTexts{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {13, "Type mismatch"},
    {25, "Device fault"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

}  // namespace

RunTimeError::RunTimeError(int number, std::source_location where)
    : std::runtime_error(std::string(errorText(number))),
      number_(number),
      location_(locationFor(where.file_name(), where.line())) {}

std::string_view errorText(int number) {
  for (const auto& [n, text] : kTexts) {
    if (n == number) return text;
  }
  return "Unprintable error";
}

std::string locationFor(std::string_view file, unsigned line) {
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  // FNV-1a over the base name, then the line mixed in: one address per site.
  std::uint32_t hash = 2166136261u;
  for (char c : file) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  for (int i = 0; i < 4; ++i) hash = (hash ^ ((line >> (8 * i)) & 0xFFu)) * 16777619u;
  // Four digits, a colon, four digits and the terminating NUL fill exactly ten bytes.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(hash >> 16),
                static_cast<unsigned>(hash & 0xFFFFu));
  return text;
}

std::string reportLine(const RunTimeError& error) {
  std::string line(errorText(error.number()));
  line += " in module ";
  line += kModuleName;
  line += " at address ";
  line += error.location();
  return line;
}

}  // namespace console
