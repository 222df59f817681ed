// The game's files as plain POSIX files (platform::Storage), paths relative to
// the current folder. Besides the promises of Storage: a name is checked
// before it is opened, so no device or socket is ever opened, and a pipe that
// takes the name in between still does not hold up the open; replace writes
// a temporary file "<name>.<pid>-<n>.tmp" beside the file, flushes it to the
// disk and renames it over the file, with the ending signals held off in
// between, and removeStaleTemporaryFiles removes such files of processes
// that no longer run.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/posix/file_descriptor.h"

namespace platform::posix {

// The two steps of a replace that can run out of room, replaceable in tests.
struct ReplaceSteps {
  int (*create)(const char* path) = createNewFile;
  int (*write)(int fd, std::string_view bytes) = writeAllBytes;
};

class PosixStorage final : public Storage {
 public:
  // pictureFolder: where the installed pictures are (none: only the current
  // folder's).
  explicit PosixStorage(std::string pictureFolder = {}, ReplaceSteps steps = {})
      : pictureFolder_(std::move(pictureFolder)), steps_(steps) {}

  FileFault readStart(const std::string& path, std::size_t limit, std::string& bytes) override;
  FileFault readPicture(const std::string& name, std::size_t limit, std::string& bytes) override;
  FileFault ensureExists(const std::string& path) override;
  FileFault replace(const std::string& path, std::string_view bytes) override;
  void removeStaleTemporaryFiles(const std::string& path) override;

 private:
  std::string pictureFolder_;
  ReplaceSteps steps_;
};

}  // namespace platform::posix
