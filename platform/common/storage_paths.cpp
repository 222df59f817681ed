/*
 * Splits paths at their last separator and chooses between the game's folder and the installed
 * pictures, using only text and the caller's exists.
 */
#include "platform/common/storage_paths.h"

namespace platform::common {

std::string folderOf(const std::string& path, std::string_view separators) {
  auto slash = path.find_last_of(separators);
  if (slash == std::string::npos) return ".";
  // A separator at the very start is kept: "/a" gives "/", not an empty folder.
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string nameOf(const std::string& path, std::string_view separators) {
  auto slash = path.find_last_of(separators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string picturePath(const std::string& name, const std::string& pictureFolder,
                        std::string_view folderMarks, char separator,
                        bool (*exists)(const std::string& path)) {
  if (pictureFolder.empty() || name.find_first_of(folderMarks) != std::string::npos) return name;
  std::string installed = pictureFolder + separator + name;
  // If neither place has the picture, name comes back unchanged.
  return !exists(name) && exists(installed) ? installed : name;
}

}  // namespace platform::common
