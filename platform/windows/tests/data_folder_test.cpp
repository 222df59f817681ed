#include "launch/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/game_harness.h"

namespace {

TEST(WindowsDataFolder, IsVornakesterInTheRoamingApplicationData) {
  testing_support::TempWorkDir dir;
  const char* saved = std::getenv("APPDATA");
  std::string previous = saved ? saved : "";
  _putenv_s("APPDATA", "C:\\Users\\player\\AppData\\Roaming");
  EXPECT_EQ(launch::defaultDataFolder(), "C:\\Users\\player\\AppData\\Roaming\\Vornakester");
  _putenv_s("APPDATA", previous.c_str());
}

TEST(WindowsDataFolder, IsMadeWithItsMissingParentsAndEntered) {
  testing_support::TempWorkDir dir;
  std::string folder = dir.path() + "\\a\\b\\Vornakester";
  std::string error;
  ASSERT_TRUE(launch::enterDataFolder(folder, error)) << error;
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder));
  std::filesystem::current_path(dir.path());
}

TEST(WindowsDataFolder, AFileInItsPlaceIsRefusedWithOneLine) {
  testing_support::TempWorkDir dir;
  std::ofstream("taken") << "x";
  std::string error;
  EXPECT_FALSE(launch::enterDataFolder(dir.path() + "\\taken", error));
  EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
  EXPECT_FALSE(launch::enterDataFolder(dir.path() + "\\taken\\below", error));
  EXPECT_NE(error.find("cannot create the data folder"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
