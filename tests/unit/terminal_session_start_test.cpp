// The start: where the game starts on the terminal, and the questions it
// asks the terminal then, which never hold it long.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>

#include "tests/support/pty_child.h"

namespace {

using namespace testing_support;

// A shell's output on the terminal: a line on each row from the first.
void showShellLines(VtermScreen& screen, int lines) {
  for (int i = 1; i <= lines; ++i) screen.feed("line " + std::to_string(i) + "\r\n");
}

std::string startOf(const platform::Platform& p) {
  return "start " + std::to_string(p.startCursor.row) + "," + std::to_string(p.startCursor.column) +
         "\n";
}

// The game process of the start-up tests: opens the session, says where the
// game starts, and reports its keys until q.
int reportStartUntilQ(int report) {
  return inSession([report](platform::Platform& p, auto&) {
    writeString(report, startOf(p));
    waitForKey(p, report, platform::characterKey('q'));
    return 0;
  });
}

// The game process of the tests of slow answers: opens the session; says
// where the game starts, how long the opening took ("took" and
// milliseconds) and what more says of the platform; shows READY on a screen
// with the history given, and reports its keys until q.
int reportStartAndTimeUntilQ(
    int report, const platform::ScreenHistory& history,
    const std::function<std::string(const platform::Platform&)>& more = {}) {
  auto started = std::chrono::steady_clock::now();
  return inSession([&](platform::Platform& p, auto&) {
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    writeString(report,
                startOf(p) + "took " + std::to_string(took.count()) + "\n" + (more ? more(p) : ""));
    p.display.present(frameWithText("READY"), CursorView{}, history);
    waitForKey(p, report, platform::characterKey('q'));
    return 0;
  });
}

struct StartCase {
  const char* name;
  int rows;
  int shellLines;
  std::string_view typed;  // after the lines, with no line end
  std::string start;
  std::vector<std::string> rowsAfter;  // rows from 1 on, as the game starts
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartsAtTheCursor : public testing::TestWithParam<StartCase> {};

// The game starts where the terminal's cursor is. On row 25 or below, the
// terminal first scrolls up, as it does itself, until that line is row 24.
TEST_P(StartsAtTheCursor, OfTheTerminal) {
  const StartCase& c = GetParam();
  PtyChild pty(c.rows, 80);
  showShellLines(pty.screen, c.shellLines);
  pty.screen.feed(c.typed);
  pty.start(reportStartUntilQ);
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find('\n') != std::string::npos; }));
  EXPECT_EQ(pty.results, c.start);
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
  for (std::size_t i = 0; i < c.rowsAfter.size(); ++i)
    EXPECT_EQ(pty.screen.rowText(static_cast<int>(i) + 1), c.rowsAfter[i]) << "row " << i + 1;
}

std::vector<std::string> shellRowsThen(int first, int last, std::vector<std::string> more) {
  std::vector<std::string> rows;
  for (int line = first; line <= last; ++line) rows.push_back("line " + std::to_string(line));
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, StartsAtTheCursor,
    testing::Values(StartCase{"BelowTheShellsLines", 25, 3, "", "start 4,1\n",
                              shellRowsThen(1, 3, {"", ""})},
                    StartCase{"AfterTextOnTheLastRow", 25, 24, "abc", "start 24,4\n",
                              shellRowsThen(2, 24, {"abc", ""})},
                    StartCase{"BelowTheGridOfATallerTerminal", 40, 39, "", "start 24,1\n",
                              shellRowsThen(17, 39, {"", ""})}),
    [](const auto& param) { return param.param.name; });

// Keys typed while the game waits for the terminal's answer are kept for it;
// the answer itself is no key.
TEST(TerminalSession, KeysTypedBeforeTheAnswerAreKept) {
  PtyChild pty(25, 80);
  showShellLines(pty.screen, 3);
  pty.holdAnswers = true;
  pty.start(reportStartUntilQ);
  ASSERT_TRUE(pty.waitUntil([&] { return !pty.heldAnswers.empty(); }));
  pty.type("ab");
  pty.releaseAnswers();
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find("c98") != std::string::npos; }));
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
  EXPECT_EQ(pty.results, "start 4,1\nc97 c98 \nc113 \n");
}

// A terminal that does not answer holds the start only briefly; the game
// then takes the whole terminal at its first frame, and answers that come
// late are no keys either. The random seed's time was read before the wait.
TEST(TerminalSession, ATerminalThatDoesNotAnswerHoldsTheStartBriefly) {
  PtyChild pty(25, 80);
  showShellLines(pty.screen, 3);
  pty.holdAnswers = true;
  pty.start([](int report) {
    // The seed's time was read before the wait for the answer, not after it.
    return reportStartAndTimeUntilQ(report, {}, [](const platform::Platform& p) {
      auto hundredths = [](const platform::TimeOfDay& t) {
        return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
      };
      constexpr int kDay = 24 * 3600 * 100;
      int seedLag =
          (hundredths(p.clock.timeOfDay()) - hundredths(p.startTime.value()) + kDay) % kDay;
      return seedLag >= 9 ? "seed first\n" : "seed late\n";
    });
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_EQ(pty.screen.rowText(2), "");
  pty.releaseAnswers();
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
  int took = -1;
  ASSERT_EQ(std::sscanf(pty.results.c_str(), "start 1,1\ntook %d\n", &took), 1) << pty.results;
  EXPECT_NE(pty.results.find("\nseed first\n"), std::string::npos) << pty.results;
  EXPECT_EQ(pty.results.substr(pty.results.find("c")), "c113 \n");
  EXPECT_LT(took, 1000);
}

// What the terminal answers of the start-up questions: where the cursor is
// (twice: before and after the probe glyph), whether it speaks the kitty
// keyboard protocol, and its device attributes.
enum class Answers { Everything, OnlyDeviceAttributes, Nothing };

struct AnswersCase {
  const char* name;
  Answers answers;
  std::string start;  // where the game starts: below the shell's three lines, if it can tell
  bool kitty;
  // The game's TERM; none: the runner's. urxvt's entry has no Cs, so the
  // cursor's colour is asked for too.
  const char* term = nullptr;
};
void PrintTo(const AnswersCase& c, std::ostream* os) { *os << c.name; }

class StartUpQuestions : public testing::TestWithParam<AnswersCase> {};

// However much the terminal answers, the game starts at once: the last
// answer ends the wait, and none holds it for longer than a tenth of a second.
TEST_P(StartUpQuestions, NeverHoldTheStartLong) {
  const AnswersCase& c = GetParam();
  PtyChild pty(25, 80);
  showShellLines(pty.screen, 3);
  pty.screen.speaksKitty = c.answers == Answers::Everything;
  pty.dropCursorAnswers = c.answers == Answers::OnlyDeviceAttributes;
  pty.holdAnswers = c.answers == Answers::Nothing;
  pty.start([&c](int report) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (c.term) setenv("TERM", c.term, 1);
    return reportStartAndTimeUntilQ(report, kCleared);
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_EQ(pty.screen.kittyFlags().size(), c.kitty ? 1u : 0u);
  // A Shift press alone (with its release) is a key that types nothing.
  pty.type(c.kitty ? "\x1b[57441u\x1b[57441;1:3u" : "x");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find(" \n") != std::string::npos; }))
      << pty.results;
  pty.type(c.kitty ? "\x1b[113u" : "q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
  EXPECT_TRUE(pty.screen.kittyFlags().empty());

  int took = -1;
  char start[16] = {};
  ASSERT_EQ(std::sscanf(pty.results.c_str(), "start %15s\ntook %d\n", start, &took), 2)
      << pty.results;
  EXPECT_EQ("start " + std::string(start) + "\n", c.start);
  EXPECT_LE(took, c.answers == Answers::Nothing ? 200 : 100);
  std::string keys = pty.results.substr(pty.results.find('\n', pty.results.find("took")) + 1);
  EXPECT_EQ(keys, c.kitty ? "k18 \nc113 \n" : "c120 \nc113 \n");  // Modifier, or x; then q
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, StartUpQuestions,
    testing::Values(
        AnswersCase{"TerminalAnswersEverything", Answers::Everything, "start 4,1\n", true},
        AnswersCase{"TerminalAnswersOnlyTheDeviceAttributes", Answers::OnlyDeviceAttributes,
                    "start 1,1\n", false},
        AnswersCase{"TerminalNeverAnswers", Answers::Nothing, "start 1,1\n", false},
        AnswersCase{"UrxvtAnswersOnlyTheDeviceAttributes", Answers::OnlyDeviceAttributes,
                    "start 1,1\n", false, "rxvt-unicode-256color"},
        AnswersCase{"UrxvtNeverAnswers", Answers::Nothing, "start 1,1\n", false,
                    "rxvt-unicode-256color"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
