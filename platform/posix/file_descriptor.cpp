/*
 * Creates files and moves whole buffers through descriptors: a short write or read is continued
 * from where it stopped, and one interrupted by a signal is tried again.
 */
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>

#include <utility>

namespace platform::posix {

int createNewFile(const char* path) {
  // O_EXCL makes an existing path, even a symbolic link, fail with EEXIST instead of being opened.
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
}

int writeAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

int readUpTo(int fd, std::size_t limit, std::string& bytes) {
  // Filled apart from bytes, which a failed read therefore leaves alone.
  std::string read(limit, '\0');
  std::size_t done = 0;
  while (done < limit) {
    ssize_t got = ::read(fd, read.data() + done, limit - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  read.resize(done);
  bytes = std::move(read);
  return 0;
}

}  // namespace platform::posix
