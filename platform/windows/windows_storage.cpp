#include "platform/windows/windows_storage.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/common/owned_handle.h"
#include "platform/common/storage_paths.h"
#include "platform/common/temporary_name.h"
#include "platform/windows/error_faults.h"
#include "platform/windows/wide_text.h"

namespace platform::windows {

namespace {

constexpr std::string_view kSeparators = "\\/";

struct HandleTraits {
  using Handle = HANDLE;
  static HANDLE none() { return INVALID_HANDLE_VALUE; }
  static DWORD close(HANDLE handle) { return CloseHandle(handle) ? 0 : GetLastError(); }
};
// An open file, closed when it goes out of scope.
using FileHandle = common::OwnedHandle<HandleTraits>;

bool folderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(widen(common::folderOf(path, kSeparators)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The fault for the error met on path; a missing file whose folder is
// missing too is a missing path.
FileFault faultAt(DWORD error, const std::string& path, Doing doing = Doing::Reading) {
  FileFault fault = faultForError(error, doing);
  return fault == FileFault::NotFound && !folderExists(path) ? FileFault::PathNotFound : fault;
}

// A name Windows keeps for a device in every folder, with any extension
// ("NUL", "con.txt", "COM1"): never a file of the game's.
bool isDeviceName(const std::string& path) {
  std::string name = common::nameOf(path, kSeparators);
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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens an existing file into file; a folder, a device (CON, NUL, COM1, a
// pipe) or, for writing, a file with the read-only attribute is refused as
// access denied, as on the game's first platform.
FileFault openDiskFile(const std::string& path, DWORD access, FileHandle& file) {
  if (isDeviceName(path)) return FileFault::AccessDenied;
  std::wstring name = widen(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return faultAt(GetLastError(), path);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileFault::AccessDenied;
  if ((access & GENERIC_WRITE) != 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return FileFault::AccessDenied;
  }
  file = FileHandle(CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.isOpen()) return faultAt(GetLastError(), path);
  return GetFileType(file.get()) == FILE_TYPE_DISK ? FileFault::None : FileFault::AccessDenied;
}

bool exists(const std::string& path) {
  return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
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
    FileHandle probe(CreateFileW(widen(path).c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.isOpen() && GetLastError() == ERROR_SHARING_VIOLATION) return FileFault::Locked;
  }
  return faultAt(error, path, Doing::Writing);
}

// Writes all of bytes to file: the fault that stopped it, None when all
// were written.
FileFault writeAll(const FileHandle& file, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(file.get(), bytes.data(), chunk, &wrote, nullptr)) {
      return faultAt(GetLastError(), path, Doing::Writing);
    }
    if (wrote == 0) return FileFault::DiskFull;
    bytes.remove_prefix(wrote);
  }
  return FileFault::None;
}

// A new file beside the file it will replace, removed again unless it was
// moved into place.
struct TemporaryFile {
  FileHandle file;
  std::wstring name;
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    file.close();
    if (!name.empty()) DeleteFileW(name.c_str());
  }

  // Makes it for path, trying the next name while one is taken.
  FileFault make(const std::string& path) {
    for (int attempt = 0;; ++attempt) {
      std::wstring tried = widen(common::temporaryName(path, GetCurrentProcessId(), attempt));
      file = FileHandle(CreateFileW(tried.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file.isOpen()) {
        name = std::move(tried);
        return FileFault::None;
      }
      DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS || attempt == 99) return faultAt(error, path, Doing::Creating);
    }
  }
};

}  // namespace

FileFault WindowsStorage::readStart(const std::string& path, std::size_t limit,
                                    std::string& bytes) {
  FileHandle file;
  if (FileFault fault = openDiskFile(path, GENERIC_READ, file); fault != FileFault::None) {
    return fault;
  }
  std::string read(limit, '\0');
  std::size_t done = 0;
  while (done < limit) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(limit - done, 1 << 20));
    if (!ReadFile(file.get(), read.data() + done, want, &got, nullptr)) {
      return faultAt(GetLastError(), path);
    }
    if (got == 0) break;
    done += got;
  }
  read.resize(done);
  bytes = std::move(read);
  return FileFault::None;
}

FileFault WindowsStorage::readPicture(const std::string& name, std::size_t limit,
                                      std::string& bytes) {
  return readStart(common::picturePath(name, pictureFolder_, "\\/:", '\\', exists), limit, bytes);
}

// Opening for reading and writing refuses a file with the read-only
// attribute, as a read-only file was refused on the game's first platform. A
// missing file is made new; a symbolic link to nothing stays as it is.
FileFault WindowsStorage::ensureExists(const std::string& path) {
  if (isDeviceName(path)) return FileFault::AccessDenied;
  std::wstring name = widen(path);
  for (int attempt = 0;; ++attempt) {
    FileHandle file;
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      FileFault fault = openDiskFile(path, GENERIC_READ | GENERIC_WRITE, file);
      bool danglingLink =
          (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && fault == FileFault::NotFound;
      if (danglingLink) return FileFault::None;
      if (fault != FileFault::None) return fault;
    } else {
      DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return faultAt(error, path);
      file = FileHandle(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      // Made by another game in between: that one is checked as any other.
      if (!file.isOpen() && GetLastError() == ERROR_FILE_EXISTS && attempt == 0) continue;
      if (!file.isOpen()) return faultAt(GetLastError(), path, Doing::Creating);
    }
    DWORD error = file.close();
    return error == 0 ? FileFault::None : faultAt(error, path);
  }
}

FileFault WindowsStorage::replace(const std::string& path, std::string_view bytes) {
  if (isDeviceName(path)) return FileFault::AccessDenied;
  std::wstring name = widen(path);
  // The old file is checked as deleting it would be: gone, read-only or no
  // file at all. A symbolic link is a name that can be replaced.
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return faultAt(GetLastError(), path);
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return FileFault::AccessDenied;
  }
  TemporaryFile temporary;
  if (FileFault fault = temporary.make(path); fault != FileFault::None) return fault;
  if (FileFault fault = writeAll(temporary.file, bytes, path); fault != FileFault::None) {
    return fault;
  }
  if (!FlushFileBuffers(temporary.file.get())) {
    return faultAt(GetLastError(), path, Doing::Writing);
  }
  if (DWORD error = temporary.file.close()) return faultAt(error, path, Doing::Writing);
  // The new file keeps the old one's attributes (hidden, archive, ...).
  SetFileAttributesW(temporary.name.c_str(),
                     attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  if (!MoveFileExW(temporary.name.c_str(), name.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return faultOfMove(GetLastError(), path);
  }
  temporary.name.clear();
  return FileFault::None;
}

void WindowsStorage::removeStaleTemporaryFiles(const std::string& path) {
  const std::string fileName = common::nameOf(path, kSeparators);
  std::string folder = common::folderOf(path, kSeparators);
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
