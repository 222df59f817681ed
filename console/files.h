// All file access of the game, the pictures and the save file, through the
// platform's Storage. Every failure becomes the game's run-time error for it.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace console {

class TextScreen;

// The run-time error of a storage fault (None has none: 0).
int errorOfFileFault(platform::FileFault fault);

class Files {
 public:
  explicit Files(platform::Storage& storage) : storage_(storage) {}

  // The start of a regular file: at most limit bytes, fewer only where the
  // file ends first. Nothing past limit is read, however long the file.
  std::string readFileStart(const std::string& path, std::size_t limit,
                            std::source_location where = std::source_location::current());

  // Copies a picture file onto the screen (TextScreen::showScreenImage): from
  // the game's folder, or the installed pictures where it is missing there.
  void loadScreenImage(TextScreen& screen, const std::string& name,
                       std::source_location where = std::source_location::current());

  // Opens path for appending and closes it again: a missing file is created
  // empty, an existing one is left exactly as it is (Storage::ensureExists).
  // A file without any read or any write permission is refused (75).
  void ensureFileExists(const std::string& path,
                        std::source_location where = std::source_location::current());

  // Replaces the file at path with bytes (Storage::replace): a replace that
  // fails keeps the old file. The file must be there (53) and be a writable
  // regular file (75); a failing disk is a device fault (25).
  void replaceFile(const std::string& path, std::string_view bytes,
                   std::source_location where = std::source_location::current());

  // Removes the temporary files that replaces killed outright left beside
  // path. Best effort: nothing is reported.
  void removeStaleTemporaryFiles(const std::string& path) {
    storage_.removeStaleTemporaryFiles(path);
  }

 private:
  platform::Storage& storage_;
};

}  // namespace console
