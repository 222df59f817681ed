// Run-time errors: the one way the program stops on a fault. A service that
// meets a fault throws RunTimeError; the shutdown catches it in one place.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace console {

class RunTimeError : public std::runtime_error {
 public:
  // The location names the raising call site, stable from build to build.
  explicit RunTimeError(int number, std::source_location where = std::source_location::current());
  int number() const { return number_; }
  const std::string& location() const { return location_; }

 private:
  int number_;
  std::string location_;
};

// The break key seen at a prompt or while music waits for room.
class BreakStop : public std::exception {
 public:
  const char* what() const noexcept override { return "*Break*"; }
};

// The fixed text of an error number; "Unprintable error" when it has none.
std::string_view errorText(int number);

// Always 8 characters.
inline constexpr std::string_view kModuleName = "VORNAKES";

// "Illegal function call in module VORNAKES at address 1A2F:03C8"
std::string reportLine(const RunTimeError& error);

// "XXXX:XXXX" for a source file and line; only the file's base name counts.
std::string locationFor(std::string_view file, unsigned line);

}  // namespace console
