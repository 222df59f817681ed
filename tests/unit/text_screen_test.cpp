/*
 * Pins down the rules of a text screen of 25 rows by 80 columns by running its operations and
 * reading back cells, cursor, region and attribute. Rows and columns count from 1; column 81 means
 * the row is full and the wrap is still pending. Setting a print region moves the cursor to its
 * top, so a cursor position has to be set afterwards. Scrolls and clears of the whole screen also
 * go into a history, which takeHistory hands over and empties. Refused arguments raise a
 * RunTimeError, whose number errorNumberOf turns into a value to compare.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/run_time_error.h"

namespace {

using console::RunTimeError;
using console::TextScreen;

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The characters of count cells from (row, column) on, reading on across rows.
std::string textAt(const TextScreen& screen, int row, int column, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // Cells are numbered from 0 across the rows: two cells on from row 6, column 79 is 5 * 80 + 78
    // + 2 = 480, which is row 7, column 1. The run must end by row 25.
    int cell = (row - 1) * 80 + column - 1 + static_cast<int>(i);
    text += static_cast<char>(screen.cell(cell / 80 + 1, cell % 80 + 1).ch);
  }
  return text;
}

// Writes "row N" at the start of every row, in the current colours.
void markRows(TextScreen& screen) {
  // moveCursor refuses rows outside the region other than 25, so the region has to be the whole
  // screen first. It stays that way, and callers set their own region afterwards. No line end is
  // printed, so marking row 25 does not scroll the rows above.
  screen.setPrintRegionWholeScreen();
  for (int row = 1; row <= 25; ++row) {
    screen.moveCursor(row, 1);
    screen.printText("row " + std::to_string(row), false);
  }
}

// Gives 0 when the call raises nothing. Exceptions of other types pass through and fail the test.
int errorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunTimeError& error) {
    return error.number();
  }
  return 0;
}

TEST(TextScreen, StartsWithRegionOneToTwentyFourInLightGrey) {
  TextScreen screen;
  EXPECT_EQ(screen.regionTop(), 1);
  EXPECT_EQ(screen.regionBottom(), 24);
  EXPECT_EQ(screen.attribute(), 7);
}

struct StartCase {
  platform::Position start;
  platform::Position cursor;
  std::vector<platform::Scroll> scrolls;
};

// A start on row 25 lies outside the start-up region of rows 1 to 24, so the region scrolls once
// and the cursor keeps its column on row 24. The scroll has to show up in the history as well.
TEST(TextScreen, StartsAtTheDisplaysCursorTakingRowTwentyFiveAsTwentyFour) {
  const StartCase cases[] = {
      {{1, 1}, {1, 1}, {}},
      {{7, 33}, {7, 33}, {}},
      {{24, 81}, {24, 81}, {}},       // pending wrap: the next character starts row 25
      {{25, 5}, {24, 5}, {{1, 24}}},  // the region scrolls up by one row first
  };
  for (const StartCase& c : cases) {
    TextScreen screen(c.start);
    EXPECT_EQ((platform::Position{screen.row(), screen.column()}), c.cursor)
        << c.start.row << "," << c.start.column;
    platform::ScreenHistory history = screen.takeHistory();
    EXPECT_FALSE(history.cleared);
    EXPECT_EQ(history.scrolls, c.scrolls) << c.start.row;
  }
}

TEST(TextScreen, TellsItsScrollsOnceEachDroppingThoseBeforeAClearOfTheWholeScreen) {
  TextScreen screen;
  screen.placeCursor(25, 1);
  // Console output scrolls all 25 rows although the print region is still 1 to 24, hence two
  // entries of {1, 25}.
  screen.writeConsole("\r\n\r\n");
  screen.setPrintRegion(6, 22);
  screen.placeCursor(22, 1);
  screen.lineEnd();
  screen.setPrintRegion(9, 9);
  screen.lineEnd();  // a single row: blanked, as its scroll would
  EXPECT_EQ(screen.takeHistory().scrolls,
            (std::vector<platform::Scroll>{{1, 25}, {1, 25}, {6, 22}, {9, 9}}));
  // Taking the history emptied it, so the same scrolls are not told twice.
  EXPECT_EQ(screen.takeHistory().scrolls, std::vector<platform::Scroll>{});

  screen.setPrintRegion(6, 22);
  screen.clearRegion();
  // This blanks rows 6 to 22 and row 25, which is not the whole screen. With the region 1 to 24
  // below, the same call covers all 25 rows and counts as a clear.
  screen.clearRegionAndBottomRow();
  EXPECT_FALSE(screen.takeHistory().cleared) << "rows 1 to 5 were never cleared";
  screen.setPrintRegion(1, 24);
  screen.placeCursor(24, 1);
  screen.lineEnd();  // dropped by the clear
  screen.clearRegionAndBottomRow();
  // The clear moved the cursor to the region's top, so it must go back to row 24 for the next line
  // end to scroll.
  screen.placeCursor(24, 1);
  screen.lineEnd();
  platform::ScreenHistory history = screen.takeHistory();
  EXPECT_TRUE(history.cleared);
  EXPECT_EQ(history.scrolls, (std::vector<platform::Scroll>{{1, 24}})) << "the one after the clear";
}

struct PrintCase {
  const char* name;
  int column;                          // the cursor starts at row 6 of the region 6 to 22
  std::string text;                    // printed with printText unless number is set
  std::optional<std::int16_t> number;  // printed with printInteger
  bool endLine;
  int firstRow, firstColumn;  // where the item's first character lands
  int endRow, endColumn;      // the cursor afterwards
};

// An item that does not fit in the rest of the row starts the next one. From column 55 there are
// 80 - 55 + 1 = 26 cells, just enough for the alphabet; from column 79 there are two, so it moves
// to row 7 and ends at column 27. The 100 characters from column 30 also break first, fill row 7
// and put 20 in row 8, leaving column 21. A line end after a full row uses up the pending wrap and
// does not add a second row.
TEST(TextScreen, ItemRuleBreaksOnlyWhatDoesNotFitInTheRestOfTheRow) {
  const std::string eighty(80, 'x');
  const PrintCase cases[] = {
      {"label at column 79 starts the next row",
       79,
       std::string(kAlphabet),
       {},
       false,
       7,
       1,
       7,
       27},
      {"label at column 55 fills the row and waits in 81",
       55,
       std::string(kAlphabet),
       {},
       false,
       6,
       55,
       6,
       81},
      {"80 characters then a line end go down one row", 1, eighty, {}, true, 6, 1, 7, 1},
      {"an item longer than a row continues below",
       1,
       std::string(100, 'y'),
       {},
       false,
       6,
       1,
       7,
       21},
      {"an item longer than a row breaks first when not in column 1",
       30,
       std::string(100, 'y'),
       {},
       false,
       7,
       1,
       8,
       21},
      {"the pending column breaks before any item", 81, "a", {}, false, 7, 1, 7, 2},
      {"an empty line is a line end alone", 40, "", {}, true, 7, 1, 7, 1},
      {"1234 at column 77 starts the next row", 77, "", 1234, false, 7, 1, 7, 7},
      {"1234 at column 75 fits in the last six columns", 75, "", 1234, false, 6, 75, 6, 81},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    screen.setPrintRegion(6, 22);
    screen.placeCursor(6, c.column);
    std::string item = c.text;
    if (c.number) {
      screen.printInteger(*c.number, c.endLine);
      // The expected text comes from formatInteger itself, so this test checks only the placing;
      // the format has its own test. 1234 takes six cells with its sign position and trailing
      // blank.
      item = TextScreen::formatInteger(*c.number);
    } else {
      screen.printText(c.text, c.endLine);
    }
    // An empty item writes no character, so there is only the cursor to check.
    if (!item.empty()) {
      EXPECT_EQ(textAt(screen, c.firstRow, c.firstColumn, item.size()), item);
    }
    EXPECT_EQ(screen.row(), c.endRow);
    EXPECT_EQ(screen.column(), c.endColumn);
  }
}

// Three labels take 3 * 26 = 78 columns. The two left are too few for the fourth, which goes to
// row 7 whole. rowText leaves out the blank cells at the end of a row, so row 6 compares equal to
// 78 letters.
TEST(TextScreen, ThreeLabelsFillSeventyEightColumnsAndAFourthStartsTheNextRow) {
  TextScreen screen;
  screen.setPrintRegion(6, 22);
  for (int i = 0; i < 4; ++i) screen.printText(kAlphabet, false);
  EXPECT_EQ(screen.rowText(6),
            std::string(kAlphabet) + std::string(kAlphabet) + std::string(kAlphabet));
  EXPECT_EQ(screen.rowText(7), kAlphabet);
  EXPECT_EQ(screen.column(), 27);
}

// The trailing blank is printed, also before a line end: it takes the
// current colour, which tells it from an untouched cell.
TEST(TextScreen, NumberFormatIsSignPositionDigitsAndATrailingBlank) {
  // -32768 has no positive counterpart in 16 bits, so a format that negates the value in that type
  // would fail on it.
  const std::pair<std::int16_t, std::string> cases[] = {
      {0, " 0 "},          {15, " 15 "},       {-100, "-100 "},
      {-32768, "-32768 "}, {32767, " 32767 "}, {-1, "-1 "},
  };
  for (const auto& [value, shown] : cases) {
    for (bool endLine : {false, true}) {
      SCOPED_TRACE(testing::Message() << value << (endLine ? " with a line end" : ""));
      TextScreen screen;
      screen.placeCursor(3, 1);
      screen.setForeground(12);
      screen.printInteger(value, endLine);
      int length = static_cast<int>(shown.size());
      EXPECT_EQ(textAt(screen, 3, 1, shown.size()), shown);
      // For 15 the text is " 15 ", four long: cell 4 is the printed blank in colour 12, cell 5 is
      // untouched and still 7, and the cursor ends in column 5.
      EXPECT_EQ(screen.cell(3, length).attr, 12);
      EXPECT_EQ(screen.cell(3, length + 1).attr, 7);
      EXPECT_EQ(screen.row(), endLine ? 4 : 3);
      EXPECT_EQ(screen.column(), endLine ? 1 : 1 + length);
    }
  }
}

// One blank belongs to the label and one is the number's sign position: 6 + 5 = 11 characters, so
// the cursor waits in column 12.
TEST(TextScreen, TriesAndTwoHundredFiftyShowTwoBlanksBetween) {
  TextScreen screen;
  screen.setPrintRegion(6, 22);
  screen.printText("Tries ", false);
  screen.printInteger(250, false);
  EXPECT_EQ(textAt(screen, 6, 1, 11), "Tries  250 ");
  EXPECT_EQ(screen.column(), 12);
}

struct LineEndCase {
  const char* name;
  int top, bottom;
  int row;
  int endRow;
  int scrollTop, scrollBottom;  // the band that moved up; 0 when nothing moved
};

// A line end scrolls on the region's bottom row and on row 25, and elsewhere just goes down a row.
// From row 25 the cursor lands on the region's bottom row, so with the region 6 to 22 it jumps
// back to 22. Rows between the region and row 25 do not scroll: 24 goes on to 25.
TEST(TextScreen, LineEndScrollsOnlyTheRegionAndOnlyFromItsBottomRowOrRow25) {
  const LineEndCase cases[] = {
      {"bottom of the play region", 6, 22, 22, 22, 6, 22},
      {"inside the region", 6, 22, 10, 11, 0, 0},
      {"above the region", 6, 22, 3, 4, 0, 0},
      {"below the region goes on to row 25", 6, 22, 24, 25, 0, 0},
      {"row 25 scrolls a region elsewhere", 6, 22, 25, 22, 6, 22},
      {"whole screen, row 24", 1, 25, 24, 25, 0, 0},
      {"whole screen, row 25", 1, 25, 25, 25, 1, 25},
      {"start-up region, row 24", 1, 24, 24, 24, 1, 24},
      {"start-up region, row 25", 1, 24, 25, 24, 1, 24},
      {"single-row region is blanked", 10, 10, 10, 10, 10, 10},
      {"single-row region from row 25", 10, 10, 25, 10, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    markRows(screen);
    screen.setPrintRegion(c.top, c.bottom);
    // The rows were marked in colour 7, so 12 shows which cells the scroll blanked.
    screen.setForeground(12);
    // placeCursor takes rows that moveCursor refuses, such as 3 and 24 here, and has to follow
    // setPrintRegion, which moves the cursor.
    screen.placeCursor(c.row, 40);
    screen.lineEnd();
    EXPECT_EQ(screen.row(), c.endRow);
    EXPECT_EQ(screen.column(), 1);
    for (int row = 1; row <= 25; ++row) {
      SCOPED_TRACE(row);
      // Tested before the moved rows, because in a single-row region top and bottom are the same
      // row, and it is blanked.
      if (c.scrollTop != 0 && row == c.scrollBottom) {
        EXPECT_EQ(screen.rowText(row), "");
        EXPECT_EQ(screen.cell(row, 1).attr, 12);
        EXPECT_EQ(screen.cell(row, 80).attr, 12);
      } else if (c.scrollTop != 0 && row >= c.scrollTop && row < c.scrollBottom) {
        // The text moved up together with its colour: after a scroll of 6 to 22, row 6 shows "row
        // 7", still in 7.
        EXPECT_EQ(screen.rowText(row), "row " + std::to_string(row + 1));
        EXPECT_EQ(screen.cell(row, 1).attr, 7);
      } else {
        EXPECT_EQ(screen.rowText(row), "row " + std::to_string(row));
      }
    }
  }
}

struct ClearCase {
  const char* name;
  int top, bottom;
  void (TextScreen::*clear)();
  std::set<int> blanked;
};

std::set<int> rowsFrom(int first, int last) {
  std::set<int> rows;
  for (int row = first; row <= last; ++row) rows.insert(row);
  return rows;
}

// What is cleared depends on the region as well as on the call. clearRegionAndBottomRow blanks all
// 25 rows when the region is 1 to 24, but leaves 1 to 5, 23 and 24 alone when it is 6 to 22.
TEST(TextScreen, ClearsBlankTheirRowsInTheCurrentColoursAndPutTheCursorAtTheRegionTop) {
  auto playRegionAndBottom = rowsFrom(6, 22);
  playRegionAndBottom.insert(25);
  const ClearCase cases[] = {
      {"clearScreen with the play region", 6, 22, &TextScreen::clearScreen, rowsFrom(1, 25)},
      {"clearRegionAndBottomRow at start-up", 1, 24, &TextScreen::clearRegionAndBottomRow,
       rowsFrom(1, 25)},
      {"clearRegionAndBottomRow with the play region", 6, 22, &TextScreen::clearRegionAndBottomRow,
       playRegionAndBottom},
      {"clearRegion with the play region", 6, 22, &TextScreen::clearRegion, rowsFrom(6, 22)},
      {"clearRegion with the whole screen", 1, 25, &TextScreen::clearRegion, rowsFrom(1, 25)},
      {"clearRegion at start-up", 1, 24, &TextScreen::clearRegion, rowsFrom(1, 24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    markRows(screen);
    screen.setPrintRegion(c.top, c.bottom);
    // Setting the region has already put the cursor at its top, so it is moved away first;
    // otherwise the check on the cursor would prove nothing.
    screen.placeCursor(c.bottom, 30);
    screen.setForeground(9);
    (screen.*c.clear)();
    for (int row = 1; row <= 25; ++row) {
      SCOPED_TRACE(row);
      if (c.blanked.contains(row)) {
        EXPECT_EQ(screen.rowText(row), "");
        EXPECT_EQ(screen.cell(row, 1).attr, 9);
        EXPECT_EQ(screen.cell(row, 80).attr, 9);
      } else {
        EXPECT_EQ(screen.rowText(row), "row " + std::to_string(row));
        EXPECT_EQ(screen.cell(row, 1).attr, 7);
      }
    }
    // Even clearScreen, which blanks every row, sends the cursor to the top of the region and not
    // to row 1, and leaves the region as it was.
    EXPECT_EQ(screen.row(), c.top);
    EXPECT_EQ(screen.column(), 1);
    EXPECT_EQ(screen.regionTop(), c.top);
    EXPECT_EQ(screen.regionBottom(), c.bottom);
    // Only a clear of all 25 rows ends the time the display's old contents show.
    EXPECT_EQ(screen.takeHistory().cleared, c.blanked.size() == 25);
  }
}

// Row 25 is open whatever the region is, while row 24 is refused unless the region holds it.
// Columns run from 1 to 80: 81 is a state printing can leave behind, not a place to move to.
TEST(TextScreen, MoveCursorAcceptsTheRegionRowsAndRow25Only) {
  struct Case {
    int top, bottom, row, column;
    bool accepted;
  };
  const Case cases[] = {
      {6, 22, 6, 1, true},  {6, 22, 22, 80, true}, {6, 22, 25, 1, true},  {6, 22, 24, 1, false},
      {6, 22, 5, 1, false}, {6, 22, 23, 1, false}, {6, 22, 6, 0, false},  {6, 22, 6, 81, false},
      {1, 25, 24, 1, true}, {1, 25, 3, 60, true},  {10, 10, 25, 5, true}, {1, 25, 26, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "region " << c.top << "-" << c.bottom << ", cursor " << c.row
                                    << "," << c.column);
    TextScreen screen;
    screen.setPrintRegion(c.top, c.bottom);
    int error = errorNumberOf([&] { screen.moveCursor(c.row, c.column); });
    EXPECT_EQ(error, c.accepted ? 0 : 5);
    // A refused move changes nothing, so the cursor is still where setPrintRegion put it: the
    // region's top row, column 1.
    EXPECT_EQ(screen.row(), c.accepted ? c.row : c.top);
    EXPECT_EQ(screen.column(), c.accepted ? c.column : 1);
  }
}

TEST(TextScreen, SetPrintRegionNeedsOneToTwentyFiveTopNotBelowBottom) {
  struct Case {
    int top, bottom;
    bool accepted;
  };
  const Case cases[] = {
      {6, 22, true}, {1, 25, true}, {25, 25, true}, {10, 10, true},
      {0, 5, false}, {6, 5, false}, {1, 26, false}, {-3, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << "-" << c.bottom);
    TextScreen screen;
    // Row 12 is neither the start position nor the top of a region below, so it shows whether the
    // call moved the cursor. An accepted region moves it to the top; a refused one leaves it there
    // and keeps the region 1 to 24.
    screen.placeCursor(12, 30);
    int error = errorNumberOf([&] { screen.setPrintRegion(c.top, c.bottom); });
    EXPECT_EQ(error, c.accepted ? 0 : 5);
    EXPECT_EQ(screen.regionTop(), c.accepted ? c.top : 1);
    EXPECT_EQ(screen.regionBottom(), c.accepted ? c.bottom : 24);
    EXPECT_EQ(screen.row(), c.accepted ? c.top : 12);
  }
  TextScreen screen;
  screen.setPrintRegion(6, 22);
  screen.setPrintRegionWholeScreen();
  EXPECT_EQ(screen.regionTop(), 1);
  EXPECT_EQ(screen.regionBottom(), 25);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

// Colours 0 to 15 are the attribute itself. From 16 on, 16 is taken off and 128 added: 25 gives 9
// + 128 = 137. Outside 0 to 31 the call is refused.
TEST(TextScreen, ForegroundSetsTheAttributeWithBlinkFrom16) {
  struct Case {
    int colour;
    int attribute;  // -1: refused with error 5, attribute stays 7
  };
  const Case cases[] = {
      {0, 0}, {7, 7}, {9, 9}, {15, 15}, {16, 128}, {25, 137}, {31, 143}, {-1, -1}, {32, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    TextScreen screen;
    int error = errorNumberOf([&] { screen.setForeground(c.colour); });
    EXPECT_EQ(error, c.attribute < 0 ? 5 : 0);
    EXPECT_EQ(screen.attribute(), c.attribute < 0 ? 7 : c.attribute);
  }
}

// A change of colour does not touch cells already on the screen: "blue" on row 6 keeps 9 after the
// switch to 7. A clear gives the blanks the colour current at that time, in the region's rows
// only, so row 5 still has 7.
TEST(TextScreen, PrintedAndBlankedCellsTakeTheAttributeOfTheirMoment) {
  TextScreen screen;
  screen.setPrintRegion(6, 22);
  screen.setForeground(9);
  screen.printText("blue", true);
  screen.setForeground(7);
  screen.printText("grey", false);
  EXPECT_EQ(screen.cell(6, 1).attr, 9);
  EXPECT_EQ(screen.cell(6, 4).attr, 9);
  EXPECT_EQ(screen.cell(7, 1).attr, 7);

  screen.setForeground(9);
  screen.clearRegion();
  EXPECT_EQ(screen.cell(6, 1), (platform::Cell{' ', 9}));
  EXPECT_EQ(screen.cell(22, 80), (platform::Cell{' ', 9}));
  EXPECT_EQ(screen.cell(5, 1), (platform::Cell{' ', 7}));
  screen.setForeground(7);
  screen.clearRegion();
  EXPECT_EQ(screen.cell(6, 1), (platform::Cell{' ', 7}));
}

// Only the first byte is repeated, so 80 of "ab" is 80 times "a". An empty text is refused even
// for a count of 0, where no byte would be needed, while 0 of a text that is not empty gives an
// empty string.
TEST(TextScreen, RepeatCharCopiesTheFirstByteOrRaisesError5) {
  struct Case {
    int count;
    std::string text;
    std::optional<std::string> result;  // none: error 5
  };
  const Case cases[] = {
      {0, " ", ""},
      {3, "", std::nullopt},
      {-1, " ", std::nullopt},
      {0, "", std::nullopt},
      {80, "ab", std::string(80, 'a')},
      {5, "\xDC", std::string(5, '\xDC')},
      {1, "\xDF\xDC", "\xDF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " of \"" << c.text << "\"");
    std::string result;
    int error = errorNumberOf([&] { result = TextScreen::repeatChar(c.count, c.text); });
    if (c.result) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(result, *c.result);
    } else {
      EXPECT_EQ(error, 5);
    }
  }
}

}  // namespace
