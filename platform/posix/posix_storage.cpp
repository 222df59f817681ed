#include "platform/posix/posix_storage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/common/temporary_name.h"
#include "platform/posix/ending_signals.h"

namespace platform::posix {

namespace {

constexpr mode_t kAnyRead = S_IRUSR | S_IRGRP | S_IROTH;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
// Should a pipe or a device take the name between the check and the open, it
// still may not hold up the open until it has a writer or data. Regular files
// ignore O_NONBLOCK, except one that another program holds locked, which then
// fails as locked instead of waiting.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A failure on the way, caught where the Storage call returns it.
struct Failure {
  FileFault fault;
};

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool folderExists(const std::string& path) {
  struct stat info {};
  return ::stat(folderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The fault for errno met on path. Where a new file is being created, a full
// disk means its folder has no room for another file; elsewhere, that the
// data does not fit.
FileFault faultForErrno(int err, const std::string& path, bool creating) {
  switch (err) {
    case ENOENT:
      return folderExists(path) ? FileFault::NotFound : FileFault::PathNotFound;
    case ENOTDIR:
      return FileFault::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FileFault::AccessDenied;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:
      return FileFault::Locked;
    case ENOSPC:
    case EDQUOT:
      return creating ? FileFault::NoRoomForFile : FileFault::DiskFull;
    case EFBIG:
      return FileFault::DiskFull;
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return FileFault::NoRoomForFile;
    case ENXIO:
    case ENODEV:
      return FileFault::NotReady;
    default:
      return FileFault::IoError;
  }
}

[[noreturn]] void fail(int err, const std::string& path, bool creating = false) {
  throw Failure{faultForErrno(err, path, creating)};
}

// A regular file with some permission bit of each group that needed names
// (kAnyRead, kAnyWrite). Anything else is refused as access denied, as a
// folder with the file's name was on the game's first platform.
void refuseUnlessUsable(const struct stat& info, mode_t needed) {
  bool usable = S_ISREG(info.st_mode);
  for (mode_t group : {kAnyRead, kAnyWrite}) {
    if ((needed & group) != 0 && (info.st_mode & group) == 0) usable = false;
  }
  if (!usable) throw Failure{FileFault::AccessDenied};
}

// Runs body and returns the fault it met, None when it finished.
template <typename Body>
FileFault faultOf(Body&& body) {
  try {
    body();
  } catch (const Failure& failure) {
    return failure.fault;
  }
  return FileFault::None;
}

// An open file descriptor, closed when it goes out of scope (also when a
// failure unwinds past it).
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }

  int fd() const { return fd_; }
  // The errno of a failing close, 0 on success.
  int close() {
    if (fd_ < 0) return 0;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Opens an existing path and refuses anything but a usable regular file (see
// refuseUnlessUsable). The name is checked before the open, so that no device
// or socket is ever opened, and the open file again, in case the name
// changed in between.
FileHandle openRegularFile(const std::string& path, int flags, mode_t needed) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) fail(errno, path);
  refuseUnlessUsable(named, needed);
  int fd = ::open(path.c_str(), flags | kOpenFlags);
  if (fd < 0) fail(errno, path);
  FileHandle file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail(errno, path);
  refuseUnlessUsable(info, needed);
  return file;
}

bool isSymbolicLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A new file beside the file it will replace, removed again unless it was
// renamed into place. Its name holds the process id, so two games in one
// folder do not write into each other's file.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& path, int (*create)(const char*)) : path_(path) {
    for (int attempt = 0;; ++attempt) {
      name_ = common::temporaryName(path, static_cast<std::uint32_t>(::getpid()), attempt);
      int fd = create(name_.c_str());
      if (fd >= 0) {
        file_.emplace(fd);
        return;
      }
      int err = errno;
      if (err != EEXIST || attempt == 99) {
        name_.clear();
        fail(err, path_, true);
      }
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    file_.reset();
    if (!name_.empty()) ::unlink(name_.c_str());
  }

  int fd() const { return file_->fd(); }

  // Fails with the fault for err; the destructor then removes the file as
  // the failure unwinds. An I/O error while the new file is written, flushed
  // or renamed is the disk reporting a write fault; reading a file keeps the
  // general I/O error.
  [[noreturn]] void failWith(int err) {
    if (err == EIO) throw Failure{FileFault::DeviceFault};
    fail(err, path_);
  }

  void flushAndClose() {
    if (::fsync(file_->fd()) != 0) failWith(errno);
    if (int err = file_->close()) failWith(err);
  }

  void renameOverTheFile() {
    if (::rename(name_.c_str(), path_.c_str()) != 0) failWith(errno);
    name_.clear();
  }

 private:
  std::string path_;
  std::string name_;
  std::optional<FileHandle> file_;
};

// Makes the rename itself durable. Not every file system can sync a folder,
// and the new file is in place already, so a failure here is not an error.
void syncFolder(const std::string& path) {
  int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  FileHandle folder(fd);
  ::fsync(folder.fd());
}

}  // namespace

int createNewFile(const char* path) {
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

FileFault PosixStorage::readStart(const std::string& path, std::size_t limit, std::string& bytes) {
  return faultOf([&] {
    FileHandle file = openRegularFile(path, O_RDONLY, 0);
    std::string read(limit, '\0');
    std::size_t done = 0;
    while (done < limit) {
      ssize_t got = ::read(file.fd(), read.data() + done, limit - done);
      if (got < 0) {
        if (errno == EINTR) continue;
        fail(errno, path);
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    read.resize(done);
    bytes = std::move(read);
  });
}

// A picture named without a folder and missing from the current folder is
// taken from the installed ones.
FileFault PosixStorage::readPicture(const std::string& name, std::size_t limit,
                                    std::string& bytes) {
  std::string path = name;
  if (!pictureFolder_.empty() && name.find('/') == std::string::npos) {
    std::string installed = pictureFolder_ + "/" + name;
    if (::access(name.c_str(), F_OK) != 0 && ::access(installed.c_str(), F_OK) == 0) {
      path = installed;
    }
  }
  return readStart(path, limit, bytes);
}

// Opening for appending needs read and write access, so a file without any
// read or any write permission bit is refused even as root, as a read-only
// file was on the game's first platform. A missing file is made with O_EXCL,
// which follows no link: a link to nothing stays as it is.
FileFault PosixStorage::ensureExists(const std::string& path) {
  return faultOf([&] {
    for (int attempt = 0;; ++attempt) {
      struct stat named {};
      if (::stat(path.c_str(), &named) == 0) {
        FileHandle file = openRegularFile(path, O_RDWR | O_APPEND, kAnyRead | kAnyWrite);
        if (int err = file.close()) fail(err, path);
        return;
      }
      if (errno != ENOENT) fail(errno, path);
      if (isSymbolicLink(path)) return;
      int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
      // Made by another game in between: that one is checked as any other.
      if (fd < 0 && errno == EEXIST && attempt == 0) continue;
      if (fd < 0) fail(errno, path, true);
      FileHandle file(fd);
      if (int err = file.close()) fail(err, path);
      return;
    }
  });
}

FileFault PosixStorage::replace(const std::string& path, std::string_view bytes) {
  return faultOf([&] {
    // The new file replaces the old one by a rename, so nothing is deleted
    // first; the old one is still checked as deleting it would be: gone, or
    // read-only, which cannot be deleted, or no file at all. A link to
    // nothing is a name that can be replaced.
    struct stat info {};
    std::optional<mode_t> keptMode;
    if (::stat(path.c_str(), &info) == 0) {
      refuseUnlessUsable(info, kAnyWrite);
      keptMode = info.st_mode & 0777;
    } else if (errno != ENOENT || !isSymbolicLink(path)) {
      fail(errno, path);
    }
    EndingSignalsHeld held;
    TemporaryFile temporary(path, steps_.create);
    if (keptMode && ::fchmod(temporary.fd(), *keptMode) != 0) temporary.failWith(errno);
    if (int err = steps_.write(temporary.fd(), bytes)) temporary.failWith(err);
    temporary.flushAndClose();
    temporary.renameOverTheFile();
    syncFolder(path);
  });
}

void PosixStorage::removeStaleTemporaryFiles(const std::string& path) {
  const std::string fileName = nameOf(path);
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folderOf(path), error), end;
       !error && entry != end; entry.increment(error)) {
    std::optional<std::uint32_t> writer =
        common::writerOfTemporary(entry->path().filename().string(), fileName);
    if (writer && *writer <= static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max()) &&
        ::kill(static_cast<pid_t>(*writer), 0) != 0 && errno == ESRCH) {
      ::unlink(entry->path().c_str());
    }
  }
}

}  // namespace platform::posix
