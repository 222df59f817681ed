/*
 * Splits paths into folder and name under a caller-given set of separators, and chooses between a
 * picture's own path and the installed one. The functions work on strings alone: picturePath
 * learns what exists through the predicate handed to it, so these tests touch no real files.
 */
#include "platform/common/storage_paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::common::folderOf;
using platform::common::nameOf;
using platform::common::picturePath;

TEST(StoragePaths, FolderAndNameOfAPath) {
  struct Case {
    const char* path;
    const char* separators;
    const char* folder;
    const char* name;
  };
  // Only the listed separators split a path. With "/" alone, games\VORNAKES.SAV is all name and
  // its folder is "."; with "\/" the same text gives games. A file in the root keeps the separator
  // as its folder, since an empty folder would mean something else.
  const Case cases[] = {
      {"VORNAKES.SAV", "/", ".", "VORNAKES.SAV"},
      {"games/VORNAKES.SAV", "/", "games", "VORNAKES.SAV"},
      {"/VORNAKES.SAV", "/", "/", "VORNAKES.SAV"},
      {"a/b/VORNAKES.SAV", "/", "a/b", "VORNAKES.SAV"},
      {"a\\b/VORNAKES.SAV", "\\/", "a\\b", "VORNAKES.SAV"},
      {"games\\VORNAKES.SAV", "\\/", "games", "VORNAKES.SAV"},
      {"\\VORNAKES.SAV", "\\/", "\\", "VORNAKES.SAV"},
      {"games\\VORNAKES.SAV", "/", ".", "games\\VORNAKES.SAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folderOf(c.path, c.separators), c.folder);
    EXPECT_EQ(nameOf(c.path, c.separators), c.name);
  }
}

// The files of a made-up machine: the game's folder has its own die.b, the
// installed pictures are intro.b and die.b.
bool existsHere(const std::string& path) {
  static const std::set<std::string> files = {"die.b", "/usr/share/pics/intro.b",
                                              "/usr/share/pics/die.b"};
  // The match is on the whole string, so "die.b" and "/usr/share/pics/die.b" are two separate
  // files here.
  return files.contains(path);
}

TEST(StoragePaths, APictureTheGamesFolderLacksComesFromTheInstalledOnes) {
  struct Case {
    const char* name;
    const char* pictureFolder;
    const char* path;
  };
  const Case cases[] = {
      {"intro.b", "/usr/share/pics", "/usr/share/pics/intro.b"},
      {"die.b", "/usr/share/pics", "die.b"},                // the game's own first
      {"kudos.b", "/usr/share/pics", "kudos.b"},            // nowhere: its own name fails
      {"pics/intro.b", "/usr/share/pics", "pics/intro.b"},  // named with a folder
      {"intro.b", "", "intro.b"},                           // no installed pictures
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(picturePath(c.name, c.pictureFolder, "/", '/', existsHere), c.path);
  }
}

}  // namespace
