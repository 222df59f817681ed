// The game as plain lines in a real terminal: --screen-reader, and a
// terminal that cannot place the cursor. Nothing but text, line ends, the
// bell, and for an entry edited before its end a carriage return and erase
// to the end of the line (where the terminal cannot erase, blanks) may reach
// the terminal. The bell is heard on the sound device too.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/game_fixture.h"

namespace {

using namespace testing_support;
using ScreenReader = GameTest;

// The first control byte other than CR, LF, BEL and (where the terminal can
// erase) ESC [ K, with what follows it; empty when there is none.
std::string firstForeignControl(const std::string& out, bool erases = true) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto ch = static_cast<unsigned char>(out[i]);
    if (ch == '\r' || ch == '\n' || ch == '\a') continue;
    if (ch == 0x1b && erases && out.compare(i, 3, "\x1b[K") == 0) {
      i += 2;
      continue;
    }
    if (ch < 0x20 || ch == 0x7f) return "at byte " + std::to_string(i) + ": " + out.substr(i, 12);
  }
  return {};
}

// Start, the intro, a new game, an edit before the entry's end, the school
// dialled and hung up, and the end: plain lines only, and the game as ever.
// The intro's texts come once each, before its picture; the tombstone is one
// line with its words.
TEST_F(ScreenReader, PlaysAJourneyInPlainLinesWithNoOtherControlSequence) {
  PtyOptions options = gameOptions();
  options.command.push_back("--screen-reader");
  // A sound device that opens: the tunes and the bell play on it, and the
  // bell is the terminal's BEL as well.
  options.audioDriver = "dummy";
  auto term = startGame(options);
  ASSERT_TRUE(term->waitForScreenText("Picture: the title VORNAKESTER"));
  EXPECT_TRUE(term->output().starts_with(
      "Vornakester!\r\n(c) Vornakester Crew, 1997 v0.1\r\nPicture: the title VORNAKESTER"))
      << term->output().substr(0, 200);
  EXPECT_FALSE(term->screenContains("████")) << "the picture is announced, not drawn";
  term->send(" ");
  ASSERT_TRUE(term->waitForScreenText("Choice (1-4):   "));
  term->send("\b1\r");
  ASSERT_TRUE(term->waitForScreenText("Choice (1-7):  "));
  EXPECT_TRUE(term->screenContains("  1) Dial up Eleeto Grammar School"));
  EXPECT_FALSE(term->screenContains("▀▀▀▀")) << "the rules are not written";

  // Typed at the end: echoed as it is; an edit before the end: the line again.
  term->send("2");
  ASSERT_TRUE(term->waitFor("the 2 echoed", [&] { return term->output().ends_with("  2"); }));
  term->send("\x1b[D1");  // over the 2
  ASSERT_TRUE(term->waitFor("the entry written again",
                            [&] { return term->output().ends_with("\rChoice (1-7):  1\x1b[K"); }));
  term->send("\r");
  ASSERT_TRUE(term->waitForScreenText("Connected to Eleeto Grammar School"));
  int bells = term->bells();
  EXPECT_GE(bells, 1) << "the dial's bell is a BEL";
  term->send("2\r");  // typed at once: echoed all the same, though the screen moves on
  ASSERT_TRUE(term->waitFor("the menu again", [&] {
    return term->output().ends_with("  7) Exit game\r\nChoice (1-7):  ");
  }));
  EXPECT_NE(term->output().find("Choice (1-2):  2\r\n\a"), std::string::npos)
      << "the echo, then the hang-up's bell";
  term->send("7\r");
  ASSERT_TRUE(term->waitForScreenText("Press any key to end"));
  EXPECT_NE(term->output().find("Computer: 486 Laptop\r\n"
                                "Drawing of blocks and lines, with the words: R.I.P An Unworthy "
                                "Opponent.\r\nPress any key to end\r\n"),
            std::string::npos)
      << term->output().substr(term->output().size() - 300);
  EXPECT_FALSE(term->screenContains("█")) << "the tombstone is announced, not drawn";
  term->send(" ");
  auto status = term->waitForExit();
  ASSERT_TRUE(status.has_value()) << term->dump();
  EXPECT_TRUE(status->exited() && status->code() == 0) << status->describe();
  EXPECT_TRUE(modesRestored(*term));
  EXPECT_TRUE(term->output().ends_with("Game over.\r\n"));
  EXPECT_EQ(firstForeignControl(term->output()), "");
}

// Where the terminal cannot place the cursor the game says so first, then
// plays in plain lines; an edit before the entry's end blanks what is left
// with spaces and writes the line again, with no escape sequence at all.
TEST_F(ScreenReader, ATerminalThatCannotPlaceTheCursorGetsPlainLinesAndIsToldSo) {
  struct Case {
    std::optional<std::string> term;
    const char* named;
  };
  const Case cases[] = {{"dumb", "TERM=dumb"}, {std::nullopt, "no TERM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    PtyOptions options = gameOptions();
    options.term = c.term;
    auto term = startGame(options);
    ASSERT_TRUE(term->waitForScreenText("Picture: the title VORNAKESTER"));
    EXPECT_TRUE(term->output().starts_with(std::string("vornakester: this terminal (") + c.named +
                                           ") cannot place the cursor, so the game is written as "
                                           "plain lines, as with --screen-reader.\r\n"))
        << term->output().substr(0, 200);
    term->send(" ");
    ASSERT_TRUE(term->waitForScreenText("Choice (1-4):   "));
    term->send("\b");  // the blank typed by the intro's key, taken back
    ASSERT_TRUE(term->waitFor("the entry blanked and written again", [&] {
      return term->output().ends_with("Choice (1-4):   \rChoice (1-4):   \rChoice (1-4):  ");
    }));
    EXPECT_EQ(term->rowText(term->cursor().row), "Choice (1-4):");
    term->send("4\r");
    ASSERT_TRUE(term->waitForScreenText("Press any key to end"));
    term->send(" ");
    auto status = term->waitForExit();
    ASSERT_TRUE(status.has_value()) << term->dump();
    EXPECT_EQ(firstForeignControl(term->output(), false), "");
  }
}

// The samples SDL's disk driver has written so far: 16-bit, mono.
std::vector<std::int16_t> samplesIn(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Whether the samples hold the PC's bell: 800 Hz (1,193,180 / 1491) for a
// quarter of a second, at 48,000 samples a second a square wave whose
// halves last 30 samples. No note of the intro's tune is near it.
bool holdsTheBell(const std::vector<std::int16_t>& samples) {
  int halves = 0;  // of the bell's length, one after the other
  std::size_t start = 0;
  for (std::size_t i = 1; i <= samples.size(); ++i) {
    bool same = i < samples.size() && samples[i] != 0 && (samples[i] > 0) == (samples[start] > 0);
    if (same) continue;
    std::size_t length = i - start;
    halves = samples[start] != 0 && length >= 29 && length <= 31 ? halves + 1 : 0;
    if (halves >= 150) return true;
    start = i;
  }
  return false;
}

// With a sound device the bell is the PC's tone on it, as in the drawn game,
// and a BEL as well.
TEST_F(ScreenReader, TheBellIsHeardOnTheSoundDeviceAndWrittenAsABel) {
  PtyOptions options = gameOptions();
  options.command.push_back("--screen-reader");
  options.audioDriver = "disk";
  const std::filesystem::path played = file("played.raw");
  options.environment = {"SDL_DISKAUDIOFILE=" + played.string()};
  auto term = startGame(options);
  ASSERT_TRUE(term->waitForScreenText("Picture: the title VORNAKESTER"));  // after the tune
  EXPECT_FALSE(holdsTheBell(samplesIn(played))) << "the intro's tune is not the bell";
  term->send(kLeft);
  ASSERT_TRUE(term->waitFor("the welcome prompt",
                            [&] { return term->output().ends_with("Choice (1-4):  "); }));
  term->send("\x1b[A");  // Up: the editor refuses it with the bell
  ASSERT_TRUE(term->waitFor("a BEL", [&] { return term->bells() == 1; }));
  // Nothing more is written to the terminal: the file is read as it grows.
  auto giveUp = std::chrono::steady_clock::now() + 10s;
  bool heard = false;
  while (!(heard = holdsTheBell(samplesIn(played))) && std::chrono::steady_clock::now() < giveUp)
    term->readFor(20ms);
  EXPECT_TRUE(heard) << "no bell's tone in " << played;
}

}  // namespace
