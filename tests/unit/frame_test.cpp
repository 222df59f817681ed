/*
 * Checks the fixed parts of the game screen by reading back cells and colours. The title frame
 * paints labels and rules; the status panel then blanks and refills only the value fields on rows
 * 3 and 4 and the prompt on row 24, and leaves the cursor at the top of a print region spanning
 * rows 6 to 22. Entering a screen builds on this: it stores a new location and prompt, repaints
 * the panel and clears that region.
 */
#include "game/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "console/files.h"
#include "tests/support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

std::string repeated(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }

// Every cell of row from first to last holds attribute attr.
void expectAttribute(const GameHarness& h, int row, int first, int last, std::uint8_t attr) {
  for (int c = first; c <= last; ++c) {
    // ASSERT returns from this helper only, so a bad row gives one message instead of up to 80 and
    // the calling test goes on.
    ASSERT_EQ(h.cell(row, c).attr, attr) << "row " << row << " column " << c;
  }
}

TEST(TitleFrame, DrawsTitleLabelsAndRulesInLightBlueOverAnyOldScreen) {
  testing_support::TempWorkDir dir;
  testing_support::writeScreenImage("old.b", 'X', 0x4E);
  // The harness must not draw the frame itself, or the call under test would have nothing left to
  // prove. The old screen is filled with X, so a cell that the frame fails to repaint stays
  // visible.
  GameHarness h(HarnessOptions{.titleFrame = false});
  h.console.files.loadScreenImage(h.console.screen, "old.b");

  game::drawTitleFrame(h.console.screen);

  EXPECT_EQ(h.row(1), "VORNAKESTER!");
  // The padding fixes the columns that the panel's fields rely on: 9 + 43 = 52 cells come first,
  // so Computer starts at column 53, and its 9 + 19 cells end at column 80.
  EXPECT_EQ(h.text(3, 1, 80), "Location:" + repeated(43, ' ') + "Computer:" + repeated(19, ' '));
  EXPECT_EQ(h.text(4, 1, 80), "Money:" + repeated(20, ' ') + "Scrambler:" + repeated(16, ' ') +
                                  "Modem:" + repeated(22, ' '));
  EXPECT_EQ(h.text(5, 1, 80), repeated(80, '\xDF'));
  EXPECT_EQ(h.text(23, 1, 80), repeated(80, '\xDC'));
  for (int row : {2, 6, 14, 22, 24, 25}) EXPECT_EQ(h.row(row), "") << "row " << row;

  // The frame's own cells are light blue; cells it only blanked keep the
  // start-up colour, and so does everything printed afterwards.
  for (int row : {1, 3, 4, 5, 23}) expectAttribute(h, row, 1, row == 1 ? 12 : 78, 9);
  // The loop above stops at column 78, so the last two cells of both rules are checked apart.
  expectAttribute(h, 5, 79, 80, 9);
  expectAttribute(h, 23, 79, 80, 9);
  expectAttribute(h, 25, 1, 80, 7);
  expectAttribute(h, 2, 1, 80, 7);
  EXPECT_EQ(h.console.screen.attribute(), 7);
}

// Pairs a state with the text expected in each field, without trailing padding. The state is
// filled by position (location, computer, money, scrambler, modem, status prompt and a last
// number), so reordering its members means reordering the cases below.
struct PanelCase {
  const char* name;
  game::GameState state;
  // Exact cells of the value fields.
  std::string location;   // row 3, columns 11 to 52
  std::string computer;   // row 3, columns 63 to 80
  std::string money;      // row 4, columns 8 to 26
  std::string scrambler;  // row 4, columns 38 to 52
  std::string modem;      // row 4, columns 60 to 80
  std::string prompt;     // row 24
};

// GoogleTest finds this function by argument lookup and prints the case name on failure instead of
// the raw bytes of the struct.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

// Pads to the field width so that a comparison also catches leftovers behind a short value:
// field("Bank", 42) is Bank and 38 blanks. A longer value would be cut, so expected texts must fit
// their fields.
std::string field(std::string value, int width) {
  value.resize(static_cast<std::size_t>(width), ' ');
  return value;
}

class StatusPanelTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(StatusPanelTest, ShowsEveryValueInItsFieldInLightGrey) {
  const PanelCase& p = GetParam();
  GameHarness h;
  h.game.state = p.state;

  game::repaintStatusPanel(h.game);

  EXPECT_EQ(h.text(3, 11, 42), field(p.location, 42));
  EXPECT_EQ(h.text(3, 63, 18), field(p.computer, 18));
  EXPECT_EQ(h.text(4, 8, 19), field(p.money, 19));
  EXPECT_EQ(h.text(4, 38, 15), field(p.scrambler, 15));
  EXPECT_EQ(h.text(4, 60, 21), field(p.modem, 21));
  EXPECT_EQ(h.text(24, 1, 80), field(p.prompt, 80));
  EXPECT_EQ(h.row(25), "");
  // The labels stay from the title frame.
  EXPECT_EQ(h.text(3, 1, 10), "Location: ");
  EXPECT_EQ(h.text(4, 27, 11), "Scrambler: ");
  // Labels keep attribute 9 and values use 7, so a repaint that recoloured a label or printed a
  // value in the label colour would fail here.
  expectAttribute(h, 3, 1, 9, 9);
  expectAttribute(h, 3, 53, 61, 9);
  expectAttribute(h, 4, 53, 58, 9);
  expectAttribute(h, 3, 11, 52, 7);
  expectAttribute(h, 4, 8, 26, 7);
  expectAttribute(h, 4, 60, 80, 7);
  expectAttribute(h, 24, 1, 80, 7);

  // The panel prints outside the print region, so it must leave region and cursor ready for the
  // next text: between the rules on rows 5 and 23, at the top left cell.
  EXPECT_EQ(h.console.screen.regionTop(), 6);
  EXPECT_EQ(h.console.screen.regionBottom(), 22);
  EXPECT_EQ(h.console.screen.row(), 6);
  EXPECT_EQ(h.console.screen.column(), 1);
}

// Money has a leading blank unless it is negative, so 250 shows as " 250" and -60 as "-60"; -32768
// and 32767 are the ends of the 16-bit range. The lambda makes each case name part of a test name,
// so the names must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, StatusPanelTest,
    ::testing::Values(
        PanelCase{"StartUp",
                  {"Welcome Screen", "", 0, "", "", "Choose a number and press <ENTER>", 1},
                  "Welcome Screen",
                  "",
                  " 0",
                  "",
                  "",
                  "Choose a number and press <ENTER>"},
        PanelCase{"NewGame",
                  {"Dail Up Menu", "486 Laptop", 250, "None", "9.6 Baud", "Choose", 1},
                  "Dail Up Menu",
                  "486 Laptop",
                  " 250",
                  "None",
                  "9.6 Baud",
                  "Choose"},
        PanelCase{"NegativeMoneyAndLongestLocation",
                  {"Eleeto Grammar School - Student Records", "P166 Desktop", -60, "Super", "Cable",
                   "Press any key to end", -1},
                  "Eleeto Grammar School - Student Records",
                  "P166 Desktop",
                  "-60",
                  "Super",
                  "Cable",
                  "Press any key to end"},
        PanelCase{"Lowest", {"", "", -32768, "", "", "", 1}, "", "", "-32768", "", "", ""},
        PanelCase{"Highest", {"", "", 32767, "", "", "", 1}, "", "", " 32767", "", "", ""},
        // Values that fill their fields to column 80 and a full-width prompt:
        // the line ends after them reach row 25 but write nothing there.
        PanelCase{"FullFields",
                  {std::string(42, 'L'), std::string(18, 'C'), 1, std::string(15, 'S'),
                   std::string(21, 'M'), std::string(80, 'P'), 1},
                  std::string(42, 'L'),
                  std::string(18, 'C'),
                  " 1",
                  std::string(15, 'S'),
                  std::string(21, 'M'),
                  std::string(80, 'P')}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(StatusPanel, BlanksEachFieldSoShorterValuesLeaveNoTrace) {
  GameHarness h;
  // Fills the fields to their last column first, so a field that the second repaint did not blank
  // would show old letters, as in BankLLLL.
  h.game.state = {std::string(42, 'L'), std::string(18, 'C'), -32768, std::string(15, 'S'),
                  std::string(21, 'M'), std::string(80, 'P'), 1};
  game::repaintStatusPanel(h.game);
  h.game.state = {"Bank", "", 5, "", "ISDN", "", 1};

  game::repaintStatusPanel(h.game);

  EXPECT_EQ(h.text(3, 11, 42), field("Bank", 42));
  EXPECT_EQ(h.text(3, 63, 18), field("", 18));
  EXPECT_EQ(h.text(4, 8, 19), field(" 5", 19));
  EXPECT_EQ(h.text(4, 38, 15), field("", 15));
  EXPECT_EQ(h.text(4, 60, 21), field("ISDN", 21));
  EXPECT_EQ(h.row(24), "");
}

// All fields are blanked before any is printed: a restored computer text too
// long for its field breaks onto row 4 from column 1, and the money printed
// after it overwrites only its own five cells.
TEST(StatusPanel, ComputerTooLongForItsFieldContinuesOnTheNextRow) {
  GameHarness h;
  h.game.state = {"Dail Up Menu", "ABCDEFGHIJKLMNOPQRST", 250, "None", "ISDN", "", 1};

  game::repaintStatusPanel(h.game);

  // Twenty letters do not fit the 18 columns from 63, so the whole text moves down to row 4,
  // columns 1 to 20, over the Money label. Then " 250 " lands on columns 8 to 12 and replaces H to
  // L.
  EXPECT_EQ(h.text(3, 63, 18), field("", 18));
  EXPECT_EQ(h.text(4, 1, 26), "ABCDEFG 250 MNOPQRST      ");
}

TEST(EnterScreen, SetsTheTextsRepaintsAndClearsThePrintRegion) {
  GameHarness h;
  // This repaint sets the print region, so the lines below scroll inside it; 20 lines overfill its
  // 17 rows.
  game::repaintStatusPanel(h.game);
  for (int i = 0; i < 20; ++i) game::printLine(h.game, "old text that scrolls");

  game::enterScreen(h.game, "Instructions", "Press any key");

  EXPECT_EQ(h.game.state.location, "Instructions");
  EXPECT_EQ(h.game.state.statusPrompt, "Press any key");
  EXPECT_EQ(h.text(3, 11, 12), "Instructions");
  EXPECT_EQ(h.row(24), "Press any key");
  for (int row = 6; row <= 22; ++row) EXPECT_EQ(h.row(row), "") << "row " << row;
  // Row 23 lies just below the region, so the clear must stop at row 22 and leave this rule whole.
  EXPECT_EQ(h.text(23, 1, 80), repeated(80, '\xDC'));
  EXPECT_EQ(h.console.screen.row(), 6);
  EXPECT_EQ(h.console.screen.column(), 1);
}

}  // namespace
