// The bell in the real binary: a paste the line editor refuses rings it a
// few times, not once a key; a single refused key rings it once, after the
// frame; with a sound device it is the device's. And the save screen's key
// wait, which begins as its message shows.
#include <chrono>
#include <string>

#include "tests/e2e/game_fixture.h"

namespace {

using namespace testing_support;
using Bell = GameTest;

constexpr const char* kWelcomePrompt = "Choice (1-4):  ";

TEST_F(Bell, ARefusedMegabytePasteRingsAFewBells) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  auto start = std::chrono::steady_clock::now();
  term->send(std::string(1 << 20, '7'));
  ASSERT_TRUE(term->waitFor("a bell", [&] { return term->bells() >= 1; })) << term->dump();
  EXPECT_EQ(term->rowText(14), std::string(kWelcomePrompt) + std::string(65, '7'));
  // The entry is full: a Backspace typed after the paste shows once the whole
  // paste is dealt with, its last 7 rubbed out.
  TerminalCursor full = term->cursor();
  term->send("\x7f");
  ASSERT_TRUE(term->waitFor("the entry's last 7 rubbed out", [&] {
    TerminalCursor at = term->cursor();
    return at.visible && at.row == full.row && at.column == full.column - 1 &&
           term->cell(full.row, full.column - 1).glyph == U' ';
  }));
  // Four bells at most are rung and not yet over, and with nothing drawn
  // between them more merge: however the paste's pieces come, one more can
  // ring only as one of a quarter of a second ends.
  auto quarters = (std::chrono::steady_clock::now() - start) / 250ms;
  EXPECT_GE(term->bells(), 1);
  EXPECT_LE(term->bells(), 4 + quarters) << term->dump();
}

TEST_F(Bell, ASingleRefusedKeyRingsOnceAfterTheFrame) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  term->send("5");
  ASSERT_TRUE(waitForPrompt(*term, 14, std::string(kWelcomePrompt) + "5"));
  term->send("\x1b[A");  // Up: the editor refuses it with the bell
  ASSERT_TRUE(term->waitFor("a bell", [&] { return term->bells() == 1; })) << term->dump();
  term->readFor(100ms);
  term->send("\x1b[A");
  ASSERT_TRUE(term->waitFor("a second bell", [&] { return term->bells() == 2; })) << term->dump();
  // A 6 typed after the Up shows once the Up is dealt with, its bells rung.
  term->send("6");
  ASSERT_TRUE(waitForPrompt(*term, 14, std::string(kWelcomePrompt) + "56"));
  EXPECT_EQ(term->bells(), 2);
  EXPECT_EQ(term->bellLog()[0].rows[13], std::string(kWelcomePrompt) + "5");
}

// Soon after the intro its last note still plays when the first save beeps;
// a key pressed as the message shows ends the key wait all the same.
TEST_F(Bell, AKeyPressedAsTheSaveMessageShowsEndsItsWait) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  term->send("1\r");
  ASSERT_TRUE(waitForPrompt(*term, 18, "Choice (1-7):  "));
  term->send("6\r");
  ASSERT_TRUE(term->waitForText(7, 1, "Your game has been saved!"));
  term->send("7");
  EXPECT_TRUE(waitForPrompt(*term, 18, "Choice (1-7):  7")) << term->dump();
}

// With a sound device the bell is the PC's tone on it, and the terminal's
// own stays silent; muted, the game is as it is with no device.
TEST_F(Bell, IsTheSoundDevicesOnceOneHasOpenedAndTheTerminalsWhenMuted) {
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "--mute" : "a sound device");
    PtyOptions options = gameOptions();
    options.audioDriver = "dummy";
    if (muted) options.command.push_back("--mute");
    auto term = startGame(options);
    ASSERT_TRUE(reachWelcome(*term));  // the intro's tune has opened the device
    term->send("5");
    ASSERT_TRUE(waitForPrompt(*term, 14, std::string(kWelcomePrompt) + "5"));
    term->send("\x1b[A");  // refused with the bell
    // A 6 typed after the Up shows once the Up is dealt with, its bell rung.
    term->send("6");
    ASSERT_TRUE(waitForPrompt(*term, 14, std::string(kWelcomePrompt) + "56"));
    if (muted) {
      EXPECT_EQ(term->bells(), 1) << term->dump();
    } else {
      EXPECT_EQ(term->bells(), 0) << "the terminal rang its bell beside the device's";
    }
  }
}

}  // namespace
