// The real binary in an 8-bit terminal: the start-up probe finds the code
// page's glyphs two columns wide there, so the game draws with plain ASCII
// stand-ins, aligned as ever, and says at the end how to get the full picture.
#include <string>

#include "platform/terminal/ascii_glyphs.h"
#include "tests/e2e/game_fixture.h"

namespace {

using namespace testing_support;
using platform::terminal::asciiStandIn;
using Glyphs = GameTest;

::testing::AssertionResult showsStandIns(const PtyTerminal& term, const Picture& picture) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      char32_t wanted = static_cast<unsigned char>(asciiStandIn(picture.character(row, column)));
      if (term.cell(row, column).glyph != wanted)
        return ::testing::AssertionFailure() << "row " << row << ", column " << column;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Glyphs, AnEightBitTerminalGetsTheAsciiStandInsAndTheAdviceAtTheEnd) {
  PtyOptions options = gameOptions();
  options.utf8 = false;
  options.rows = 30;
  auto term = startGame(options);
  Picture intro = picture("intro.b");
  ASSERT_TRUE(term->waitFor("the intro's picture in stand-ins", [&] {
    return static_cast<bool>(showsStandIns(*term, intro));
  })) << showsStandIns(*term, intro).message();
  term->send(std::string(kLeft));
  ASSERT_TRUE(waitForPrompt(*term, 14, "Choice (1-4):  "));
  term->send("4\r");
  // The tombstone's blocks, in their columns.
  ASSERT_TRUE(term->waitForText(13, 1, "      #   R.I.P     #"));
  term->send(" ");
  auto status = term->waitForExit();
  ASSERT_TRUE(status.has_value()) << term->dump();
  EXPECT_TRUE(status->exited() && status->code() == 0) << status->describe();
  EXPECT_TRUE(modesRestored(*term));
  std::string advice(platform::terminal::kAsciiGlyphsAdvice);
  // Wrapped between words: the rows read as the advice with each run of
  // blanks taken as one space.
  std::string shown;
  for (char c : term->joinedText())
    if (c != ' ' || shown.empty() || shown.back() != ' ') shown += c;
  std::size_t at = shown.find(advice);
  EXPECT_NE(at, std::string::npos) << term->dump();
  EXPECT_EQ(at, shown.rfind(advice)) << "said once";
}

}  // namespace
