// A fresh folder of a fuzz target's own under the temporary folder, removed
// when the fuzzer ends its run; empty when it cannot be made.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/temp_folder.h"

namespace fuzz {

inline std::string makeWorkFolder(const std::string& prefix) {
  std::string dir = testing_support::makeTempFolder(prefix);
  if (dir.empty()) return {};
  static std::string folder;
  folder = dir;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return dir;
}

}  // namespace fuzz
