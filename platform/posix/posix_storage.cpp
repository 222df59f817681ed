#include "platform/posix/posix_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/common/storage_paths.h"
#include "platform/posix/ending_signals.h"
#include "platform/posix/errno_faults.h"
#include "platform/posix/temporary_file.h"

namespace platform::posix {

namespace {

using common::Doing;

constexpr mode_t kAnyRead = S_IRUSR | S_IRGRP | S_IROTH;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
// Should a pipe or a device take the name between the check and the open, it
// still may not hold up the open until it has a writer or data. Regular files
// ignore O_NONBLOCK, except one that another program holds locked, which then
// fails as locked instead of waiting.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool folderExists(const std::string& path) {
  struct stat info {};
  return ::stat(common::folderOf(path, "/").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The fault for errno err met on path; a missing file whose folder is
// missing too is a missing path.
FileFault faultAt(int err, const std::string& path, Doing doing = Doing::Reading) {
  FileFault fault = faultForErrno(err, doing);
  return fault == FileFault::NotFound && !folderExists(path) ? FileFault::PathNotFound : fault;
}

// A regular file with some permission bit of each group that needed names
// (kAnyRead, kAnyWrite). Anything else is refused as access denied, as a
// folder with the file's name was on the game's first platform.
bool isUsable(const struct stat& info, mode_t needed) {
  if (!S_ISREG(info.st_mode)) return false;
  for (mode_t group : {kAnyRead, kAnyWrite}) {
    if ((needed & group) != 0 && (info.st_mode & group) == 0) return false;
  }
  return true;
}

// Opens an existing path into file and refuses anything but a usable
// regular file (see isUsable). The name is checked before the open, so that
// no device or socket is ever opened, and the open file again, in case the
// name changed in between.
FileFault openRegularFile(const std::string& path, int flags, mode_t needed, FileDescriptor& file) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return faultAt(errno, path);
  if (!isUsable(named, needed)) return FileFault::AccessDenied;
  file = FileDescriptor(::open(path.c_str(), flags | kOpenFlags));
  if (!file.isOpen()) return faultAt(errno, path);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return faultAt(errno, path);
  return isUsable(info, needed) ? FileFault::None : FileFault::AccessDenied;
}

bool isSymbolicLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Makes the rename itself durable. Not every file system can sync a folder,
// and the new file is in place already, so a failure here is not an error.
void syncFolder(const std::string& path) {
  FileDescriptor folder(
      ::open(common::folderOf(path, "/").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.isOpen()) ::fsync(folder.get());
}

}  // namespace

FileFault PosixStorage::readStart(const std::string& path, std::size_t limit, std::string& bytes) {
  FileDescriptor file;
  if (FileFault fault = openRegularFile(path, O_RDONLY, 0, file); fault != FileFault::None) {
    return fault;
  }
  int err = readUpTo(file.get(), limit, bytes);
  return err == 0 ? FileFault::None : faultAt(err, path);
}

FileFault PosixStorage::readPicture(const std::string& name, std::size_t limit,
                                    std::string& bytes) {
  return readStart(common::picturePath(name, pictureFolder_, "/", '/', exists), limit, bytes);
}

// Opening for appending needs read and write access, so a file without any
// read or any write permission bit is refused even as root, as a read-only
// file was on the game's first platform. A missing file is made with O_EXCL,
// which follows no link: a link to nothing stays as it is.
FileFault PosixStorage::ensureExists(const std::string& path) {
  for (int attempt = 0;; ++attempt) {
    struct stat named {};
    FileDescriptor file;
    if (::stat(path.c_str(), &named) == 0) {
      FileFault fault = openRegularFile(path, O_RDWR | O_APPEND, kAnyRead | kAnyWrite, file);
      if (fault != FileFault::None) return fault;
    } else {
      int err = errno;
      if (err != ENOENT) return faultAt(err, path);
      if (isSymbolicLink(path)) return FileFault::None;
      file = FileDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666));
      // Made by another game in between: that one is checked as any other.
      if (!file.isOpen() && errno == EEXIST && attempt == 0) continue;
      if (!file.isOpen()) return faultAt(errno, path, Doing::Creating);
    }
    int err = file.close();
    return err == 0 ? FileFault::None : faultAt(err, path);
  }
}

FileFault PosixStorage::replace(const std::string& path, std::string_view bytes) {
  // The new file replaces the old one by a rename, so nothing is deleted
  // first; the old one is still checked as deleting it would be: gone, or
  // read-only, which cannot be deleted, or no file at all. A link to
  // nothing is a name that can be replaced.
  struct stat info {};
  std::optional<mode_t> keptMode;
  if (::stat(path.c_str(), &info) == 0) {
    if (!isUsable(info, kAnyWrite)) return FileFault::AccessDenied;
    keptMode = info.st_mode & 0777;
  } else if (int err = errno; err != ENOENT || !isSymbolicLink(path)) {
    return faultAt(err, path);
  }
  EndingSignalsHeld held;
  TemporaryFile temporary;
  if (int err = temporary.make(path, steps_.create)) return faultAt(err, path, Doing::Creating);
  int err = keptMode && ::fchmod(temporary.fd(), *keptMode) != 0 ? errno : 0;
  if (err == 0) err = steps_.write(temporary.fd(), bytes);
  if (err == 0) err = temporary.flushAndRenameOver();
  if (err != 0) return faultAt(err, path, Doing::Writing);
  syncFolder(path);
  return FileFault::None;
}

void PosixStorage::removeStaleTemporaryFiles(const std::string& path) {
  removeStaleTemporaryFilesOf(path);
}

}  // namespace platform::posix
