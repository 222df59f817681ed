#include "console/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "console/run_time_error.h"
#include "console/text_screen.h"

namespace console {

namespace {

using Where = std::source_location;

constexpr int kAccessDenied = 75;
constexpr int kDeviceFault = 25;
constexpr mode_t kAnyRead = S_IRUSR | S_IRGRP | S_IROTH;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
// Should a pipe or a device take the name between the check and the open, it
// still may not hold up the open until it has a writer or data. Regular files
// ignore O_NONBLOCK, except one that another program holds locked, which then
// fails as locked (70) instead of waiting.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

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

// The run-time error for errno met on path. Where a new file is being
// created, a full disk means its folder has no room for another file (67);
// elsewhere, that the data does not fit (61).
int errorForErrno(int err, const std::string& path, bool creating) {
  switch (err) {
    case ENOENT:
      return folderExists(path) ? 53 : 76;
    case ENOTDIR:
      return 76;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:
      return 70;
    case ENOSPC:
    case EDQUOT:
      return creating ? 67 : 61;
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

[[noreturn]] void throwFileError(int err, const std::string& path, Where where,
                                 bool creating = false) {
  throw RunTimeError(errorForErrno(err, path, creating), where);
}

// A regular file with some permission bit of each group that needed names
// (kAnyRead, kAnyWrite). Anything else is refused as access denied, as a
// folder with the file's name was on the game's first platform.
void refuseUnlessUsable(const struct stat& info, mode_t needed, Where where) {
  bool usable = S_ISREG(info.st_mode);
  for (mode_t group : {kAnyRead, kAnyWrite}) {
    if ((needed & group) != 0 && (info.st_mode & group) == 0) usable = false;
  }
  if (!usable) throw RunTimeError(kAccessDenied, where);
}

// An open file descriptor, closed when it goes out of scope (also when an
// error unwinds past it, so files are closed before the report ends the run).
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

// Opens path and refuses anything but a usable regular file (see
// refuseUnlessUsable). The name is checked before the open, so that no device
// or socket is ever opened, and the open file again, in case the name
// changed in between.
FileHandle openRegularFile(const std::string& path, int flags, mode_t needed, Where where) {
  bool creating = (flags & O_CREAT) != 0;
  struct stat named {};
  if (::stat(path.c_str(), &named) == 0) {
    refuseUnlessUsable(named, needed, where);
  } else if (errno != ENOENT || !creating) {
    throwFileError(errno, path, where);
  }
  int fd = ::open(path.c_str(), flags | kOpenFlags, 0666);
  if (fd < 0) throwFileError(errno, path, where, creating);
  FileHandle file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throwFileError(errno, path, where);
  refuseUnlessUsable(info, needed, where);
  return file;
}

// Holds back the signals that end the program, in this thread, while it
// lives: a save cut between creating its temporary file and renaming or
// removing it would leave that file behind. A signal that arrives meanwhile
// takes effect when the hold ends. Only this thread's mask changes, so the
// program's other threads must block these signals too (SDL's own do).
// kill -9 cannot be held back: removeStaleTemporaryFiles clears up after it.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal :
         {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ}) {
      sigaddset(&ending, signal);
    }
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

constexpr std::string_view kTemporarySuffix = ".tmp";

// The process id in the name of a temporary file of replaceFile beside the
// file called fileName, "<fileName>.<pid>-<attempt>.tmp"; none for any other name.
std::optional<pid_t> writerOfTemporary(std::string_view name, const std::string& fileName) {
  if (name.size() <= fileName.size() + 1 + kTemporarySuffix.size() ||
      !name.starts_with(fileName + ".") || !name.ends_with(kTemporarySuffix)) {
    return std::nullopt;
  }
  name.remove_prefix(fileName.size() + 1);
  name.remove_suffix(kTemporarySuffix.size());
  auto isNumber = [](std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || !isNumber(name.substr(0, dash)) ||
      !isNumber(name.substr(dash + 1))) {
    return std::nullopt;
  }
  pid_t pid = 0;
  std::from_chars(name.data(), name.data() + dash, pid);
  if (pid <= 0) return std::nullopt;
  return pid;
}

// A new file beside the file it will replace, removed again unless it was
// renamed into place. Its name holds the process id, so two games in one
// folder do not write into each other's file.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& path, int (*create)(const char*), Where where)
      : path_(path), where_(where) {
    for (int attempt = 0;; ++attempt) {
      name_ = path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) +
              std::string(kTemporarySuffix);
      int fd = create(name_.c_str());
      if (fd >= 0) {
        file_.emplace(fd);
        return;
      }
      int err = errno;
      if (err != EEXIST || attempt == 99) {
        name_.clear();
        throwFileError(err, path_, where_, true);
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

  // Raises the error for err; the destructor then removes the file as the
  // error unwinds. An I/O error while the new file is written, flushed or
  // renamed is the disk reporting a write fault (25); reading a file keeps
  // the general I/O error (57).
  [[noreturn]] void fail(int err) {
    if (err == EIO) throw RunTimeError(kDeviceFault, where_);
    throwFileError(err, path_, where_);
  }

  void flushAndClose() {
    if (::fsync(file_->fd()) != 0) fail(errno);
    if (int err = file_->close()) fail(err);
  }

  void renameOverTheFile() {
    if (::rename(name_.c_str(), path_.c_str()) != 0) fail(errno);
    name_.clear();
  }

 private:
  std::string path_;
  Where where_;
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

std::string readFileStart(const std::string& path, std::size_t limit, Where where) {
  FileHandle file = openRegularFile(path, O_RDONLY, 0, where);
  std::string bytes(limit, '\0');
  std::size_t done = 0;
  while (done < limit) {
    ssize_t got = ::read(file.fd(), bytes.data() + done, limit - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwFileError(errno, path, where);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

namespace {

std::string gPictureFolder;

std::string findPicture(const std::string& name) {
  if (gPictureFolder.empty() || name.find('/') != std::string::npos) return name;
  std::string installed = gPictureFolder + "/" + name;
  bool here = ::access(name.c_str(), F_OK) == 0;
  return !here && ::access(installed.c_str(), F_OK) == 0 ? installed : name;
}

}  // namespace

void setPictureFolder(std::string folder) { gPictureFolder = std::move(folder); }

void loadScreenImage(TextScreen& screen, const std::string& name, Where where) {
  const std::string fileName = findPicture(name);
  screen.showScreenImage(readFileStart(fileName, TextScreen::kScreenImageBytes, where), where);
  screen.namePicture(name);
}

void ensureFileExists(const std::string& path, Where where) {
  FileHandle file = openRegularFile(path, O_RDWR | O_APPEND | O_CREAT, kAnyRead | kAnyWrite, where);
  if (int err = file.close()) throwFileError(err, path, where);
}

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

void replaceFile(const std::string& path, std::string_view bytes, const ReplaceSteps& steps,
                 Where where) {
  // The new file replaces the old one by a rename, so nothing is deleted
  // first; the old one is still checked as deleting it would be: gone (53),
  // or read-only, which cannot be deleted, or no file at all (75).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throwFileError(errno, path, where);
  refuseUnlessUsable(info, kAnyWrite, where);
  EndingSignalsHeld held;
  TemporaryFile temporary(path, steps.create, where);
  // The new file keeps the permissions the player gave the old one.
  if (::fchmod(temporary.fd(), info.st_mode & 0777) != 0) temporary.fail(errno);
  if (int err = steps.write(temporary.fd(), bytes)) temporary.fail(err);
  temporary.flushAndClose();
  temporary.renameOverTheFile();
  syncFolder(path);
}

void removeStaleTemporaryFiles(const std::string& path) {
  const std::string fileName = nameOf(path);
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folderOf(path), error), end;
       !error && entry != end; entry.increment(error)) {
    std::optional<pid_t> writer = writerOfTemporary(entry->path().filename().string(), fileName);
    if (writer && ::kill(*writer, 0) != 0 && errno == ESRCH) ::unlink(entry->path().c_str());
  }
}

}  // namespace console
