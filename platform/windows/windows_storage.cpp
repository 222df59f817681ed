#include "platform/windows/windows_storage.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/common/temporary_name.h"
#include "platform/windows/wide_text.h"

// Older mingw-w64 headers lack it.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace platform::windows {

namespace {

// A failure on the way, caught where the Storage call returns it.
struct Failure {
  FileFault fault;
};

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

bool folderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(widen(folderOf(path)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

[[noreturn]] void fail(DWORD error, const std::string& path, Doing doing = Doing::Reading) {
  throw Failure{faultForError(error, path, doing)};
}

// A name Windows keeps for a device in every folder, with any extension
// ("NUL", "con.txt", "COM1"): never a file of the game's.
bool isDeviceName(const std::string& path) {
  std::string name = nameOf(path);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" ||
      name == "CONOUT$") {
    return true;
  }
  return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
         name[3] >= '1' && name[3] <= '9';
}

void refuseDevices(const std::string& path) {
  if (isDeviceName(path)) throw Failure{FileFault::AccessDenied};
}

template <typename Body>
FileFault faultOf(Body&& body) {
  try {
    body();
  } catch (const Failure& failure) {
    return failure.fault;
  }
  return FileFault::None;
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }
  HANDLE get() const { return handle_; }
  // The error of a failing close, 0 on success.
  DWORD close() {
    if (handle_ == INVALID_HANDLE_VALUE) return 0;
    BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? 0 : GetLastError();
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens an existing file; a folder, a device (CON, NUL, COM1, a pipe) or,
// for writing, a file with the read-only attribute is refused as access
// denied, as on the game's first platform.
HANDLE openDiskFile(const std::string& path, DWORD access, DWORD share) {
  refuseDevices(path);
  std::wstring name = widen(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) fail(GetLastError(), path);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw Failure{FileFault::AccessDenied};
  if ((access & GENERIC_WRITE) != 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    throw Failure{FileFault::AccessDenied};
  }
  HANDLE handle = CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) fail(GetLastError(), path);
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    throw Failure{FileFault::AccessDenied};
  }
  return handle;
}

bool processIsRunning(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// Moving over a file another program holds open fails as access denied on
// some versions of Windows; the file itself then tells whether it is held.
FileFault faultOfMove(DWORD error, const std::string& path) {
  if (error == ERROR_ACCESS_DENIED) {
    HANDLE probe = CreateFileW(widen(path).c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_SHARING_VIOLATION) return FileFault::Locked;
    } else {
      CloseHandle(probe);
    }
  }
  return faultForError(error, path, Doing::Writing);
}

}  // namespace

FileFault faultForError(unsigned long error, const std::string& path, Doing doing) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return folderExists(path) ? FileFault::NotFound : FileFault::PathNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
      return FileFault::PathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_INVALID_ACCESS:
      return FileFault::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_USER_MAPPED_FILE:
      return FileFault::Locked;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
      return doing == Doing::Creating ? FileFault::NoRoomForFile : FileFault::DiskFull;
    case ERROR_FILE_TOO_LARGE:
      return FileFault::DiskFull;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileFault::NoRoomForFile;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_UNIT:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNRECOGNIZED_MEDIA:
      return FileFault::NotReady;
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_IO_DEVICE:
      return doing == Doing::Reading ? FileFault::IoError : FileFault::DeviceFault;
    default:
      return FileFault::IoError;
  }
}

FileFault WindowsStorage::readStart(const std::string& path, std::size_t limit,
                                    std::string& bytes) {
  return faultOf([&] {
    FileHandle file(openDiskFile(path, GENERIC_READ, kShareAll));
    std::string read(limit, '\0');
    std::size_t done = 0;
    while (done < limit) {
      DWORD got = 0;
      DWORD want = static_cast<DWORD>(std::min<std::size_t>(limit - done, 1 << 20));
      if (!ReadFile(file.get(), read.data() + done, want, &got, nullptr)) {
        fail(GetLastError(), path);
      }
      if (got == 0) break;
      done += got;
    }
    read.resize(done);
    bytes = std::move(read);
  });
}

FileFault WindowsStorage::readPicture(const std::string& name, std::size_t limit,
                                      std::string& bytes) {
  std::string path = name;
  if (!pictureFolder_.empty() && name.find_first_of("\\/:") == std::string::npos) {
    std::string installed = pictureFolder_ + "\\" + name;
    if (GetFileAttributesW(widen(name).c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW(widen(installed).c_str()) != INVALID_FILE_ATTRIBUTES) {
      path = installed;
    }
  }
  return readStart(path, limit, bytes);
}

// Opening for reading and writing refuses a file with the read-only
// attribute, as a read-only file was refused on the game's first platform. A
// missing file is made new; a symbolic link to nothing stays as it is.
FileFault WindowsStorage::ensureExists(const std::string& path) {
  return faultOf([&] {
    refuseDevices(path);
    std::wstring name = widen(path);
    for (int attempt = 0;; ++attempt) {
      DWORD attributes = GetFileAttributesW(name.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES) {
        try {
          FileHandle file(openDiskFile(path, GENERIC_READ | GENERIC_WRITE, kShareAll));
          if (DWORD error = file.close()) fail(error, path);
        } catch (const Failure& failure) {
          bool danglingLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                              failure.fault == FileFault::NotFound;
          if (!danglingLink) throw;
        }
        return;
      }
      DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) fail(error, path);
      HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      // Made by another game in between: that one is checked as any other.
      if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS && attempt == 0) {
        continue;
      }
      if (handle == INVALID_HANDLE_VALUE) fail(GetLastError(), path, Doing::Creating);
      FileHandle file(handle);
      if (DWORD closeError = file.close()) fail(closeError, path);
      return;
    }
  });
}

FileFault WindowsStorage::replace(const std::string& path, std::string_view bytes) {
  return faultOf([&] {
    refuseDevices(path);
    std::wstring name = widen(path);
    // The old file is checked as deleting it would be: gone, read-only or no
    // file at all. A symbolic link is a name that can be replaced.
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) fail(GetLastError(), path);
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      throw Failure{FileFault::AccessDenied};
    }
    std::wstring temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
      temporary = widen(common::temporaryName(path, GetCurrentProcessId(), attempt));
      handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE &&
          (GetLastError() != ERROR_FILE_EXISTS || attempt == 99)) {
        fail(GetLastError(), path, Doing::Creating);
      }
    }
    // Removed again unless it was moved into place.
    struct Temporary {
      FileHandle file;
      std::wstring name;
      ~Temporary() {
        file.close();
        if (!name.empty()) DeleteFileW(name.c_str());
      }
    } written{FileHandle(handle), temporary};
    while (!bytes.empty()) {
      DWORD wrote = 0;
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
      if (!WriteFile(handle, bytes.data(), chunk, &wrote, nullptr)) {
        fail(GetLastError(), path, Doing::Writing);
      }
      if (wrote == 0) throw Failure{FileFault::DiskFull};
      bytes.remove_prefix(wrote);
    }
    if (!FlushFileBuffers(handle)) fail(GetLastError(), path, Doing::Writing);
    if (DWORD error = written.file.close()) fail(error, path, Doing::Writing);
    // The new file keeps the old one's attributes (hidden, archive, ...).
    SetFileAttributesW(temporary.c_str(),
                       attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    if (!MoveFileExW(temporary.c_str(), name.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw Failure{faultOfMove(GetLastError(), path)};
    }
    written.name.clear();
  });
}

void WindowsStorage::removeStaleTemporaryFiles(const std::string& path) {
  const std::string fileName = nameOf(path);
  std::string folder = folderOf(path);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(widen(folder + "\\" + fileName + ".*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string entry = narrow(found.cFileName);
    std::optional<std::uint32_t> writer = common::writerOfTemporary(entry, fileName);
    if (writer && !processIsRunning(*writer)) DeleteFileW(widen(folder + "\\" + entry).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace platform::windows
