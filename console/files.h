// Plain POSIX file access for the screen images and the save file. Every
// failure becomes the game's run-time error for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace console {

// The run-time error number for an errno met on the named file.
int errorForErrno(int err, const std::string& path);

// Throws the run-time error for errno, as met on path at the caller's site.
[[noreturn]] void throwFileError(int err, const std::string& path,
                                 std::source_location where = std::source_location::current());

// An open file descriptor, closed when it goes out of scope (also when an
// error unwinds past it, so files are closed before the report ends the run).
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }

  int fd() const { return fd_; }
  int release();
  // Returns the errno of a failing close, 0 on success.
  int close();

 private:
  int fd_ = -1;
};

// Opens an existing file for reading; a directory is refused as access denied.
// Errors name the caller's site.
FileHandle openForReading(const std::string& path,
                          std::source_location where = std::source_location::current());

// Reads up to count bytes, fewer only at the end of the file.
std::size_t readFully(const FileHandle& file, std::uint8_t* data, std::size_t count,
                      const std::string& path,
                      std::source_location where = std::source_location::current());

}  // namespace console
