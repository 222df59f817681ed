// All file access of the game, the pictures and the save file, through plain
// POSIX calls. Every failure becomes the game's run-time error for it. Only
// regular files are used: a folder, a pipe, a device or a socket under the
// name is refused as access denied (75), without waiting for it.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace console {

class TextScreen;

// The start of a regular file: at most limit bytes, fewer only where the file
// ends first. Nothing past limit is read, however long the file.
std::string readFileStart(const std::string& path, std::size_t limit,
                          std::source_location where = std::source_location::current());

// Where the installed pictures are: a picture named without a folder and
// missing from the current folder is taken from there.
void setPictureFolder(std::string folder);

// Copies a picture file onto the screen (TextScreen::showScreenImage).
void loadScreenImage(TextScreen& screen, const std::string& name,
                     std::source_location where = std::source_location::current());

// Opens path for appending and closes it again: a missing file is created
// empty, an existing one is left exactly as it is. Opening for appending needs
// read and write access, so a file without any read or any write permission
// bit is refused (75) even as root, as a read-only file was on the game's
// first platform.
void ensureFileExists(const std::string& path,
                      std::source_location where = std::source_location::current());

// Creates path new, for writing: its descriptor, or -1 with errno set.
int createNewFile(const char* path);
// Writes all of bytes to fd: 0, or the errno that stopped it (ENOSPC for a
// write that made no progress).
int writeAllBytes(int fd, std::string_view bytes);

// The two steps of a replace that can run out of room, replaceable in tests.
struct ReplaceSteps {
  int (*create)(const char* path) = createNewFile;
  int (*write)(int fd, std::string_view bytes) = writeAllBytes;
};

// Replaces the file at path with bytes. The file must be there (53 when it
// has gone) and be a writable regular file (75). The bytes go to a temporary
// file in the same folder, which is flushed to the disk and renamed over the
// old one, so a replace that fails keeps the old file; a failure removes the
// temporary file and raises its run-time error, the disk's I/O error while
// writing, flushing or renaming being a device fault (25). The signals that end the
// program are held back meanwhile and take effect once the temporary file is
// renamed or removed.
void replaceFile(const std::string& path, std::string_view bytes, const ReplaceSteps& steps = {},
                 std::source_location where = std::source_location::current());

// Removes the temporary files that replaceFile left beside path in processes
// that no longer run (killed outright during a replace). Best effort: a file
// that cannot be removed stays, and nothing is reported.
void removeStaleTemporaryFiles(const std::string& path);

}  // namespace console
