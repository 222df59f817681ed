/*
 * Checks where the game keeps its data and how it gets there: which per-user folder is chosen, how
 * that folder is created and entered, and where pictures are looked for. Entering changes the
 * process's current folder, so the tests that touch the disk first make a TempWorkDir and then use
 * names relative to it. Refusals are checked for their message and for leaving the current folder
 * alone.
 */
#include "launch/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "console/files.h"
#include "platform/posix/posix_storage.h"
#include "console/run_time_error.h"
#include "console/text_screen.h"
#include "tests/support/game_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempWorkDir;

// The candidates are tried in order: the XDG value, then home, then the account's home. The first
// two are passed over when null or empty, and only the home candidates get .local/share added.
// With none left the result is an empty string, which callers have to be ready for.
TEST(DataFolder, ThePerUserFolderFollowsTheXdgRules) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    const char* accountHome;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/data", "/home/p", "/home/a", "/x/data/vornakester"},
      {nullptr, "/home/p", "/home/a", "/home/p/.local/share/vornakester"},
      // Empty and relative values are ignored.
      {"", "/home/p", "/home/a", "/home/p/.local/share/vornakester"},
      {"data", "/home/p", "/home/a", "/home/p/.local/share/vornakester"},
      {nullptr, nullptr, "/home/a", "/home/a/.local/share/vornakester"},
      {nullptr, "", "/home/a", "/home/a/.local/share/vornakester"},
      {"/x/data", nullptr, nullptr, "/x/data/vornakester"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(launch::defaultDataFolder(c.xdgDataHome, c.home, c.accountHome), c.expected);
  }
}

mode_t modeOf(const fs::path& path) {
  // The structure starts zeroed, so if stat fails the function still returns a defined value, 0,
  // after reporting the failure.
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask drops the file type bits that st_mode also carries and leaves the permissions with
  // the set-id and sticky bits.
  return info.st_mode & 07777;
}

TEST(DataFolder, AMissingFolderIsMadePrivateWithItsParentsAndEntered) {
  TempWorkDir dir;
  fs::path folder = fs::path(dir.path()) / "home/.local/share/vornakester";
  std::string error;
  ASSERT_TRUE(launch::enterDataFolder(folder, error)) << error;
  EXPECT_EQ(fs::current_path(), folder);
  // Walks up from the new folder to the temporary one, checking vornakester, share, .local and
  // home. It ends because the folder was built below dir.path().
  for (fs::path made = folder; made != dir.path(); made = made.parent_path()) {
    EXPECT_EQ(modeOf(made), 0700u) << made;
  }
}

TEST(DataFolder, AnExistingFolderIsEnteredAsItIs) {
  TempWorkDir dir;
  fs::create_directory("saves");
  // The mode is set explicitly because the one create_directory gives depends on the umask. 0755
  // differs from the 0700 of a newly made folder, so a change on entry would show.
  fs::permissions("saves", fs::perms(0755));
  std::ofstream("saves/VORNAKES.SAV") << "kept";
  std::string error;
  ASSERT_TRUE(launch::enterDataFolder("saves", error)) << error;
  EXPECT_EQ(fs::current_path(), fs::path(dir.path()) / "saves");
  EXPECT_EQ(modeOf("."), 0755u);
  EXPECT_EQ(fs::file_size("VORNAKES.SAV"), 4u);
}

// The tests run as root, who may write anywhere: a folder is refused for
// having no write permission bit at all, as the save file is, and creation
// fails where a file stands in the way.
TEST(DataFolder, AFolderThatCannotBeMadeOrUsedIsOneLineAndTheCurrentFolderStays) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string folder;
    std::string error;
  };
  const Case cases[] = {
      {"a file in its place", [] { std::ofstream("taken") << "x"; }, "taken",
       "cannot use taken as the data folder: it is not a folder"},
      {"a file in place of a parent", [] { std::ofstream("home") << "x"; }, "home/vornakester",
       "cannot create the data folder home/vornakester: Not a directory"},
      {"a read-only folder",
       [] {
         fs::create_directory("locked");
         fs::permissions("locked", fs::perms(0555));
       },
       "locked", "cannot use the data folder locked: it is read-only"},
      {"a device", [] {}, "/dev/null",
       "cannot use /dev/null as the data folder: it is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkDir dir;
    // The set-up has to run after TempWorkDir is made, since it creates its files and folders by
    // relative names.
    c.setUp();
    std::string error;
    EXPECT_FALSE(launch::enterDataFolder(c.folder, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(fs::current_path(), dir.path());
  }
}

// The installed pictures stand in for those the data folder lacks; the
// folder's own come first, and a name with a folder in it is never looked up.
TEST(PictureFolder, APictureMissingHereComesFromThePictureFolder) {
  TempWorkDir dir;
  fs::create_directory("installed");
  testing_support::writeScreenImage("installed/intro.b", 'I', 0x1F);
  testing_support::writeScreenImage("installed/die.b", 'I', 0x1F);
  testing_support::writeScreenImage("die.b", 'H', 0x2E);
  struct Case {
    std::string name;
    char shown;
    int error;
  };
  const Case cases[] = {
      {"intro.b", 'I', 0},
      {"die.b", 'H', 0},
      {"kudos.b", ' ', 53},
      {"pictures/intro.b", ' ', 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::TextScreen screen;
    platform::posix::PosixStorage storage(dir.path() + "/installed");
    console::Files files(storage);
    // Zero stands for no exception, so successful loads and failures go through the same
    // comparison.
    int error = 0;
    try {
      files.loadScreenImage(screen, c.name);
    } catch (const console::RunTimeError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(screen.cell(13, 40).ch, c.shown);
  }
}

}  // namespace
