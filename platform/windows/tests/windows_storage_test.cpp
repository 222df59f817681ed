#include "platform/windows/windows_storage.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/windows/error_faults.h"
#include "tests/support/game_harness.h"

namespace {

using platform::FileFault;
using platform::windows::Doing;
using platform::windows::faultForError;
using platform::windows::WindowsStorage;

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int filesIn(const std::string& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Another program holding the file open with no sharing, as an editor or a
// virus scanner may.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldFile() { CloseHandle(handle_); }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST(WindowsStorage, ReadsTheStartOfAFileAndReplacesItWhole) {
  testing_support::TempWorkDir dir;
  WindowsStorage storage;
  writeFile("GAME.SAV", "old bytes");
  std::string bytes;
  EXPECT_EQ(storage.readStart("GAME.SAV", 3, bytes), FileFault::None);
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(storage.replace("GAME.SAV", std::string("new\0bytes", 9)), FileFault::None);
  EXPECT_EQ(contents("GAME.SAV"), std::string("new\0bytes", 9));
  EXPECT_EQ(filesIn("."), 1) << "the temporary file was left";
}

TEST(WindowsStorage, EnsureExistsMakesAMissingFileEmptyAndLeavesAnExistingOneAlone) {
  testing_support::TempWorkDir dir;
  WindowsStorage storage;
  EXPECT_EQ(storage.ensureExists("NEW.SAV"), FileFault::None);
  EXPECT_EQ(contents("NEW.SAV"), "");
  writeFile("OLD.SAV", "kept");
  auto before = std::filesystem::last_write_time("OLD.SAV");
  EXPECT_EQ(storage.ensureExists("OLD.SAV"), FileFault::None);
  EXPECT_EQ(contents("OLD.SAV"), "kept");
  EXPECT_EQ(std::filesystem::last_write_time("OLD.SAV"), before);
}

// Each way a file can be unusable, for each call, and the file as it was.
TEST(WindowsStorage, EachFailureGivesItsFaultAndLeavesTheFileAsItWas) {
  testing_support::TempWorkDir dir;
  WindowsStorage storage;
  writeFile("READONLY.SAV", "old");
  SetFileAttributesA("READONLY.SAV", FILE_ATTRIBUTE_READONLY);
  std::filesystem::create_directory("FOLDER.SAV");
  writeFile("HELD.SAV", "old");
  auto held = std::make_unique<HeldFile>("HELD.SAV");
  ASSERT_TRUE(held->held());

  struct Case {
    const char* path;
    FileFault read, ensure, replace;
  };
  const Case cases[] = {
      {"MISSING.SAV", FileFault::NotFound, FileFault::None, FileFault::NotFound},
      {"NOFOLDER\\GAME.SAV", FileFault::PathNotFound, FileFault::PathNotFound,
       FileFault::PathNotFound},
      {"READONLY.SAV", FileFault::None, FileFault::AccessDenied, FileFault::AccessDenied},
      {"FOLDER.SAV", FileFault::AccessDenied, FileFault::AccessDenied, FileFault::AccessDenied},
      {"HELD.SAV", FileFault::Locked, FileFault::Locked, FileFault::Locked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes;
    EXPECT_EQ(storage.readStart(c.path, 100, bytes), c.read);
    EXPECT_EQ(storage.replace(c.path, "new"), c.replace);
    if (c.replace != FileFault::Locked && std::filesystem::is_regular_file(c.path)) {
      SetFileAttributesA(c.path, FILE_ATTRIBUTE_NORMAL);
      EXPECT_EQ(contents(c.path), "old");
      if (std::string(c.path) == "READONLY.SAV") {
        SetFileAttributesA(c.path, FILE_ATTRIBUTE_READONLY);
      }
    }
    EXPECT_EQ(storage.ensureExists(c.path), c.ensure);
  }
  held.reset();
  EXPECT_EQ(contents("HELD.SAV"), "old");
  // Nothing but the files of the cases and the one ensureExists made.
  EXPECT_EQ(filesIn("."), 4);
  SetFileAttributesA("READONLY.SAV", FILE_ATTRIBUTE_NORMAL);
}

// Device names open the console or the null device, never a file.
TEST(WindowsStorage, DeviceNamesAreRefused) {
  testing_support::TempWorkDir dir;
  WindowsStorage storage;
  for (const char* name : {"NUL", "CON", "con.sav", "COM1", "LPT9.b", "CONOUT$"}) {
    SCOPED_TRACE(name);
    std::string bytes;
    EXPECT_EQ(storage.readStart(name, 10, bytes), FileFault::AccessDenied);
    EXPECT_EQ(storage.ensureExists(name), FileFault::AccessDenied);
    EXPECT_EQ(storage.replace(name, "x"), FileFault::AccessDenied);
  }
  EXPECT_EQ(filesIn("."), 0);
}

TEST(WindowsStorage, ReplaceKeepsTheOldFilesHiddenAttribute) {
  testing_support::TempWorkDir dir;
  WindowsStorage storage;
  writeFile("GAME.SAV", "old");
  SetFileAttributesA("GAME.SAV", FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(storage.replace("GAME.SAV", "new"), FileFault::None);
  EXPECT_NE(GetFileAttributesA("GAME.SAV") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(contents("GAME.SAV"), "new");
}

TEST(WindowsStorage, StaleTemporaryFilesOfEndedProcessesAreRemoved) {
  testing_support::TempWorkDir dir;
  WindowsStorage storage;
  writeFile("GAME.SAV", "save");
  // A process id no process has: Windows' ids are multiples of four.
  std::string stale = "GAME.SAV.4294967293-0.tmp";
  std::string ours = "GAME.SAV." + std::to_string(GetCurrentProcessId()) + "-0.tmp";
  for (const std::string& name : {stale, ours, std::string("GAME.SAV.x-0.tmp"),
                                  std::string("OTHER.SAV.4294967293-0.tmp")}) {
    writeFile(name, "part");
  }
  storage.removeStaleTemporaryFiles("GAME.SAV");
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(ours));
  EXPECT_TRUE(std::filesystem::exists("GAME.SAV.x-0.tmp"));
  EXPECT_TRUE(std::filesystem::exists("OTHER.SAV.4294967293-0.tmp"));
  EXPECT_EQ(contents("GAME.SAV"), "save");
}

TEST(WindowsStorage, PicturesComeFromTheInstalledFolderWhereTheGameFolderHasNone) {
  testing_support::TempWorkDir dir;
  std::filesystem::create_directory("installed");
  writeFile("installed\\intro.b", "installed");
  writeFile("installed\\die.b", "installed");
  writeFile("die.b", "own");
  WindowsStorage storage(dir.path() + "\\installed");
  std::string bytes;
  EXPECT_EQ(storage.readPicture("intro.b", 100, bytes), FileFault::None);
  EXPECT_EQ(bytes, "installed");
  EXPECT_EQ(storage.readPicture("die.b", 100, bytes), FileFault::None);
  EXPECT_EQ(bytes, "own");
  EXPECT_EQ(storage.readPicture("kudos.b", 100, bytes), FileFault::NotFound);
}

// The failures no test here can bring about (a full disk, a drive with no
// medium, a write-protected one) map to the game's faults as on Linux.
TEST(WindowsStorage, SystemErrorsMapToTheGamesFaults) {
  struct Case {
    DWORD error;
    Doing doing;
    FileFault fault;
  };
  const Case cases[] = {
      {ERROR_DISK_FULL, Doing::Creating, FileFault::NoRoomForFile},
      {ERROR_DISK_FULL, Doing::Writing, FileFault::DiskFull},
      {ERROR_HANDLE_DISK_FULL, Doing::Writing, FileFault::DiskFull},
      {ERROR_NOT_READY, Doing::Reading, FileFault::NotReady},
      {ERROR_WRITE_PROTECT, Doing::Writing, FileFault::Locked},
      {ERROR_SHARING_VIOLATION, Doing::Reading, FileFault::Locked},
      {ERROR_ACCESS_DENIED, Doing::Writing, FileFault::AccessDenied},
      {ERROR_WRITE_FAULT, Doing::Writing, FileFault::DeviceFault},
      {ERROR_CRC, Doing::Reading, FileFault::IoError},
      {ERROR_FILE_NOT_FOUND, Doing::Reading, FileFault::NotFound},
      {ERROR_PATH_NOT_FOUND, Doing::Reading, FileFault::PathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(faultForError(c.error, c.doing), c.fault);
  }
}

}  // namespace
