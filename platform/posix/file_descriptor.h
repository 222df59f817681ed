#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/common/owned_handle.h"

namespace platform::posix {

struct DescriptorTraits {
  using Handle = int;
  static int none() { return -1; }
  static int close(int fd) { return ::close(fd) == 0 ? 0 : errno; }
};
// An open file descriptor, closed when it goes out of scope.
using FileDescriptor = common::OwnedHandle<DescriptorTraits>;

// Creates path new, for writing: its descriptor, or -1 with errno set.
int createNewFile(const char* path);
// Writes all of bytes to fd: 0, or the errno that stopped it (ENOSPC for a
// write that made no progress).
int writeAllBytes(int fd, std::string_view bytes);
// Reads fd to its end, but no more than limit bytes, into bytes: 0, or the
// errno that stopped it (bytes then as they were).
int readUpTo(int fd, std::size_t limit, std::string& bytes);

}  // namespace platform::posix
