/*
 * Drives the console's line editor, its integer and text prompts and its key wait with scripted
 * keys on a virtual platform. Keys queued in one call arrive together; splitting them over calls
 * makes the editor go idle in between, which is how a test gets a frame or cursor to inspect at a
 * chosen moment. Prompts, key waits and the editor share one key queue, so keys left by a wait
 * become the start of the next entry. The print region is rows 6 to 22, and the scrolling tests
 * depend on those bounds.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/run_time_error.h"
#include "console/shutdown.h"
#include "tests/support/virtual_platform.h"

namespace {

using platform::Key;
using platform::KeyKind;
using testing_support::keysOf;
using testing_support::kSecond;

// Builds a key that carries no character, for the editing keys below; printable text goes through
// keysOf instead.
Key key(KeyKind kind) { return {kind, 0}; }
const Key kEnter = key(KeyKind::Enter);
const Key kBackspace = key(KeyKind::Backspace);
const Key kDelete = key(KeyKind::Delete);
const Key kLeft = key(KeyKind::Left);
const Key kRight = key(KeyKind::Right);
const Key kHome = key(KeyKind::Home);
const Key kEnd = key(KeyKind::End);
const Key kCtrlLeft = key(KeyKind::CtrlLeft);
const Key kCtrlRight = key(KeyKind::CtrlRight);
const Key kCtrlEnd = key(KeyKind::CtrlEnd);
const Key kEscape = key(KeyKind::Escape);
const Key kInsert = key(KeyKind::Insert);
const Key kTab = key(KeyKind::Tab);
const Key kUp = key(KeyKind::Up);
const Key kDown = key(KeyKind::Down);
const Key kBreak = key(KeyKind::Break);
const Key kOther = key(KeyKind::Other);

// Typed text and single keys in one script: keys("abc", {kHome}, "X").
struct Part {
  // Both constructors are implicit so that strings and brace lists can be mixed in one call to
  // keys. The text is turned into keys right here, so a pointer into a temporary string is fine as
  // an argument.
  Part(const char* text) : keys(keysOf(text)) {}
  Part(std::initializer_list<Key> k) : keys(k) {}
  std::vector<Key> keys;
};
// Joins the parts into one batch, in order, so the editor receives them together.
std::vector<Key> keys(std::initializer_list<Part> parts) {
  std::vector<Key> all;
  for (const Part& p : parts) all.insert(all.end(), p.keys.begin(), p.keys.end());
  return all;
}

class LineInputTest : public testing::Test {
 protected:
  // Sets the scrolling bounds; rows 5 and 23 lie just outside and serve as witnesses that
  // scrolling leaves them alone.
  LineInputTest() { screen.setPrintRegion(6, 22); }

  // Writes a row of text without the editor, as earlier output would.
  void paint(int row, int column, std::string_view text) {
    // Leaves the cursor behind the painted text, so tests move it back before they read a line.
    screen.placeCursor(row, column);
    for (char c : text) screen.putChar(static_cast<std::uint8_t>(c));
  }

  // The order of these members matters: the console is built from the platform and storage of vp,
  // and screen refers into the console.
  testing_support::VirtualPlatform vp;
  platform::Platform platform = vp.platform();
  console::Console console{platform, vp.storage};
  console::TextScreen& screen = console.screen;
};

struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string entry;
  std::string row;   // row 6 afterwards
  // Counted from column 1 with the prompt in columns 1 and 2, so an entry starts in column 3 and a
  // cursor after three characters is in column 6.
  int cursorColumn;  // where the cursor was drawn while Enter was awaited
  bool insertShape;
};

TEST_F(LineInputTest, EditsWithEachKey) {
  // Tab stops count from the start of the entry, not of the row: after ab, Tab adds six blanks to
  // reach 8, and the c then leaves the cursor in column 12. For the word moves, letters and digits
  // belong to a word while blanks and marks separate words.
  const EditCase cases[] = {
      {"typing", keys({"abc"}), "abc", "> abc", 6, false},
      {"overwrite", keys({"abc", {kHome}, "X"}), "Xbc", "> Xbc", 4, false},
      {"insert", keys({"abc", {kHome, kInsert}, "X"}), "Xabc", "> Xabc", 4, true},
      {"insert inside", keys({"abc", {kLeft, kLeft, kInsert}, "XY"}), "aXYbc", "> aXYbc", 6, true},
      {"insert twice is overwrite", keys({"abc", {kHome, kInsert, kInsert}, "X"}), "Xbc", "> Xbc",
       4, false},
      {"backspace", keys({"abc", {kBackspace}}), "ab", "> ab", 5, false},
      {"backspace inside", keys({"abcd", {kLeft, kLeft, kBackspace}}), "acd", "> acd", 4, false},
      {"backspace at start deletes under the cursor", keys({"abc", {kHome, kBackspace}}), "bc",
       "> bc", 3, false},
      {"backspace on nothing", keys({{kBackspace}, "a"}), "a", "> a", 4, false},
      {"delete", keys({"abc", {kHome, kDelete}}), "bc", "> bc", 3, false},
      {"delete at end", keys({"abc", {kDelete}}), "abc", "> abc", 6, false},
      {"left stops at the start", keys({"ab", {kLeft, kLeft, kLeft}, "X"}), "Xb", "> Xb", 4, false},
      {"right inside", keys({"abc", {kHome, kRight}, "X"}), "aXc", "> aXc", 5, false},
      {"right at end appends a blank", keys({"ab", {kRight}, "c"}), "ab c", "> ab c", 7, false},
      {"home and end", keys({"abc", {kHome, kEnd}, "d"}), "abcd", "> abcd", 7, false},
      {"ctrl+left to the word start", keys({"one two", {kLeft, kCtrlLeft}, "X"}), "one Xwo",
       "> one Xwo", 8, false},
      {"ctrl+left twice", keys({"one two", {kCtrlLeft, kCtrlLeft}, "X"}), "Xne two", "> Xne two", 4,
       false},
      {"ctrl+left over punctuation", keys({"ab-cd", {kCtrlLeft}, "X"}), "ab-Xd", "> ab-Xd", 7,
       false},
      {"ctrl+left at the start", keys({"  ab", {kHome, kCtrlLeft}, "X"}), "X ab", "> X ab", 4,
       false},
      {"ctrl+right to the next word", keys({"one two", {kHome, kCtrlRight}, "X"}), "one Xwo",
       "> one Xwo", 8, false},
      {"ctrl+right over digits and marks", keys({"a1b2.,c3", {kHome, kCtrlRight}, "X"}), "a1b2.,X3",
       "> a1b2.,X3", 10, false},
      {"ctrl+right past the last word", keys({"one two", {kHome, kCtrlRight, kCtrlRight}, "X"}),
       "one twoX", "> one twoX", 11, false},
      {"ctrl+end", keys({"abcdef", {kLeft, kLeft, kLeft, kCtrlEnd}}), "abc", "> abc", 6, false},
      {"escape", keys({"abc", {kEscape}, "d"}), "d", "> d", 4, false},
      {"tab to the next multiple of 8", keys({"ab", {kTab}, "c"}), "ab      c", "> ab      c", 12,
       false},
      {"tab at a multiple of 8", keys({{kTab}, "c"}), "        c", ">         c", 12, false},
      {"tab overwrites", keys({"abcdefghij", {kHome, kTab}}), "        ij", ">         ij", 11,
       false},
      {"tab inserts", keys({"ab", {kHome, kInsert, kTab}}), "        ab", ">         ab", 11, true},
      {"up and down change nothing", keys({"ab", {kUp, kDown}, "c"}), "abc", "> abc", 6, false},
      {"other keys are ignored", keys({"a", {kOther}, "b"}), "ab", "> ab", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Also takes the cursor back to row 6; without it each case would start on the row where the
    // last Enter left it.
    screen.clearRegion();
    vp.pressWhenIdle(c.keys);
    // Enter comes as a batch of its own, so the editor draws the finished edit and waits once
    // more. That drawing is what lastCursor holds.
    vp.pressWhenIdle({kEnter});
    EXPECT_EQ(console.input.readLine("> "), c.entry);
    EXPECT_EQ(screen.rowText(6), c.row);
    EXPECT_EQ(vp.lastCursor.row, 6);
    EXPECT_EQ(vp.lastCursor.column, c.cursorColumn);
    EXPECT_TRUE(vp.lastCursor.visible);
    EXPECT_EQ(vp.lastCursor.insertShape, c.insertShape);
    // The editor hides the cursor again once the line is read.
    EXPECT_FALSE(screen.cursorView().visible);
  }
}

TEST_F(LineInputTest, InsertModeEndsOnMovesAndEscapeOnly) {
  struct ModeCase {
    Key key;
    bool staysOn;
  };
  const ModeCase cases[] = {
      {kLeft, false},     {kRight, false},     {kHome, false},    {kEnd, false},
      {kCtrlLeft, false}, {kCtrlRight, false}, {kCtrlEnd, false}, {kEscape, false},
      {kBackspace, true}, {kDelete, true},     {kTab, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key.kind));
    screen.clearRegion();
    // Two steps left put the cursor in the middle of abcd, so moves in both directions and both
    // kinds of deletion have something to act on before the shape is checked.
    vp.pressWhenIdle(keys({"abcd", {kLeft, kLeft, kInsert, c.key}}));
    vp.pressWhenIdle({kEnter});
    console.input.readLine("> ");
    EXPECT_EQ(vp.lastCursor.insertShape, c.staysOn);
  }
}

TEST_F(LineInputTest, UpAndDownRingTheBell) {
  vp.pressWhenIdle(keys({"a", {kUp}}));
  vp.pressWhenIdle({kDown, kOther});
  vp.pressWhenIdle(keys({"\r"}));
  console.input.readLine("> ");
  // One bell each for Up and Down; kOther is ignored silently.
  EXPECT_EQ(vp.bellTimes.size(), 2u);
}

// Keys that arrive together each ring the bell, after the frame that shows
// what was typed before them.
TEST_F(LineInputTest, RefusedKeysThatCameTogetherEachRing) {
  // Three refused keys in one batch and one in the next must give four bells, not one per batch.
  vp.pressWhenIdle(keys({"a", {kUp, kDown, kUp}}));
  vp.pressWhenIdle({kDown});
  vp.pressWhenIdle(keys({"\r"}));
  console.input.readLine("> ");
  ASSERT_EQ(vp.bellTimes.size(), 4u);
  for (const platform::Cells& frame : vp.bellFrames) {
    std::string shown;
    for (platform::Cell cell : frame) shown += static_cast<char>(cell.ch);
    // The blank after the a is part of the search, so the frame must show the entry exactly as it
    // stood before the refused keys.
    EXPECT_NE(shown.find("> a "), std::string::npos);
  }
}

// A paste the editor refuses rings only the few bells that may wait.
TEST_F(LineInputTest, ARefusedMegabytePasteRingsFourBells) {
  // A megabyte is 1048576 keys. The entry takes 255 of them and refuses the other 1048321, which
  // would keep the bell ringing for ages without the cap.
  std::vector<platform::Key> paste(1 << 20, platform::characterKey('x'));
  vp.pressAt(0, paste);
  vp.pressWhenIdle(keys({"\r"}));
  EXPECT_EQ(console.input.readLine(""), std::string(255, 'x'));
  EXPECT_EQ(vp.bellTimes.size(), console::Bell::kMostBells);
}

// The editor never reads the screen: what stood there before stays visible
// until typed over, and deleting blanks only the cell the entry gave up.
TEST_F(LineInputTest, LeavesOlderCharactersAloneBeyondTheEntry) {
  // Eight x fill columns 3 to 10. Typing abc covers columns 3 to 5 and Backspace blanks column 5,
  // so five x remain after the gap.
  paint(6, 3, "xxxxxxxx");
  screen.moveCursor(6, 1);
  vp.pressWhenIdle(keys({"abc", {kBackspace}, "\r"}));
  EXPECT_EQ(console.input.readLine("> "), "ab");
  EXPECT_EQ(screen.rowText(6), "> ab xxxxx");
}

TEST_F(LineInputTest, NineTypedOverAnOlderNumberShowsButReadsAsNine) {
  paint(18, 1, "Choice (1-7):  123");
  screen.moveCursor(18, 1);
  vp.typeWhenIdle("9\r");
  // The number is made from the keys typed, not from the row, which reads 923 by then.
  EXPECT_EQ(console.input.readInteger("Choice (1-7):  "), 9);
  EXPECT_EQ(screen.rowText(18), "Choice (1-7):  923");
}

TEST_F(LineInputTest, EchoesInTheCurrentColours) {
  screen.setForeground(14);
  vp.typeWhenIdle("ab\b\r");
  console.input.readLine("> ");
  EXPECT_EQ(screen.cell(6, 3), (platform::Cell{'a', 14}));
  // The cell blanked by Backspace takes the current colour as well, not the colour that stood
  // there before.
  EXPECT_EQ(screen.cell(6, 4), (platform::Cell{' ', 14}));
}

// No item rule: the prompt starts where the cursor is and wraps like text.
TEST_F(LineInputTest, PrintsThePromptAsItStandsWithoutMovingItToTheNextRow) {
  // Columns 70 to 80 hold the first 11 characters of the prompt; the other 14 go to row 7 with the
  // answer right behind them.
  screen.moveCursor(6, 70);
  vp.typeWhenIdle("5\r");
  EXPECT_EQ(console.input.readInteger("Hack the code (100-1000):"), 5);
  EXPECT_EQ(screen.rowText(6), std::string(69, ' ') + "Hack the co");
  EXPECT_EQ(screen.rowText(7), "de (100-1000):5");
}

TEST_F(LineInputTest, WrapsOntoTheNextRowAndRedrawsAcrossIt) {
  // The prompt takes columns 76 and 77 and abc columns 78 to 80, so de starts on row 7. Deleting
  // the a pulls each character back one cell across the row break and blanks the one left over.
  screen.moveCursor(6, 76);
  vp.pressWhenIdle(keys({"abcde"}));
  vp.pressWhenIdle(keys({{kHome, kDelete}}));
  vp.pressWhenIdle({kEnter});
  EXPECT_EQ(console.input.readLine("> "), "bcde");
  EXPECT_EQ(screen.rowText(6), std::string(75, ' ') + "> bcd");
  EXPECT_EQ(screen.rowText(7), "e");
}

TEST_F(LineInputTest, AnEntryEndingInColumn80WaitsThereAndGoesOnBelow) {
  screen.moveCursor(6, 76);
  // The c lands in column 80. Ending the batch here makes the editor wait with the row full before
  // d goes to row 7.
  vp.pressWhenIdle(keys({"abc"}));
  vp.pressWhenIdle(keys({"d\r"}));
  EXPECT_EQ(console.input.readLine("> "), "abcd");
  EXPECT_EQ(screen.rowText(7), "d");
  EXPECT_EQ(screen.row(), 8);
}

// An entry at the region's bottom scrolls it like printed text; the editor
// follows its characters up, and rows outside the region never move.
TEST_F(LineInputTest, ScrollsTheRegionAndKeepsEditingTheMovedEntry) {
  paint(5, 1, "above");
  paint(23, 1, "below");
  paint(21, 1, "older");
  // On the region's last row the d no longer fits, so the region scrolls by one: the prompt moves
  // to row 21 and the painted older to row 20. Home must then find the entry's new start, or the
  // deletions would redraw on the wrong row.
  screen.moveCursor(22, 76);
  vp.pressWhenIdle(keys({"abcdefgh"}));
  vp.pressWhenIdle(keys({{kHome, kDelete, kDelete}}));
  vp.pressWhenIdle({kEnter});
  EXPECT_EQ(console.input.readLine("> "), "cdefgh");
  EXPECT_EQ(screen.rowText(20), "older");
  EXPECT_EQ(screen.rowText(21), std::string(75, ' ') + "> cde");
  EXPECT_EQ(screen.rowText(22), "fgh");
  EXPECT_EQ(screen.rowText(5), "above");
  EXPECT_EQ(screen.rowText(23), "below");
  EXPECT_EQ(screen.row(), 22);  // Enter on row 21 (the cursor was at the start)
}

TEST_F(LineInputTest, EscapeErasesAWrappedEntryFromTheScreen) {
  screen.moveCursor(22, 76);
  vp.pressWhenIdle(keys({"abcdefgh"}));
  vp.pressWhenIdle(keys({{kEscape}, "z\r"}));
  // The entry had scrolled up to row 21 before Escape. Its tail on row 22 is blanked, and the
  // scroll itself is not undone.
  EXPECT_EQ(console.input.readLine("> "), "z");
  EXPECT_EQ(screen.rowText(21), std::string(75, ' ') + "> z");
  EXPECT_EQ(screen.rowText(22), "");
}

// Enter performs its line end from the row the cursor is on, even when the
// entry goes on below it.
TEST_F(LineInputTest, EnterEndsTheLineFromTheCursorsRow) {
  screen.moveCursor(6, 76);
  vp.pressWhenIdle(keys({"abcdefgh", {kHome}, "\r"}));
  console.input.readLine("> ");
  // The entry covers rows 6 and 7, but Home put the cursor on row 6, so the line end leads to row
  // 7, where the tail still stands.
  EXPECT_EQ(screen.row(), 7);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(LineInputTest, RefusesThe256thCharacterWithTheBell) {
  // An entry holds at most 255 characters, so one of these 256 keys is refused.
  vp.pressWhenIdle(keys({std::string(256, 'a').c_str()}));
  // Insert mode needs room and is refused, while the second Home ends that mode and lets c
  // overwrite the first a. Right at the end would append a blank, which is refused too.
  vp.pressWhenIdle(keys({{kHome, kInsert}, "b", {kHome}, "c", {kEnd, kRight}, "\r"}));
  std::string entry = console.input.readLine("");
  // The extra key, the insert and the blank of Right were refused, each with
  // the bell; the overwrite was not.
  EXPECT_EQ(entry, "c" + std::string(254, 'a'));
  EXPECT_EQ(vp.bellTimes.size(), 3u);
}

TEST_F(LineInputTest, TabStopsAtTheLimit) {
  vp.pressWhenIdle(keys({std::string(250, 'a').c_str(), {kTab}, "\r"}));
  // From 250 the next stop is 256, six blanks away. Five fit below the limit of 255, and the sixth
  // rings the bell.
  EXPECT_EQ(console.input.readLine(""), std::string(250, 'a') + std::string(5, ' '));
  EXPECT_EQ(vp.bellTimes.size(), 1u);
}

TEST_F(LineInputTest, BreakEmptiesTheQueueAndStopsRightAfterTheEntry) {
  vp.pressWhenIdle(keys({"ab", {kLeft, kBreak}, "cd\r"}));
  // The cd and Enter queued behind the break are thrown away, so no later prompt can take them for
  // an answer.
  EXPECT_THROW(console.input.readLine("> "), console::BreakStop);
  EXPECT_TRUE(console.keys.empty());
  EXPECT_EQ(screen.row(), 6);
  // Left had put the cursor on the b in column 4, but the stop moves it behind the whole entry, so
  // text printed next does not cut into it.
  EXPECT_EQ(screen.column(), 5);
  EXPECT_FALSE(screen.cursorView().visible);
}

TEST_F(LineInputTest, BreakAtAPromptEndsTheProgramWithBreakAfterTheEntry) {
  testing_support::VirtualPlatform quiet;
  platform::Platform redirected = quiet.platform(false);
  console::Console c(redirected, quiet.storage);
  c.screen.setPrintRegion(6, 22);
  quiet.typeWhenIdle("12\x03");
  // Here runToEnd catches the stop thrown by the prompt, prints the mark right after the entry and
  // returns 0 as the status.
  int status = c.shutdown.runToEnd([&] { c.input.readInteger("Choice (1-7):  "); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(c.screen.rowText(6), "Choice (1-7):  12*Break*");
}

struct RefusalCase {
  const char* entry;
  std::vector<std::string> rows;  // rows 10 onwards
};

TEST_F(LineInputTest, RefusesABadIntegerOnScreenAndAsksAgainBelow) {
  // The largest accepted integer is 32767, so 32768 overflows. Overflow and Type mismatch put a
  // message of their own above Redo from start, which moves the repeated prompt from row 13 to row
  // 14.
  const RefusalCase cases[] = {
      {"abc", {"Choice (1-7):  abc", "", "Redo from start", "Choice (1-7):  3", ""}},
      {"1,2", {"Choice (1-7):  1,2", "", "Redo from start", "Choice (1-7):  3", ""}},
      {"32768", {"Choice (1-7):  32768", "", "Overflow", "Redo from start", "Choice (1-7):  3"}},
      {"1.5%", {"Choice (1-7):  1.5%", "", "Type mismatch", "Redo from start", "Choice (1-7):  3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    screen.clearRegion();
    // Each case starts at row 10, far enough from row 22 that the refusal does not scroll.
    screen.moveCursor(10, 1);
    vp.typeWhenIdle(std::string(c.entry) + "\r");
    vp.typeWhenIdle("3\r");
    EXPECT_EQ(console.input.readInteger("Choice (1-7):  "), 3);
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      EXPECT_EQ(screen.rowText(10 + static_cast<int>(k)), c.rows[k]) << "row " << 10 + k;
    }
  }
}

TEST_F(LineInputTest, RefusalRowsFromRow18) {
  screen.moveCursor(18, 1);
  vp.typeWhenIdle("abc\r");
  vp.typeWhenIdle("7\r");
  EXPECT_EQ(console.input.readInteger("Choice (1-7):  "), 7);
  EXPECT_EQ(screen.rowText(18), "Choice (1-7):  abc");
  EXPECT_EQ(screen.rowText(19), "");
  EXPECT_EQ(screen.rowText(20), "Redo from start");
  EXPECT_EQ(screen.rowText(21), "Choice (1-7):  7");
  // The five rows from 18 to 22 just fit, with the cursor ending on the region's last row and
  // nothing scrolled.
  EXPECT_EQ(screen.row(), 22);
}

TEST_F(LineInputTest, RefusalsAtTheBottomScrollTheRegion) {
  paint(5, 1, "above");
  paint(23, 1, "below");
  // Three rows lower than in the test before, the same output would end on row 25, so the region
  // scrolls three times and the first prompt ends up on row 18.
  screen.moveCursor(21, 1);
  vp.typeWhenIdle("abc\r");
  vp.typeWhenIdle("2\r");
  EXPECT_EQ(console.input.readInteger("Choice (1-2):  "), 2);
  EXPECT_EQ(screen.rowText(18), "Choice (1-2):  abc");
  EXPECT_EQ(screen.rowText(19), "");
  EXPECT_EQ(screen.rowText(20), "Redo from start");
  EXPECT_EQ(screen.rowText(21), "Choice (1-2):  2");
  EXPECT_EQ(screen.rowText(22), "");
  EXPECT_EQ(screen.rowText(5), "above");
  EXPECT_EQ(screen.rowText(23), "below");
}

TEST_F(LineInputTest, RefusesATextWithACommaAndReturnsTheNextAnswer) {
  screen.moveCursor(10, 1);
  vp.typeWhenIdle("y, n\r");
  vp.typeWhenIdle("  yes  \r");
  // Blanks around the answer are dropped from the result but stay on the screen as typed.
  EXPECT_EQ(console.input.readText("Do you want to bail? (Y/N)"), "yes");
  EXPECT_EQ(screen.rowText(10), "Do you want to bail? (Y/N)y, n");
  EXPECT_EQ(screen.rowText(12), "Redo from start");
  EXPECT_EQ(screen.rowText(13), "Do you want to bail? (Y/N)  yes");
}

// Keys already held, queued or typed before the wait do not end it; the key
// that does stays queued and shows at the next prompt as if typed there.
TEST_F(LineInputTest, KeyWaitEndsOnlyOnANewKeyAndLeavesItQueued) {
  // Starting at 3 seconds makes the key due at 1 second an old one that has arrived but has not
  // been read, beside the 0 pushed straight into the queue.
  vp.advance(3 * kSecond);
  vp.typeAt(1 * kSecond, "1");
  vp.typeAt(5 * kSecond, "2");
  vp.typeAt(7 * kSecond, "\r");
  console.keys.push({platform::characterKey('0')});
  screen.setCursorShown(true, false);
  console.keyWait.waitForKey();
  EXPECT_EQ(vp.now(), 5 * kSecond);
  EXPECT_FALSE(vp.lastCursor.visible);
  // The queue holds 0, 1 and 2 in that order: the wait took in the old key as well as the one that
  // ended it.
  EXPECT_EQ(console.keys.keys().size(), 3u);
  console.keyWait.waitForKey();
  EXPECT_EQ(vp.now(), 7 * kSecond);
  screen.moveCursor(10, 1);
  // The Enter that ended the second wait is still queued, so it completes the prompt with no new
  // key: 012 reads as 12.
  EXPECT_EQ(console.input.readInteger("Choice (1-7):  "), 12);
  EXPECT_EQ(screen.rowText(10), "Choice (1-7):  012");
  EXPECT_TRUE(console.keys.empty());
}

TEST_F(LineInputTest, EnterLeftByAKeyWaitIsAnEmptyEntry) {
  vp.typeAt(1 * kSecond, "\r");
  console.keyWait.waitForKey();
  // An empty entry counts as the integer 0 and is not refused with Redo from start.
  EXPECT_EQ(console.input.readInteger("Choice (1-7):  "), 0);
}

// Shift alone (a window sees it): the wait ends and nothing shows at the
// next prompt; a modifier pressed before the wait does not end it.
TEST_F(LineInputTest, AModifierAloneEndsAKeyWaitAndQueuesNothing) {
  const Key shift = key(KeyKind::Modifier);
  vp.pressAt(0, {shift});
  vp.pressAt(2 * kSecond, {shift});
  vp.typeAt(3 * kSecond, "5\r");
  // Moves the clock past the first press, so only the one at 2 seconds is new when the wait
  // begins.
  vp.advance(1 * kSecond);
  console.keyWait.waitForKey();
  EXPECT_EQ(vp.now(), 2 * kSecond);
  EXPECT_TRUE(console.keys.empty());
  screen.moveCursor(10, 1);
  EXPECT_EQ(console.input.readInteger("Choice (1-7):  "), 5);
  EXPECT_EQ(screen.rowText(10), "Choice (1-7):  5");
}

TEST_F(LineInputTest, BreakAtAKeyWaitStaysQueuedForThePrompt) {
  vp.pressAt(1 * kSecond, {kBreak});
  // The wait itself returns normally on a break. Only the next prompt, which reads the queue,
  // throws.
  console.keyWait.waitForKey();
  ASSERT_EQ(console.keys.keys().size(), 1u);
  EXPECT_THROW(console.input.readInteger("Choice (1-7):  "), console::BreakStop);
}

}  // namespace
