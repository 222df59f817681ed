// A player's journeys through the real game in a terminal: the welcome screen,
// the instructions, the end, hacking the school, winning at the FBI, and a
// game saved and restored across two runs.
#include <string>

#include "tests/e2e/game_fixture.h"

namespace {

using namespace testing_support;
using Journey = GameTest;

// The two blanks at the end belong to the prompt: 13 characters and 2 blanks fill columns 1 to 15,
// so an entry starts in column 16, where the tests look for the cursor.
constexpr const char* kWelcomePrompt = "Choice (1-4):  ";
constexpr const char* kMenuPrompt = "Choice (1-7):  ";
constexpr const char* kSitePrompt = "Choice (1-2):  ";

// The whole dialling tune, three strings at tempo 120 then 100: 1653 ticks.
constexpr auto kDiallingTune = std::chrono::milliseconds(2837);

// The glyph is a string, not a char, because a block such as ▀ takes several bytes in UTF-8.
std::string repeated(std::string_view glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

// Expects the fixed frame: title, labels and rules in light blue.
void expectFrame(const PtyTerminal& term) {
  struct Label {
    int row, column;
    const char* text;
  } labels[] = {{1, 1, "VORNAKESTER!"}, {3, 1, "Location:"},   {3, 53, "Computer:"},
                {4, 1, "Money:"},       {4, 27, "Scrambler:"}, {4, 53, "Modem:"}};
  for (const auto& label : labels) {
    // The label's byte count serves as its width in columns, which holds because the labels are
    // plain ASCII.
    EXPECT_EQ(term.text(label.row, label.column, static_cast<int>(std::string(label.text).size())),
              label.text);
    EXPECT_EQ(term.cell(label.row, label.column).foreground, kLightBlue) << label.text;
    EXPECT_EQ(term.cell(label.row, label.column).background, kBlack) << label.text;
  }
  EXPECT_EQ(term.text(5, 1, 80), repeated("▀", 80));
  EXPECT_EQ(term.text(23, 1, 80), repeated("▄", 80));
  // The text of both rules is compared over all 80 columns above; their colour is sampled at the
  // two ends and the middle.
  for (int column : {1, 40, 80}) {
    EXPECT_EQ(term.cell(5, column).foreground, kLightBlue);
    EXPECT_EQ(term.cell(23, column).foreground, kLightBlue);
  }
  EXPECT_EQ(term.rowText(2), "");
  EXPECT_EQ(term.rowText(25), "");
}

// A screen can reach the terminal in more than one piece, and what stands
// below the row a test waited for may not be there yet: the rows and the
// panel are waited for, then compared, which says what differs.
void expectRows(PtyTerminal& term, int firstRow, std::vector<std::string> lines) {
  auto shown = [&] {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (term.rowText(firstRow + static_cast<int>(i)) != lines[i]) return false;
    }
    return true;
  };
  term.waitFor("rows " + std::to_string(firstRow) + " on", shown);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int row = firstRow + static_cast<int>(i);
    EXPECT_EQ(term.rowText(row), lines[i]) << "row " << row;
  }
}

void expectPanel(PtyTerminal& term, const Panel& panel) {
  term.waitFor("the panel", [&] { return panelOf(term) == panel; });
  EXPECT_EQ(panelOf(term), panel);
}

// The game's exit: status 0 and the terminal's modes as they were.
void expectCleanExit(PtyTerminal& term) {
  auto status = term.waitForExit();
  // Without an exit status there is nothing to dereference below. The assertion leaves only this
  // helper; the calling test carries on after it.
  ASSERT_TRUE(status.has_value()) << term.dump();
  EXPECT_TRUE(status->exited() && status->code() == 0) << status->describe() << "\n" << term.dump();
  EXPECT_TRUE(modesRestored(term));
  EXPECT_FALSE(term.usedAlternateScreen());
}

// After the program's end the last picture stays and the shell's prompt
// starts on a fresh line below it, which on 25 rows moves it up by one.
void expectPictureLeftOnScreen(const PtyTerminal& term, const Picture& picture,
                               int scrolledBefore) {
  // scrolledBefore has to be read before the key that ends the program is sent, or the row that
  // the shell's prompt pushes off could already be counted in it.
  EXPECT_EQ(term.rowsScrolledOff() - scrolledBefore, 1);
  EXPECT_TRUE(showsPicture(term, picture, 2, 1));
  EXPECT_EQ(term.cursor().row, 25);
  EXPECT_EQ(term.cursor().column, 1);
  EXPECT_TRUE(term.cursor().visible);
}

// Waits for the site a dial leads to, and checks that its screen came only
// after the whole dialling tune and then one bell rung over the menu.
void expectDialled(PtyTerminal& term, int bellsBefore,
                   std::chrono::steady_clock::time_point dialled, const std::string& connected) {
  // Callers take the time just before they send the Enter that dials, and pass the number of bells
  // rung up to then.
  ASSERT_TRUE(term.waitForText(6, 1, connected));
  // The count must be right before the log's last entry can be taken for the bell of this dial.
  ASSERT_EQ(term.bells(), bellsBefore + 1) << term.dump();
  const auto& bell = term.bellLog().back();
  // Only a lower bound: a slow machine lengthens the span and still passes, while a tune cut short
  // or skipped fails.
  EXPECT_GE(bell.at - dialled, kDiallingTune);
  // The logged rows count from 0, so rows[2] is screen row 3. The 22 characters are the label, a
  // blank and the 12 letters and blanks of the menu's name: the site's panel was not yet drawn
  // when the bell rang.
  EXPECT_EQ(bell.rows[2].substr(0, 22), "Location: Dail Up Menu");
}

TEST_F(Journey, WelcomeScreenShowsTheFrameThePanelAndThePrompt) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  expectFrame(*term);
  expectPanel(*term, Panel{"Welcome Screen", "", "0", "", "", "Choose a number and press <ENTER>"});
  EXPECT_EQ(term->cell(4, 9).glyph, U'0');
  for (auto [row, column] : {std::pair{3, 11}, {4, 9}, {24, 1}, {14, 1}, {9, 3}}) {
    EXPECT_EQ(term->cell(row, column).foreground, kLightGrey) << row << "," << column;
    EXPECT_EQ(term->cell(row, column).background, kBlack) << row << "," << column;
  }
  expectRows(
      *term, 6,
      {"", "Select an option:", "", "  1) Start a new game", "  2) Restore a previously saved game",
       "  3) Read Instructions", "  4) EXIT Vornakester game", ""});
  EXPECT_EQ(term->text(14, 1, 80), std::string(kWelcomePrompt) + std::string(65, ' '));
  EXPECT_EQ(term->rowText(15), "");
  EXPECT_EQ(term->bells(), 0);
}

TEST_F(Journey, WrongChoicesAreAskedAgainInPlaceWithTheOldEntryShowing) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  // Each entry overtypes the start of what the row still shows from before.
  struct Case {
    // The cases depend on their order, as each builds on the row left by the one before: 5 over
    // 123 leaves 523, -1 over that leaves -13, and 0 over that leaves 013.
    const char* typed;
    const char* rowAfter;
  } cases[] = {{"123", "123"}, {"5", "523"}, {"-1", "-13"}, {"0", "013"}};
  for (const auto& c : cases) {
    term->send(std::string(c.typed) + "\r");
    std::string row = std::string(kWelcomePrompt) + c.rowAfter;
    // The row's text alone would not do, since it reads the same as soon as the keys are echoed.
    // The cursor back in column 16 shows that Enter was handled and the question asked again.
    ASSERT_TRUE(term->waitFor("asked again after " + std::string(c.typed), [&] {
      return term->rowText(14) == row && term->cursor().row == 14 && term->cursor().column == 16 &&
             term->cursor().visible;
    }));
    // The Enter of a refused entry must neither move the prompt down a row nor scroll the options
    // above it.
    EXPECT_EQ(term->rowText(15), "") << c.typed;
    EXPECT_EQ(term->rowText(12), "  4) EXIT Vornakester game");
  }
  // The empty entry reads as 0 and is asked again too: the 3 typed after it
  // is the next entry, and it is taken.
  term->send("\r3\r");
  ASSERT_TRUE(term->waitForText(3, 11, "Instructions"));
}

TEST_F(Journey, KeysTypedDuringTheIntroAndAtTheInstructionsArriveAtThePrompt) {
  auto term = startGame();
  // A key typed while the title slides in neither cuts the intro short nor
  // ends the wait on its picture: it waits in the queue for the first prompt.
  ASSERT_TRUE(term->waitForScreenText("Vornakester!"));
  term->send("3");
  ASSERT_TRUE(term->waitFor("the intro's last frame", [&] {
    return term->text(10, 19, 14) == " Vornakester! " && term->text(10, 60, 5) == "v0.1 ";
  }));
  Picture intro = picture("intro.b");
  ASSERT_TRUE(
      term->waitFor("the intro's picture", [&] { return bool(showsPicture(*term, intro)); }));
  // Asleep until a key comes with the picture still shown: the 3 did not end its wait.
  ASSERT_TRUE(waitForKeyWait(*term));
  ASSERT_TRUE(showsPicture(*term, intro)) << "the 3 typed before the picture ended its wait";
  // Left ends the wait and is queued behind the 3: at the prompt it moves the
  // cursor back onto the 3.
  term->send(kLeft);
  ASSERT_TRUE(term->waitFor("the 3 typed at the prompt and the cursor on it", [&] {
    return term->rowText(14) == std::string(kWelcomePrompt) + "3" && term->cursor().row == 14 &&
           term->cursor().column == 16 && term->cursor().visible;
  }));
  term->send("\r");
  ASSERT_TRUE(term->waitForText(7, 1, "Overview:"));
  expectPanel(*term, Panel{"Instructions", "", "0", "", "",
                           "Press any to key to return to the Welcome Screen"});
  expectRows(
      *term, 6,
      {"", "Overview:", "", "     A friend at school asks you to hack into the school's computer",
       "to change their marks.  If you are successful in completing your first",
       "mission you must show your friends that you are still a good hacker.", "",
       "     You must continue performing dangerous hacking missions to",
       "prove your abilities to your friends and prove that you are the", "Supreme Elite Hacker.",
       ""});
  EXPECT_FALSE(term->cursor().visible);

  term->send("4");
  ASSERT_TRUE(waitForPrompt(*term, 14, std::string(kWelcomePrompt) + "4"));
  EXPECT_EQ(term->rowText(7), "Select an option:");
  EXPECT_EQ(term->rowText(3).substr(0, 24), "Location: Welcome Screen");
  EXPECT_EQ(term->bells(), 0);
}

TEST_F(Journey, TheEndShowsTheTombstoneThenThePictureAndLeavesTheTerminalAsFound) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  term->send("4\r");
  ASSERT_TRUE(term->waitForText(13, 1, "      █   R.I.P     █"));
  expectPanel(*term, Panel{"End Screen", "", "0", "", "", "Press any key to end"});
  expectRows(*term, 8,
             {"         █████████", "        █         █", "       █           █",
              "      █             █", "      █             █", "      █   R.I.P     █",
              "      █             █", "      █    An       █", "      █  Unworthy   █",
              "      █  Opponent   █", "      █             █", "      █             █",
              "______█             █______________________________"});
  EXPECT_EQ(term->cell(8, 10).glyph, U'\u2588');
  EXPECT_EQ(term->cell(8, 10).foreground, kLightGrey);

  int scrolled = term->rowsScrolledOff();
  term->send(" ");
  expectCleanExit(*term);
  expectPictureLeftOnScreen(*term, picture("die.b"), scrolled);
  EXPECT_EQ(term->bells(), 0);
}

// Guesses by halving the range on each hint; the bail question that comes
// with one try left is declined. Returns the tries it took, 0 on failure.
int hackSchoolByHalving(PtyTerminal& term) {
  // Both ends are inclusive. Of 101 candidates a miss leaves at most 50, then 25, 12, 6, 3 and 1,
  // so the seventh guess has a single number left and the search cannot run out of tries while the
  // hints are true.
  int low = 1;
  int high = 101;
  for (int tries = 1; tries <= 7; ++tries) {
    if (tries == 7) {
      // The question is 26 characters long, which puts the cursor in column 27. Its row is taken
      // from the cursor because it depends on how much text came before.
      EXPECT_TRUE(term.waitFor("the bail question at the cursor", [&] {
        TerminalCursor at = term.cursor();
        return at.visible && at.column == 27 &&
               term.rowText(at.row - 1) == "You have only one try left." &&
               term.text(at.row, 1, 26) == "Do you want to bail? (Y/N)";
      }));
      term.send("N\r");
    }
    // On the last try this matches only once the bail question has been answered, as that leaves
    // the cursor in column 27 and not 23.
    if (!term.waitFor("the guess prompt at the cursor", [&] {
          return term.cursor().visible && term.cursor().column == 23 &&
                 term.text(term.cursor().row, 1, 22) == "Hack the code (1-100):";
        })) {
      ADD_FAILURE() << term.dump();
      return 0;
    }
    int guess = (low + high) / 2;
    term.send(std::to_string(guess) + "\r");
    std::string triesLine = "Tries  " + std::to_string(tries);
    std::string hint;
    // The hint is looked for under the line with this try's own number, so one left on the screen
    // by an earlier guess is not mistaken for the answer. It counts only when the whole word has
    // arrived; a half-drawn row keeps the wait going.
    bool answered = term.waitFor("the answer to guess " + std::to_string(guess), [&] {
      if (term.screenContains("Well done, you hacked it in ")) return true;
      for (int row = 6; row < 22; ++row) {
        if (term.rowText(row) == triesLine) {
          hint = term.rowText(row + 1);
          return hint == "LOWER." || hint == "HIGHER.";
        }
      }
      return false;
    });
    if (!answered) {
      ADD_FAILURE() << term.dump();
      return 0;
    }
    if (term.screenContains("Well done, you hacked it in ")) return tries;
    // The first guess is 51. LOWER leaves 1 to 50 and the next guess is 25; HIGHER leaves 52 to
    // 101 and the next is 76.
    if (hint == "LOWER.") {
      high = guess - 1;
    } else {
      low = guess + 1;
    }
  }
  ADD_FAILURE() << "seven tries did not find the code\n" << term.dump();
  return 0;
}

TEST_F(Journey, ANewGameDialsTheSchoolAndHacksItByHalving) {
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  term->send("1\r");
  ASSERT_TRUE(waitForPrompt(*term, 18, kMenuPrompt));
  expectPanel(*term, Panel{"Dail Up Menu", "486 Laptop", "250", "None", "9.6 Baud",
                           "Choose a number and press <ENTER>"});
  expectRows(*term, 7,
             {"Select an option:", "", "  1) Dial up Eleeto Grammar School",
              "  2) Dial up Warlock's Underground BBS", "  3) Dial up Bank",
              "  4) Dial up FBI Headquarters", "  5) Dial up Joe's Computer Store", "",
              "  6) Save game", "  7) Exit game"});

  auto dialled = std::chrono::steady_clock::now();
  term->send("1\r");
  expectDialled(*term, 0, dialled, "Connected to Eleeto Grammar School");
  ASSERT_TRUE(waitForPrompt(*term, 12, kSitePrompt));
  expectPanel(*term, Panel{"Elleeto Grammar School", "486 Laptop", "249", "None", "9.6 Baud",
                           "Choose a number and press <ENTER>"});
  expectRows(
      *term, 6,
      {"Connected to Eleeto Grammar School", "", "  1) Hack student records", "", "  2) Hang up"});

  term->send("1\r");
  ASSERT_TRUE(term->waitForText(6, 1, "You must hack the student code."));
  expectRows(*term, 8, {"You have 7 tries."});
  EXPECT_EQ(panelOf(*term).location, "Eleeto Grammar School - Student Records");
  int tries = hackSchoolByHalving(*term);
  ASSERT_GT(tries, 0);

  ASSERT_TRUE(term->waitForText(24, 1, "Press any key to return to Dail Up menu"));
  expectRows(*term, 6,
             {"Well done, you hacked it in  " + std::to_string(tries) + " tries!", "",
              "You continue to hack and change one of your friend's marks.",
              "Your friend is so pleased that he pays you 15 dollars!", "",
              "Disconnected from Eleeto Grammar School"});
  EXPECT_EQ(panelOf(*term).money, "264");
  EXPECT_EQ(panelOf(*term).location, "Eleeto Grammar School - Student Records");
  // The leave sequence beeps before it repaints the panel with the reward.
  ASSERT_EQ(term->bells(), 2);
  EXPECT_EQ(term->bellLog()[1].rows[3].substr(0, 11), "Money:  249");
  EXPECT_EQ(term->bellLog()[1].rows[23], "Choose a number and press <ENTER>");

  // A 7 pressed to leave is already typed at the menu's prompt.
  term->send("7");
  ASSERT_TRUE(waitForPrompt(*term, 18, std::string(kMenuPrompt) + "7"));
  EXPECT_EQ(panelOf(*term).money, "264");
  term->send("\r");
  ASSERT_TRUE(term->waitForText(24, 1, "Press any key to end"));
  term->send(" ");
  expectCleanExit(*term);
}

TEST_F(Journey, ARestoredGameWithTheBestEquipmentWinsAtTheFbi) {
  writeFile("VORNAKES.SAV", "\"P166 Desktop\",5000,\"Super\",\"Cable\",-1\r\n");
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  term->send("2\r");
  ASSERT_TRUE(term->waitForText(6, 1, "Your game has been restored to its last saved position!"));
  // The panel still shows the values from before the restore.
  expectPanel(*term, Panel{"Restore Saved Game", "", "0", "", "",
                           "Press any to key to return to the Welcome Screen"});

  term->send("4");
  ASSERT_TRUE(waitForPrompt(*term, 18, std::string(kMenuPrompt) + "4"));
  expectPanel(*term, Panel{"Dail Up Menu", "P166 Desktop", "5000", "Super", "Cable",
                           "Choose a number and press <ENTER>"});
  auto dialled = std::chrono::steady_clock::now();
  term->send("\r");
  expectDialled(*term, 0, dialled, "Connected to FBI Headquarters");
  ASSERT_TRUE(waitForPrompt(*term, 12, kSitePrompt));
  expectPanel(*term, Panel{"FBI Headquarters", "P166 Desktop", "4900", "Super", "Cable",
                           "Choose a number and press enter"});
  expectRows(*term, 6,
             {"Connected to FBI Headquarters", "", "  1) Hack around for the X-Files.", "",
              "  2) Hang up"});

  term->send("1\r");
  ASSERT_TRUE(waitForPrompt(*term, 11, "Password: "));
  expectRows(*term, 6,
             {"You hack around and find a file which looks like the elusive X-Files.", "",
              "You see the name `Agent Fox Mulder' on the file but find it is password",
              "protected.  You must now depend upon your X-Files experience to guess it.", ""});
  // The answer is compared in lower case.
  term->send("PineCod7\r");
  ASSERT_TRUE(term->waitForText(24, 1, "Press any key to continue"));
  EXPECT_EQ(term->rowText(6),
            "You got it!  Wow!  You being a die-hard X-Files fan has finally paid off.");
  EXPECT_EQ(panelOf(*term).location, "FBI Headquarters");
  EXPECT_EQ(term->bells(), 2);

  int scrolled = term->rowsScrolledOff();
  term->send(" ");
  expectCleanExit(*term);
  expectPictureLeftOnScreen(*term, picture("kudos.b"), scrolled);
}

TEST_F(Journey, AGameSavedAndQuitIsRestoredInTheNextRun) {
  {
    auto term = startGame();
    ASSERT_TRUE(reachWelcome(*term));
    EXPECT_EQ(readFile("VORNAKES.SAV"), "");
    term->send("1\r");
    ASSERT_TRUE(waitForPrompt(*term, 18, kMenuPrompt));
    term->send("1\r");
    ASSERT_TRUE(waitForPrompt(*term, 12, kSitePrompt));
    term->send("2\r");  // hang up: the call is paid all the same
    ASSERT_TRUE(waitForPrompt(*term, 18, kMenuPrompt));
    EXPECT_EQ(panelOf(*term).money, "249");

    term->send("6\r");
    ASSERT_TRUE(term->waitForText(24, 1, "Press any key to return to Dail Up menu"));
    EXPECT_EQ(term->rowText(6), "");
    EXPECT_EQ(term->rowText(7), "Your game has been saved!");
    EXPECT_EQ(readFile("VORNAKES.SAV"), "\"486 Laptop\",249,\"None\",\"9.6 Baud\",1\r\n");
    term->send("7");
    ASSERT_TRUE(waitForPrompt(*term, 18, std::string(kMenuPrompt) + "7"));
    term->send("\r");
    ASSERT_TRUE(term->waitForText(24, 1, "Press any key to end"));
    term->send(" ");
    expectCleanExit(*term);
  }
  auto term = startGame();
  ASSERT_TRUE(reachWelcome(*term));
  term->send("2\r");
  ASSERT_TRUE(term->waitForText(6, 1, "Your game has been restored to its last saved position!"));
  term->send(kLeft);
  ASSERT_TRUE(waitForPrompt(*term, 18, kMenuPrompt));
  expectPanel(*term, Panel{"Dail Up Menu", "486 Laptop", "249", "None", "9.6 Baud",
                           "Choose a number and press <ENTER>"});
  EXPECT_EQ(readFile("VORNAKES.SAV"), "\"486 Laptop\",249,\"None\",\"9.6 Baud\",1\r\n");
}

}  // namespace
