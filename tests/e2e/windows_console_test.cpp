// The Windows build played in its console under wine: wine shows the console
// in the pseudo-terminal as VT sequences and turns the keys sent into the
// console's key events, so the same terminal reads the Windows game's
// screen. Run by ./run-tests after scripts/build-windows, with
// VORNAKESTER_WINDOWS_BUILD naming that build; skipped without it.
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "platform/common/cp437.h"
#include "tests/e2e/game_fixture.h"

namespace {

using namespace testing_support;

constexpr const char* kWelcomePrompt = "Choice (1-4):  ";
constexpr const char* kMenuPrompt = "Choice (1-7):  ";
constexpr const char* kSitePrompt = "Choice (1-2):  ";

// Whether the terminal shows the picture as wine draws a console: every glyph,
// the foreground wherever a glyph is drawn, the background everywhere; the
// console's own light grey on black may come as the terminal's default
// colours, and the console has no blink.
::testing::AssertionResult showsPictureInWine(const PtyTerminal& term, const Picture& picture) {
  auto same = [](int shown, int pc, int consoleDefault) {
    return shown == ansiOfPc(pc) || (shown == -1 && pc == consoleDefault);
  };
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      std::uint8_t attr = picture.attribute(row, column);
      char32_t glyph = platform::common::cp437ToUnicode(picture.character(row, column));
      TerminalCell cell = term.cell(row, column);
      bool drawn = glyph != U' ' && glyph != U'\u00A0';
      if (cell.glyph != glyph || (drawn && !same(cell.foreground, attr & 15, kLightGrey)) ||
          !same(cell.background, (attr >> 4) & 7, kBlack)) {
        return ::testing::AssertionFailure()
               << "picture row " << row << ", column " << column << " attribute " << int{attr}
               << ": the terminal shows U+" << std::hex << static_cast<unsigned>(cell.glyph)
               << std::dec << " in " << cell.foreground << " on " << cell.background;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class WindowsConsole : public GameTest {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VORNAKESTER_WINDOWS_BUILD");
    if (!build || !*build) GTEST_SKIP() << "VORNAKESTER_WINDOWS_BUILD names no Windows build";
    build_ = build;
  }

  // The game in wine, with the prefix of the Windows build's tests; its data
  // folder is the test's, seen from wine on drive Z:. Wine's clock is its
  // own, so the wall clock is not faked.
  PtyOptions windowsOptions() const {
    PtyOptions options = gameOptions();
    options.fakeStart.reset();
    options.command = {"/usr/bin/env",
                       "WINEPREFIX=" + (build_ / "wine-prefix").string(),
                       "WINEDEBUG=-all",
                       "WINEDLLOVERRIDES=mscoree,mshtml=",
                       "wine",
                       (build_ / "Vornakester" / "vornakester.exe").string(),
                       "--data-dir",
                       "Z:" + folder_.path()};
    return options;
  }

  // The intro's picture, then the welcome screen at its prompt.
  ::testing::AssertionResult reachWelcomeInWine(PtyTerminal& term) {
    Picture intro = picture("intro.b");
    if (auto shown = term.waitFor("the intro's picture",
                                  [&] { return static_cast<bool>(showsPictureInWine(term, intro)); },
                                  30s);
        !shown) {
      return shown << showsPictureInWine(term, intro).message();
    }
    term.send(kLeft);
    return waitForPrompt(term, 14, kWelcomePrompt);
  }

  std::filesystem::path build_;
};

// A new game: the intro's picture in its colours, the welcome screen, the
// school dialled and hung up on, the game saved to the data folder through
// the Windows storage, and the game ended with status 0.
TEST_F(WindowsConsole, ANewGameIsSavedAndEnded) {
  auto term = startGame(windowsOptions());
  ASSERT_TRUE(reachWelcomeInWine(*term)) << term->dump();
  EXPECT_EQ(term->text(1, 1, 12), "VORNAKESTER!");
  EXPECT_EQ(term->cell(1, 1).foreground, kLightBlue);
  EXPECT_EQ(term->text(5, 1, 3), "▀▀▀");
  term->send("1\r");
  ASSERT_TRUE(waitForPrompt(*term, 18, kMenuPrompt)) << term->dump();
  term->send("1\r");
  ASSERT_TRUE(waitForPrompt(*term, 12, kSitePrompt, 20s)) << term->dump();
  term->send("2\r");
  ASSERT_TRUE(waitForPrompt(*term, 18, kMenuPrompt)) << term->dump();
  term->send("6\r");
  ASSERT_TRUE(term->waitForText(7, 1, "Your game has been saved!")) << term->dump();
  EXPECT_EQ(readFile("VORNAKES.SAV"), "\"486 Laptop\",249,\"None\",\"9.6 Baud\",1\r\n");
  term->send("7");
  ASSERT_TRUE(waitForPrompt(*term, 18, std::string(kMenuPrompt) + "7")) << term->dump();
  term->send("\r");
  ASSERT_TRUE(term->waitForText(24, 1, "Press any key to end")) << term->dump();
  term->send(" ");
  auto status = term->waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << term->dump();
  EXPECT_TRUE(status->exited() && status->code() == 0) << status->describe();
  // The last screen, the closing picture, stays in the player's console, a
  // row up, with the prompt's fresh line below it.
  Picture die = picture("die.b");
  for (int row = 2; row <= 25; ++row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
      platform::common::appendUtf8(text, platform::common::cp437ToUnicode(die.character(row, column)));
    }
    EXPECT_EQ(term->text(row - 1, 1, 80), text) << "picture row " << row << "\n" << term->dump();
  }
  EXPECT_EQ(term->cursor().row, 25);
}

// Ctrl+C at a prompt is the game's break, not the console's kill; the line
// editor's keys arrive as the console's key events.
TEST_F(WindowsConsole, CtrlCIsTheBreakKeyAndTheEditingKeysEdit) {
  auto term = startGame(windowsOptions());
  ASSERT_TRUE(reachWelcomeInWine(*term)) << term->dump();
  term->send("13");
  ASSERT_TRUE(waitForPrompt(*term, 14, std::string(kWelcomePrompt) + "13")) << term->dump();
  term->send("\x1b[D\x1b[D\x1b[3~");  // Left, Left, Delete
  ASSERT_TRUE(term->waitFor("the first digit deleted", [&] {
    return term->rowText(14) == std::string(kWelcomePrompt) + "3" && term->cursor().column == 16;
  })) << term->dump();
  term->send("\x1b[F");  // End
  ASSERT_TRUE(waitForPrompt(*term, 14, std::string(kWelcomePrompt) + "3")) << term->dump();
  term->send(kCtrlC);
  ASSERT_TRUE(term->waitForScreenText("*Break*")) << term->dump();
  ASSERT_TRUE(term->waitForScreenText("Hit any key to return to system")) << term->dump();
  // Keys in the prompt's first quarter of a second are dropped.
  term->readFor(600ms);
  ASSERT_TRUE(term->running()) << term->dump();
  term->send(" ");
  auto status = term->waitForExit(20s);
  ASSERT_TRUE(status.has_value()) << term->dump();
  EXPECT_TRUE(status->exited()) << status->describe();
}

// A save file with the read-only attribute (wine's for a file without write
// permission) is refused before the intro as on Linux: the report in the
// console, and its line on a standard output that is not the console.
TEST_F(WindowsConsole, AReadOnlySaveFileIsReportedInTheConsoleAndOnStandardOutput) {
  writeFile("VORNAKES.SAV", "");
  std::filesystem::permissions(file("VORNAKES.SAV"), std::filesystem::perms::owner_read);
  PtyOptions options = windowsOptions();
  options.stdoutPath = file("report.txt").string();
  auto term = startGame(options);
  const std::regex report(".+ in module VORNAKES at address [0-9A-F]{4}:[0-9A-F]{4}");
  ASSERT_TRUE(term->waitFor("the report and the key prompt", [&] {
    for (int row = 1; row + 2 <= 25; ++row) {
      if (std::regex_match(term->rowText(row), report) &&
          term->rowText(row + 2) == "Hit any key to return to system") {
        return true;
      }
    }
    return false;
  }, 30s)) << term->dump();
  std::string line = readFile("report.txt");
  ASSERT_FALSE(line.empty());
  EXPECT_TRUE(line.ends_with("\r\n")) << line;
  EXPECT_TRUE(std::regex_match(line.substr(0, line.size() - 2), report)) << line;
  EXPECT_TRUE(term->screenContains(line.substr(0, line.size() - 2))) << term->dump();
  EXPECT_EQ(readFile("VORNAKES.SAV"), "");
}

}  // namespace
