#include "console/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/run_time_error.h"

namespace console {

namespace {

bool parentExists(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int errorForErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return parentExists(path) ? 53 : 76;
    case ENOTDIR:
      return 76;
    case EACCES:
    case EPERM:
    case EISDIR:
      return 75;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:
      return 70;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return 67;
    case ENXIO:
    case ENODEV:
      return 71;
    default:
      return 57;
  }
}

void throwFileError(int err, const std::string& path, std::source_location where) {
  throw RunTimeError(errorForErrno(err, path), where);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

int FileHandle::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

int FileHandle::close() {
  if (fd_ < 0) return 0;
  int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

FileHandle openForReading(const std::string& path, std::source_location where) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwFileError(errno, path, where);
  FileHandle file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throwFileError(errno, path, where);
  if (S_ISDIR(info.st_mode)) throwFileError(EISDIR, path, where);
  return file;
}

std::size_t readFully(const FileHandle& file, std::uint8_t* data, std::size_t count,
                      const std::string& path, std::source_location where) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = ::read(file.fd(), data + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwFileError(errno, path, where);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace console
