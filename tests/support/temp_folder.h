// Temporary folders for tests, fuzz targets and the benchmark: every one is
// made here, fresh and empty under the system's temporary folder.
// Header-only, so that the fuzz targets and the benchmark need no test library.
#pragma once

#include <stdlib.h>
#ifdef _WIN32
#include <process.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace testing_support {

// A new folder named prefix-XXXXXX; empty when it cannot be made (errno says why).
inline std::string makeTempFolder(std::string_view prefix) {
  std::string path =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
#ifdef _WIN32
  // Windows' C library has no mkdtemp: a name of its own, made or tried again.
  path.resize(path.size() - 6);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = path + std::to_string(::_getpid()) + "-" + std::to_string(++counter);
    std::error_code failed;
    if (std::filesystem::create_directory(name, failed)) return name;
  }
  errno = EEXIST;
  return {};
#else
  if (::mkdtemp(path.data()) == nullptr) return {};
  return path;
#endif
}

// A new folder, removed with all it holds when the object goes.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "vornakester") : path_(makeTempFolder(prefix)) {
    if (path_.empty()) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testing_support
