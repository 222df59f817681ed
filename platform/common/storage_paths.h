#pragma once

#include <string>
#include <string_view>

namespace platform::common {

// The parts of a path that the storages need. separators: the characters
// that part a path's folders ("/" on POSIX, "\\/" on Windows).

// The folder that holds the path's file: "." for a bare name.
std::string folderOf(const std::string& path, std::string_view separators);
// The path's file name, without its folder.
std::string nameOf(const std::string& path, std::string_view separators);

// Where the picture name is read from: a name without a folder (none of
// folderMarks in it) that the game's folder lacks is taken from the
// installed pictures in pictureFolder where they have it (joined with
// separator); otherwise name itself. No pictureFolder: always name. exists
// tells whether a path names anything.
std::string picturePath(const std::string& name, const std::string& pictureFolder,
                        std::string_view folderMarks, char separator,
                        bool (*exists)(const std::string& path));

}  // namespace platform::common
