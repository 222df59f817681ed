// A failed property of a text-fed fuzz target: names the property, shows the
// text with unprintable bytes escaped, and aborts so that libFuzzer keeps the
// input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void failOn(const char* property, const char* label, std::string_view text) {
  std::fprintf(stderr, "property failed: %s\n%s: \"", property, label);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      std::fputc(byte, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", byte);
    }
  }
  std::fprintf(stderr, "\"\n");
  std::abort();
}

}  // namespace fuzz
