// The binary's command line and its data folder, before any game is played:
// help and version, mistakes, a folder it cannot use, and the pictures taken
// from the folder that VORNAKESTER_SHARE_DIR names, as ./play runs it.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/e2e/game_fixture.h"

namespace {

using namespace testing_support;
using Launch = GameTest;

TEST_F(Launch, HelpAndVersionPrintOnStandardOutputAndExitZero) {
  struct Case {
    const char* option;
    std::string firstLine;
  };
  const Case cases[] = {
      {"--help", "Usage: vornakester [--window | --screen-reader] [--data-dir DIR] [--colours=vga|ansi]"},
      {"-h", "Usage: vornakester [--window | --screen-reader] [--data-dir DIR] [--colours=vga|ansi]"},
      {"--version", std::string("vornakester ") + VORNAKESTER_VERSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    auto run = runWithoutTerminal({VORNAKESTER_BINARY, c.option}, folder_.path());
    ASSERT_TRUE(run.exit.has_value());
    EXPECT_TRUE(run.exit->exited() && run.exit->code() == 0) << run.exit->describe();
    EXPECT_EQ(run.standardOutput.substr(0, run.standardOutput.find('\n')), c.firstLine);
    EXPECT_EQ(run.standardError, "");
  }
}

TEST_F(Launch, HelpSaysWhereTheGameKeepsItsFiles) {
  auto run = runWithoutTerminal({VORNAKESTER_BINARY, "--help", "--data-dir", "/media/usb/game"},
                                folder_.path());
  ASSERT_TRUE(run.exit.has_value());
  EXPECT_NE(run.standardOutput.find("data folder  /media/usb/game\n"), std::string::npos)
      << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("VORNAKES.SAV"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("/media/usb/game"));
}

TEST_F(Launch, AMistakeOnTheCommandLineIsOneLineAndStatusTwo) {
  for (const char* option : {"--bogus", "--data-dir", "extra"}) {
    SCOPED_TRACE(option);
    auto run = runWithoutTerminal({VORNAKESTER_BINARY, option}, folder_.path());
    ASSERT_TRUE(run.exit.has_value());
    EXPECT_TRUE(run.exit->exited() && run.exit->code() == 2) << run.exit->describe();
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError.rfind("vornakester: ", 0), 0u) << run.standardError;
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
  }
}

// The data folder is checked before the terminal is touched: the line is the
// only output, and the terminal's modes stay as they were.
TEST_F(Launch, ADataFolderThatCannotBeUsedIsOneLineBeforeTheTerminalIsTouched) {
  writeFile("taken", "a file");
  PtyOptions options = gameOptions();
  options.command = {VORNAKESTER_BINARY, "--data-dir", "taken"};
  auto term = startGame(options);
  auto status = term->waitForExit();
  ASSERT_TRUE(status.has_value()) << term->dump();
  EXPECT_TRUE(status->exited() && status->code() == 1) << status->describe();
  EXPECT_EQ(term->rowText(1),
            "vornakester: cannot use taken as the data folder: it is not a folder");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(term->rowText(row), "") << term->dump();
  EXPECT_TRUE(modesRestored(*term));
}

// As ./play runs it: the build's binary, the build's pictures named by the
// variable, and an empty data folder that gets only the save file. A
// relative folder is taken from where the game was started.
TEST_F(Launch, PicturesTheDataFolderLacksComeFromTheShareFolder) {
  std::filesystem::path pictures = VORNAKESTER_PICTURES;
  for (const std::filesystem::path& share :
       {pictures, std::filesystem::relative(pictures, folder_.path())}) {
    SCOPED_TRACE(share);
    std::filesystem::path data = file("data-" + std::to_string(share.is_absolute()));
    PtyOptions options = gameOptions();
    options.command = {"/usr/bin/env", "VORNAKESTER_SHARE_DIR=" + share.string(),
                       VORNAKESTER_BINARY, "--data-dir", data.string()};
    auto term = startGame(options);
    ASSERT_TRUE(reachWelcome(*term));
    EXPECT_EQ(std::filesystem::directory_iterator(data)->path().filename(), "VORNAKES.SAV");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), {}), 1);
    term->signal(SIGTERM);
    EXPECT_TRUE(term->waitForExit().has_value());
  }
}

}  // namespace
