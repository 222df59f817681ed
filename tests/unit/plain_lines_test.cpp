// Plain lines for a screen reader: what a whole journey writes on the test
// backend, and the entry line's echo and rewrite.
#include "platform/common/plain_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "console/console.h"
#include "console/files.h"
#include "tests/support/game_harness.h"
#include "tests/support/virtual_platform.h"

namespace platform::common {
void PrintTo(const PlainLine& line, std::ostream* os) {
  *os << static_cast<int>(line.kind) << ":\"" << line.text << '"';
}
}  // namespace platform::common

namespace {

using platform::common::PlainLine;
using platform::common::PlainLineScreen;
using testing_support::VirtualPlatform;
using Kind = PlainLine::Kind;

// The transcript as a terminal would show it, with its controls spelt out:
// <CR> and <EL> for a rewritten entry, <BEL> for the bell.
class Transcript {
 public:
  void add(const std::vector<PlainLine>& lines) {
    for (const PlainLine& line : lines) {
      switch (line.kind) {
        case Kind::Line:
          text_ += line.text + "\n";
          break;
        case Kind::Entry:
        case Kind::EntryAppend:
          text_ += line.text;
          break;
        case Kind::EntryRewrite:
          text_ += "<CR>" + line.text + "<EL>";
          break;
        case Kind::EntryEnd:
          text_ += "\n";
          break;
      }
    }
  }
  void bell() { text_ += "<BEL>"; }
  // One string a line; an open entry line last.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text_.substr(start, end - start));
    if (start < text_.size()) out.push_back(text_.substr(start));
    return out;
  }

 private:
  std::string text_;
};

// The test backend with plain lines made as a front end makes them: at each
// wait for a key and each sleep with no key wait, from every present and
// every key handed over.
class PlainFrontEnd : public platform::Display, public platform::Keyboard {
 public:
  explicit PlainFrontEnd(VirtualPlatform& device) : device_(device) {}
  platform::Platform platform() { return {*this, *this, device_, device_, true}; }

  void present(const platform::Cells& cells, const platform::CursorView& cursor,
               const platform::ScreenHistory& history) override {
    device_.present(cells, cursor, history);
    plain_.present(cells, cursor, history);
  }
  void bell(platform::Nanos start) override {
    device_.bell(start);
    add(plain_.atBell());
    transcript.bell();
  }
  void reportLine(std::string_view line) override { device_.reportLine(line); }
  std::vector<platform::Key> waitForKeys(std::optional<platform::Nanos> deadline) override {
    if (!deadline) {
      add(plain_.atKeyWait());
    } else if (*deadline > device_.now()) {
      add(plain_.atPause());
    }
    std::vector<platform::Key> keys = device_.waitForKeys(deadline);
    plain_.keysArrived(keys);
    return keys;
  }
  void end() { add(plain_.atEnd()); }

  Transcript transcript;
  // Each whole line with the clock when it was written.
  struct Said {
    platform::Nanos at;
    std::string text;
  };
  std::vector<Said> said;

 private:
  void add(const std::vector<PlainLine>& lines) {
    transcript.add(lines);
    for (const PlainLine& line : lines) {
      if (line.kind == Kind::Line) said.push_back({device_.now(), line.text});
    }
  }

  VirtualPlatform& device_;
  PlainLineScreen plain_;
};

// The whole game on the plain front end, in a fresh folder with the
// pictures it shows.
struct PlainGame {
  PlainGame() {
    for (const char* name : {"intro.b", "die.b", "kudos.b"})
      std::filesystem::copy_file(std::filesystem::path(VORNAKESTER_PICTURES) / name, name);
  }
  // A shift key alone: it ends a key wait and leaves nothing typed at the
  // next prompt.
  void pressShift() { device.pressWhenIdle({{platform::KeyKind::Modifier, 0}}); }

  testing_support::TempWorkDir folder;
  VirtualPlatform device;
  PlainFrontEnd front{device};
  platform::Platform seam = front.platform();
  console::Console console{seam, device.storage};
};

// The options of the Dail Up Menu, as each of its screens lists them.
const std::vector<std::string> kDialUpOptions = {
    "  1) Dial up Eleeto Grammar School",
    "  2) Dial up Warlock's Underground BBS",
    "  3) Dial up Bank",
    "  4) Dial up FBI Headquarters",
    "  5) Dial up Joe's Computer Store",
    "  6) Save game",
    "  7) Exit game",
};

// Lines and runs of lines joined in order.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const std::vector<std::string>& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Intro, new game, the school dialled and hacked with a few guesses, a
// refused guess, hang up, save, exit: every line once, in reading order, the
// tombstone of the end screen as one line.
TEST(PlainLines, AJourneyGivesEachNewLineOnceInReadingOrder) {
  PlainGame game;
  // One key at a time, as a player types; a shift key alone for a key wait.
  game.pressShift();
  for (const char* keys : {"1\r", "1\r", "1\r", "50\r", "75\r", "abc\r", "62\r", "56\r", "", "1\r",
                           "2\r", "6\r", "", "7\r", ""}) {
    if (!*keys) game.pressShift();
    for (const char* k = keys; *k; ++k) game.device.typeWhenIdle(std::string(1, *k));
  }
  EXPECT_EQ(app::runGame(game.console), 0);
  game.front.end();

  const std::vector<std::string> expected = joined({
      {
          "Vornakester!",
          "(c) Vornakester Crew, 1997 v0.1",
          platform::common::pictureLine("intro.b"),
          "VORNAKESTER!",
          "Location: Welcome Screen                            Computer:",
          "Money:  0                 Scrambler:                Modem:",
          "Select an option:",
          "  1) Start a new game",
          "  2) Restore a previously saved game",
          "  3) Read Instructions",
          "  4) EXIT Vornakester game",
          "Choose a number and press <ENTER>",
          "Choice (1-4):  1",
          "Location: Dail Up Menu                              Computer: 486 Laptop",
          "Money:  250               Scrambler: None           Modem: 9.6 Baud",
      },
      kDialUpOptions,
      {
          "Choice (1-7):  1",
          "<BEL>Location: Elleeto Grammar School                    Computer: 486 Laptop",
          "Money:  249               Scrambler: None           Modem: 9.6 Baud",
          "Connected to Eleeto Grammar School",
          "  1) Hack student records",
          "  2) Hang up",
          "Choice (1-2):  1",
          "Location: Eleeto Grammar School - Student Records   Computer: 486 Laptop",
          "You must hack the student code.",
          "You have 7 tries.",
          "Hack the code (1-100):50",
          "Tries  1",
          "HIGHER.",
          "Hack the code (1-100):75",
          "Tries  2",
          "LOWER.",
          "Hack the code (1-100):abc",
          "Redo from start",
          "Hack the code (1-100):62",
          "Tries  3",
          "LOWER.",
          "Hack the code (1-100):56",
          "Well done, you hacked it in  4 tries!",
          "You continue to hack and change one of your friend's marks.",
          "Your friend is so pleased that he pays you 15 dollars!",
          "Disconnected from Eleeto Grammar School",
          "<BEL>Money:  264               Scrambler: None           Modem: 9.6 Baud",
          "Press any key to return to Dail Up menu",
          "Location: Dail Up Menu                              Computer: 486 Laptop",
          "Select an option:",
      },
      kDialUpOptions,
      {
          "Choose a number and press <ENTER>",
          "Choice (1-7):  1",
          "<BEL>Location: Elleeto Grammar School                    Computer: 486 Laptop",
          "Money:  263               Scrambler: None           Modem: 9.6 Baud",
          "Connected to Eleeto Grammar School",
          "  1) Hack student records",
          "  2) Hang up",
          "Choice (1-2):  2",
          "<BEL>Location: Dail Up Menu                              Computer: 486 Laptop",
          "Select an option:",
      },
      kDialUpOptions,
      {
          "Choice (1-7):  6",
          "Your game has been saved!",
          "<BEL>Press any key to return to Dail Up menu",
          "Select an option:",
      },
      kDialUpOptions,
      {
          "Choose a number and press <ENTER>",
          "Choice (1-7):  7",
          "Location: End Screen                                Computer: 486 Laptop",
          platform::common::drawingLine("R.I.P An Unworthy Opponent"),
          "Press any key to end",
          platform::common::pictureLine("die.b"),
      },
  });
  EXPECT_EQ(game.front.transcript.lines(), expected);
}

// The intro's texts are written as they first appear, while the title and
// the credit line still slide: the title at once, the credit line as it
// comes in after the title's 20 frames, neither again as they move.
TEST(PlainLines, TheIntroSaysEachTextOnceAsItFirstAppears) {
  PlainGame game;
  game.pressShift();
  game.device.typeWhenIdle("4\r");
  game.pressShift();
  EXPECT_EQ(app::runGame(game.console), 0);
  const std::vector<PlainFrontEnd::Said>& said = game.front.said;
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(said[0].text, "Vornakester!");
  EXPECT_EQ(said[0].at, 0);
  EXPECT_EQ(said[1].text, "(c) Vornakester Crew, 1997 v0.1");
  // Each frame lasts until the clock, in hundredths, has moved on 0.06 s.
  EXPECT_GE(said[1].at, 20 * 6 * testing_support::kSecond / 100);
  EXPECT_LE(said[1].at, 20 * 7 * testing_support::kSecond / 100);
  EXPECT_EQ(said[2].text, platform::common::pictureLine("intro.b"));
  EXPECT_GT(said[2].at, said[1].at);
}

// A screen of blanks with texts at rows, from column 1.
platform::Cells screenWith(std::vector<std::pair<int, std::string>> rows) {
  platform::Cells cells{};
  for (const auto& [row, text] : rows) {
    for (std::size_t k = 0; k < text.size(); ++k)
      cells[static_cast<std::size_t>((row - 1) * platform::kColumns) + k].ch =
          static_cast<std::uint8_t>(text[k]);
  }
  return cells;
}

// The editor waiting on row 18 with the prompt "P: " and an entry of length.
platform::CursorView editing(int length, int cursorColumn) {
  return {18, cursorColumn, true, false, {18, 4, length}};
}

TEST(PlainLines, TheEntryLineEchoesWhatIsTypedAtItsEndAndIsWrittenAgainForOtherEdits) {
  using platform::common::PlainFrame;
  using platform::common::PlainMemory;
  struct Case {
    const char* name;
    std::string shown;  // the entry after the prompt at the last wait
    std::string now;
    int cursorColumn;
    bool entered;  // an Enter arrived in between
    std::vector<PlainLine> lines;
  };
  const Case cases[] = {
      {"typed at the end", "4", "42", 6, false, {{Kind::EntryAppend, "2"}}},
      {"a blank typed at the end", "4", "4 ", 6, false, {{Kind::EntryAppend, " "}}},
      {"the cursor moved, nothing changed", "42", "42", 4, false, {}},
      {"backspace at the end", "42", "4", 5, false, {{Kind::EntryRewrite, "P: 4", 1}}},
      {"inserted before the end", "42", "412", 6, false, {{Kind::EntryRewrite, "P: 412"}}},
      {"asked again in place", "9", "9", 4, true, {{Kind::EntryEnd, ""}, {Kind::Entry, "P: "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainMemory last;
    last.cells = screenWith({{18, "P: " + c.shown}});
    last.entry = PlainMemory::OpenEntry{18, 1, "P: " + c.shown};
    PlainFrame now;
    now.cells = screenWith({{18, "P: " + c.now}});
    int length = c.entered ? 0 : static_cast<int>(c.now.size());
    now.cursor = editing(length, c.cursorColumn);
    now.entryEnded = c.entered;
    EXPECT_EQ(platform::common::plainLines(last, now).lines, c.lines);
  }
}

// Keys typed together with their Enter: the next screen has cleared the
// entry's row by the wait, and the characters typed are what it gained.
TEST(PlainLines, WhatWasTypedWithTheEnterIsEchoedWhenTheRowIsGone) {
  PlainLineScreen plain;
  plain.present(screenWith({{18, "P: "}}), editing(0, 4), {});
  EXPECT_EQ(plain.atKeyWait(), (std::vector<PlainLine>{{Kind::Entry, "P: "}}));
  plain.keysArrived(testing_support::keysOf("42\r"));
  plain.present(screenWith({{6, "Next"}}), {}, {});
  EXPECT_EQ(plain.atKeyWait(),
            (std::vector<PlainLine>{
                {Kind::EntryAppend, "42"}, {Kind::EntryEnd, ""}, {Kind::Line, "Next"}}));
}

// The region scrolled by two rows: only the two new rows are read, the rows
// that moved up are not read again; rules and blank rows are never read.
TEST(PlainLines, RowsThatOnlyMovedUpAreNotReadAgainNorRulesAndBlankRows) {
  using platform::common::PlainFrame;
  using platform::common::PlainMemory;
  std::string rule(80, '\xDF');
  PlainMemory last;
  last.cells = screenWith({{5, rule}, {20, "one"}, {21, "two"}, {22, "three"}});
  PlainFrame now;
  now.cells = screenWith({{5, rule},
                          {18, "one"},
                          {19, "two"},
                          {20, "three"},
                          {21, "four"},
                          {22, "five"},
                          {23, std::string(80, '\xDC')}});
  now.scrolls = {{6, 22}, {6, 22}};
  EXPECT_EQ(platform::common::plainLines(last, now).lines,
            (std::vector<PlainLine>{{Kind::Line, "four"}, {Kind::Line, "five"}}));
}

// What changed rows say: a row whose words only moved says nothing, a row
// that grew at its end its new words, any other change the row; the rows of
// a drawing next to one another one line with the words in them, and a lone
// rule nothing.
TEST(PlainLines, ChangedRowsSayTheirNewWordsAndADrawingIsOneLine) {
  using platform::common::drawingLine;
  using platform::common::PlainFrame;
  using platform::common::PlainMemory;
  using Rows = std::vector<std::pair<int, std::string>>;
  const std::string block = "\xDB";
  struct Case {
    const char* name;
    Rows before;
    Rows now;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"moved along its row", {{10, "Title!"}}, {{10, "    Title!"}}, {}},
      {"words spaced anew", {{10, "Title!       (c) Crew"}}, {{10, "Title! (c) Crew"}}, {}},
      {"grew at its end",
       {{10, "   Title!"}},
       {{10, "   Title!      (c) Crew, 1997"}},
       {"(c) Crew, 1997"}},
      {"grew within its last word", {{10, "Dialing"}}, {{10, "Dialing..."}}, {"Dialing..."}},
      {"a word changed", {{10, "Tries  1"}}, {{10, "Tries  2"}}, {"Tries  2"}},
      {"a block drawing with words",
       {},
       {{8, "  " + block + block + block},
        {9, " " + block + " R.I.P " + block},
        {10, " " + block + "  An   " + block},
        {11, "__" + block + "_____" + block + "__"}},
       {drawingLine("R.I.P An")}},
      {"a box of box lines",
       {},
       {{6, "\xC9\xCD\xCD\xCD\xCD\xBB"}, {7, "\xBA Go \xBA"}, {8, "\xC8\xCD\xCD\xCD\xCD\xBC"}},
       {drawingLine("Go")}},
      {"two rows of rules", {}, {{6, "+----+"}, {7, "|    |"}}, {drawingLine("")}},
      {"a lone rule of blocks or dashes", {}, {{5, std::string(80, '\xDF')}, {7, "-----"}}, {}},
      {"a drawing, a text, a drawing",
       {},
       {{6, block + " A " + block}, {7, "Money: -5"}, {8, block + block}, {9, block + " B"}},
       {drawingLine("A"), "Money: -5", drawingLine("B")}},
      {"a drawing ends at a blank row",
       {},
       {{6, block + " A " + block}, {8, block + " B " + block}},
       {drawingLine("A"), drawingLine("B")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainMemory last;
    last.cells = screenWith(c.before);
    PlainFrame now;
    now.cells = screenWith(c.now);
    std::vector<PlainLine> expected;
    for (const std::string& line : c.lines) expected.push_back({Kind::Line, line});
    EXPECT_EQ(platform::common::plainLines(last, now).lines, expected);
  }
}

}  // namespace
