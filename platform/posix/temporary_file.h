#pragma once

#include <string>

#include "platform/posix/file_descriptor.h"

namespace platform::posix {

// A new file "<name>.<pid>-<n>.tmp" beside the file it will replace, removed
// again unless it was renamed over that file. Its name holds the process
// id, so two games in one folder do not write into each other's file.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  // Makes the file for path with create (see createNewFile), trying the
  // next n while the name is taken: 0, or the errno that stopped it.
  int make(const std::string& path, int (*create)(const char* path));
  int fd() const { return file_.get(); }
  // Flushes the file to the disk, closes it and renames it over the file
  // it was made for: 0, or the errno of the step that failed.
  int flushAndRenameOver();

 private:
  std::string path_;
  std::string name_;
  FileDescriptor file_;
};

// Removes the temporary files of path that processes which no longer run
// left beside it.
void removeStaleTemporaryFilesOf(const std::string& path);

}  // namespace platform::posix
