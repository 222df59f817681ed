// The game's files as Windows files (platform::Storage), paths relative to the
// current folder, in UTF-8. Besides the promises of Storage: only disk files
// are used (a device name such as CON or NUL is refused as access denied);
// replace writes a temporary file "<name>.<pid>-<n>.tmp" beside the file,
// flushes it to the disk and moves it over the file (MoveFileExW, replacing
// and writing through), and removeStaleTemporaryFiles removes such files of
// processes that no longer run.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace platform::windows {

class WindowsStorage final : public Storage {
 public:
  // pictureFolder: where the installed pictures are (none: only the current
  // folder's).
  explicit WindowsStorage(std::string pictureFolder = {})
      : pictureFolder_(std::move(pictureFolder)) {}

  FileFault readStart(const std::string& path, std::size_t limit, std::string& bytes) override;
  FileFault readPicture(const std::string& name, std::size_t limit, std::string& bytes) override;
  FileFault ensureExists(const std::string& path) override;
  FileFault replace(const std::string& path, std::string_view bytes) override;
  void removeStaleTemporaryFiles(const std::string& path) override;

 private:
  std::string pictureFolder_;
};

}  // namespace platform::windows
