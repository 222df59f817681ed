#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_time_error.h"
#include "game/frame.h"
#include "game/save_file.h"
#include "game/screens.h"
#include "tests/support/game_harness.h"

namespace {

using game::Screen;
using testing_support::GameHarness;
using testing_support::RunEnd;

std::string fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const char* path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The screen row on which the error report begins, or 0.
int reportRow(const GameHarness& harness, std::string_view errorText) {
  for (int row = 1; row <= platform::kRows; ++row) {
    if (harness.row(row).starts_with(std::string(errorText) + " in module ")) return row;
  }
  return 0;
}

class SaveScreensTest : public ::testing::Test {
 protected:
  testing_support::TempWorkDir folder;
  GameHarness harness;

  // Runs one screen as the flow would, until it names the next.
  Screen run(Screen (*screen)(game::Game&)) {
    Screen next = Screen::ProgramEnd;
    EXPECT_EQ(harness.run([&] { next = screen(harness.game); }), RunEnd::ProgramEnd);
    return next;
  }
};

TEST_F(SaveScreensTest, SaveWritesTheRecordThenSaysSoBeepsAndShowsTheNewPrompt) {
  game::ensureSaveFileExists(harness.game.files);
  harness.setNewGame();
  harness.game.state.money = -5;
  game::enterScreen(harness.game, "Dail Up Menu", "Choose a number and press <ENTER>");
  game::printLine(harness.game, "left over from the menu");
  harness.type("k");

  EXPECT_EQ(run(game::saveScreen), Screen::DialUpMenu);
  EXPECT_EQ(fileBytes(game::kSaveFileName), "\"486 Laptop\",-5,\"None\",\"9.6 Baud\",1\r\n");
  EXPECT_EQ(harness.row(6), "");
  EXPECT_EQ(harness.row(7), "Your game has been saved!");
  EXPECT_EQ(harness.row(8), "");
  EXPECT_EQ(harness.device.bellTimes.size(), 1u);
  EXPECT_EQ(harness.text(3, 11, 12), "Dail Up Menu");
  EXPECT_EQ(harness.text(4, 8, 3), "-5 ");
  EXPECT_EQ(harness.row(24), "Press any key to return to Dail Up menu");
  // The key that ended the wait stays queued for the menu's prompt.
  ASSERT_EQ(harness.console.keys.keys().size(), 1u);
  EXPECT_EQ(harness.console.keys.keys().front(), platform::characterKey('k'));
}

// Keeps the status prompt row as the bell found it.
class BellWatcher : public testing_support::VirtualPlatform {
 public:
  void bell(platform::Nanos start) override {
    VirtualPlatform::bell(start);
    std::string row;
    for (int column = 1; column <= platform::kColumns; ++column) {
      row += static_cast<char>(
          lastFrame[static_cast<std::size_t>(23 * platform::kColumns + column - 1)].ch);
    }
    promptRowsAtBell.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
  }
  std::vector<std::string> promptRowsAtBell;
};

TEST_F(SaveScreensTest, TheBeepComesBeforeThePromptChanges) {
  game::ensureSaveFileExists(harness.game.files);
  BellWatcher device;
  platform::Platform seam = device.platform();
  console::Console console(seam, device.storage);
  game::Game game{console};
  game::drawTitleFrame(console.screen);
  game::enterScreen(game, "Dail Up Menu", "Choose a number and press <ENTER>");
  device.typeWhenIdle("k");
  game::saveScreen(game);
  EXPECT_EQ(device.promptRowsAtBell, std::vector<std::string>{"Choose a number and press <ENTER>"});
  EXPECT_EQ(console.screen.rowText(24), "Press any key to return to Dail Up menu");
}

// A save soon after the intro: the intro's last note still plays, and the
// bell waits for it. A key pressed once the message shows ends the key wait;
// one pressed before it stays typed ahead and does not.
TEST_F(SaveScreensTest, AKeyPressedOnceTheMessageShowsEndsTheWait) {
  game::ensureSaveFileExists(harness.game.files);
  harness.setNewGame();
  game::enterScreen(harness.game, "Dail Up Menu", "Choose a number and press <ENTER>");
  harness.console.music.playMusic("l20o2a+>fa+f>c<f>d<a+");
  platform::Nanos shown = harness.device.now();
  harness.device.typeAt(shown, "j");
  harness.device.typeAt(shown + 10'000'000, "k");

  EXPECT_EQ(run(game::saveScreen), Screen::DialUpMenu);
  EXPECT_EQ(harness.row(7), "Your game has been saved!");
  EXPECT_EQ(harness.row(24), "Press any key to return to Dail Up menu");
  ASSERT_EQ(harness.device.bellTimes.size(), 1u);
  EXPECT_GT(harness.device.bellTimes[0], shown + 10'000'000);
  EXPECT_EQ(harness.device.now(), harness.device.bellTimes[0]);
  EXPECT_EQ(harness.console.keys.keys().size(), 2u);
}

TEST_F(SaveScreensTest, AFailedSaveShowsNoMessageAndKeepsTheOldSave) {
  const std::string oldSave = "\"P166 Desktop\",77,\"Average\",\"ISDN\",-1\r\n";
  writeFile(game::kSaveFileName, oldSave);
  std::filesystem::permissions(
      game::kSaveFileName, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  harness.setNewGame();
  game::enterScreen(harness.game, "Dail Up Menu", "Choose a number and press <ENTER>");
  harness.type("k");  // the report's final key

  harness.run([&] { game::saveScreen(harness.game); });
  EXPECT_NE(reportRow(harness, "Path/File access error"), 0) << harness.dump();
  for (int row = 1; row <= platform::kRows; ++row) {
    EXPECT_EQ(harness.row(row).find("saved"), std::string::npos) << harness.dump();
  }
  EXPECT_TRUE(harness.device.bellTimes.empty());
  std::filesystem::permissions(game::kSaveFileName, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(fileBytes(game::kSaveFileName), oldSave);
}

TEST_F(SaveScreensTest, RestoreShowsTheOldValuesUntilTheDialUpMenuRepaints) {
  writeFile(game::kSaveFileName, "\"P166 Desktop\", 1234 ,\"Super\",\"Cable\",-1\r\n");
  harness.type("k");

  EXPECT_EQ(run(game::restoreScreen), Screen::DialUpMenu);
  EXPECT_EQ(harness.text(3, 11, 42), "Restore Saved Game" + std::string(24, ' '));
  EXPECT_EQ(harness.text(3, 63, 18), std::string(18, ' '));
  EXPECT_EQ(harness.text(4, 8, 3), " 0 ");
  EXPECT_EQ(harness.row(24), "Press any to key to return to the Welcome Screen");
  EXPECT_EQ(harness.row(6), "Your game has been restored to its last saved position!");
  EXPECT_EQ(harness.row(7), "");
  EXPECT_TRUE(harness.device.bellTimes.empty());

  const game::GameState& state = harness.game.state;
  EXPECT_EQ(state.computer, "P166 Desktop");
  EXPECT_EQ(state.money, 1234);
  EXPECT_EQ(state.scrambler, "Super");
  EXPECT_EQ(state.modem, "Cable");
  EXPECT_EQ(state.cardGenerator, -1);

  // The dial-up menu's screen entry shows what was restored.
  harness.console.keys.clear();
  EXPECT_EQ(harness.runFrom(Screen::DialUpMenu), RunEnd::ScriptRanOut);
  EXPECT_EQ(harness.text(3, 63, 12), "P166 Desktop");
  EXPECT_EQ(harness.text(4, 8, 6), " 1234 ");
  EXPECT_EQ(harness.text(4, 38, 5), "Super");
  EXPECT_EQ(harness.text(4, 60, 5), "Cable");
}

// The first run in an empty folder makes the empty save file; restoring it
// then stops the program with its report.
TEST_F(SaveScreensTest, FirstRunRestoreStopsWithInputPastEndOfFile) {
  testing_support::writeScreenImage("intro.b", 'I', 0x1E);
  GameHarness program({.titleFrame = false});
  program.type("\r");  // ends the wait on the intro's picture; an empty entry at the welcome prompt
  program.type("2\r");  // restore
  program.type("k");    // the report's final key
  EXPECT_EQ(program.runProgram(), RunEnd::ProgramEnd);
  EXPECT_EQ(program.exitStatus, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(game::kSaveFileName));
  EXPECT_EQ(std::filesystem::file_size(game::kSaveFileName), 0u);
  EXPECT_NE(reportRow(program, "Input past end of file"), 0) << program.dump();
}

}  // namespace
