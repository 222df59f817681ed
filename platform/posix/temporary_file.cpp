/*
 * Makes a file beside the target for the caller to fill, then renames it into place. Until that
 * rename succeeds, name_ marks it for deletion by the destructor. A separate sweep deletes
 * leftovers whose writer has exited.
 */
#include "platform/posix/temporary_file.h"

#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/common/storage_paths.h"
#include "platform/common/temporary_name.h"

namespace platform::posix {

TemporaryFile::~TemporaryFile() {
  file_.close();
  if (!name_.empty()) ::unlink(name_.c_str());
}

int TemporaryFile::make(const std::string& path, int (*create)(const char* path)) {
  path_ = path;
  for (int attempt = 0;; ++attempt) {
    std::string name = common::temporaryName(path, static_cast<std::uint32_t>(::getpid()), attempt);
    int fd = create(name.c_str());
    if (fd >= 0) {
      file_ = FileDescriptor(fd);
      name_ = std::move(name);
      return 0;
    }
    // Only a taken name is retried, with attempts 0 to 99.
    if (errno != EEXIST || attempt == 99) return errno;
  }
}

int TemporaryFile::flushAndRenameOver() {
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(file_.get()) != 0) return errno;
  if (int err = file_.close()) return err;
  if (::rename(name_.c_str(), path_.c_str()) != 0) return errno;
  name_.clear();
  return 0;
}

void removeStaleTemporaryFilesOf(const std::string& path) {
  const std::string fileName = common::nameOf(path, "/");
  std::error_code error;
  for (std::filesystem::directory_iterator entry(common::folderOf(path, "/"), error), end;
       !error && entry != end; entry.increment(error)) {
    std::optional<std::uint32_t> writer =
        common::writerOfTemporary(entry->path().filename().string(), fileName);
    // Signal 0 only probes: EPERM means the process exists, so its file stays. An id above the
    // pid_t range could turn negative and name a process group.
    if (writer && *writer <= static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max()) &&
        ::kill(static_cast<pid_t>(*writer), 0) != 0 && errno == ESRCH) {
      ::unlink(entry->path().c_str());
    }
  }
}

}  // namespace platform::posix
