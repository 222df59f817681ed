/*
 * Starts the game in a pseudo-terminal for end-to-end tests and turns what the terminal shows into
 * values a test can check. The fixture's constructor fills its folder with pictures, gameOptions
 * points the game at that folder, and passIntro and reachWelcome then carry a started game to its
 * first prompt. Rows and columns count from 1. A file that can't be read or has the wrong size
 * throws, while the checks on a terminal return an AssertionResult, so the test chooses whether to
 * stop.
 */
#include "tests/e2e/game_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/common/cp437.h"

namespace testing_support {

namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Text of nothing but blanks comes out empty: the first erase removes everything, and the second
// then starts at npos + 1, which is 0.
std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

int ansiOfPc(int pc) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Bit 3, the bright bit, is kept and the table swaps the red and blue bits of the lower three:
  // PC 9 is 8 + 1, which gives 8 + 4 = 12.
  return (pc & 8) + kAnsi[pc & 7];
}

Picture::Picture(const std::filesystem::path& file) : data_(slurp(file)) {
  // The accessors index without a bounds check and rely on this size: row 25, column 80 has its
  // character at 7 + 2 * 1999 = 4005 and its attribute at 4006, the last byte.
  if (data_.size() != 4007) throw std::runtime_error(file.string() + " is not a 4007-byte picture");
}

::testing::AssertionResult showsPicture(const PtyTerminal& term, const Picture& picture,
                                        int firstRow, int shift) {
  for (int row = firstRow; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      std::uint8_t code = picture.character(row, column);
      std::uint8_t attr = picture.attribute(row, column);
      char32_t glyph = platform::common::cp437ToUnicode(code);
      TerminalCell cell = term.cell(row - shift, column);
      // A blank has no visible foreground or blink, so those two may differ there; the glyph and
      // the background must still match.
      bool drawn = glyph != U' ' && glyph != U'\u00A0';
      bool same = cell.glyph == glyph && cell.background == ansiOfPc((attr >> 4) & 7) &&
                  (!drawn ||
                   (cell.foreground == ansiOfPc(attr & 15) && cell.blink == ((attr & 0x80) != 0)));
      if (!same) {
        return ::testing::AssertionFailure()
               << "picture row " << row << ", column " << column << ": code " << int{code}
               << " attribute " << int{attr} << " should show U+" << std::hex
               << static_cast<unsigned>(glyph) << " in " << std::dec << ansiOfPc(attr & 15)
               << " on " << ansiOfPc((attr >> 4) & 7) << ", terminal row " << row - shift
               << " shows U+" << std::hex << static_cast<unsigned>(cell.glyph) << " in " << std::dec
               << cell.foreground << " on " << cell.background << (cell.blink ? " blinking" : "")
               << "\n"
               << term.dump();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

Panel panelOf(const PtyTerminal& term) {
  // The values fill Panel by position, so their order must follow the order of its fields.
  return {trimmed(term.text(3, 11, 42)), trimmed(term.text(3, 63, 18)),
          trimmed(term.text(4, 8, 19)),  trimmed(term.text(4, 38, 15)),
          trimmed(term.text(4, 60, 21)), trimmed(term.text(24, 1, 80))};
}

void PrintTo(const Panel& panel, std::ostream* out) {
  *out << "{location \"" << panel.location << "\", computer \"" << panel.computer << "\", money \""
       << panel.money << "\", scrambler \"" << panel.scrambler << "\", modem \"" << panel.modem
       << "\", prompt \"" << panel.prompt << "\"}";
}

::testing::AssertionResult waitForPrompt(PtyTerminal& term, int row, std::string_view prompt,
                                         std::chrono::milliseconds timeout) {
  // The byte count serves as the column count, so the prompt must be plain ASCII. Trailing blanks
  // count too: "Choice (1-4):  " has 15 characters and puts the cursor at column 16.
  int length = static_cast<int>(prompt.size());
  std::ostringstream what;
  what << "the prompt \"" << prompt << "\" at row " << row << " with the cursor after it";
  return term.waitFor(
      what.str(),
      [&] {
        TerminalCursor at = term.cursor();
        return at.visible && at.row == row && at.column == length + 1 &&
               term.text(row, 1, length) == prompt;
      },
      timeout);
}

::testing::AssertionResult modesRestored(const PtyTerminal& term) {
  if (sameModes(term.modesAtStart(), term.modesNow())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the terminal's modes changed\nbefore: " << describeModes(term.modesAtStart())
         << "\nafter:  " << describeModes(term.modesNow());
}

double cpuSeconds(pid_t pid) {
  std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  // The fields after the command name, which is in parentheses: the state is
  // field 3, utime field 14 and stime field 15.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  // The search for the last parenthesis copes with a command name that holds blanks or parentheses
  // itself; counting then starts at 3 because the first word left is the state.
  std::string field;
  long long utime = 0;
  long long stime = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stoll(field);
    if (number == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

::testing::AssertionResult waitForKeyWait(PtyTerminal& term, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The sleep is tested before the deadline, so a game already waiting for its key passes even
  // with a timeout of zero.
  while (!sleepsWithoutDeadline(term.pid())) {
    if (!term.running() || std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure()
             << "the game did not come to wait for a key in " << timeout.count() << " ms\n"
             << term.dump();
    }
    term.readFor(10ms);
  }
  return ::testing::AssertionSuccess();
}

GameTest::GameTest() {
  for (const char* name : {"intro.b", "die.b", "kudos.b"}) {
    std::filesystem::path source = std::filesystem::path(VORNAKESTER_PICTURES) / name;
    if (!std::filesystem::exists(source)) {
      throw std::runtime_error(source.string() + " is missing: build the pictures target");
    }
    std::filesystem::copy_file(source, file(name));
  }
}

PtyOptions GameTest::gameOptions() const {
  PtyOptions options;
  options.command = {VORNAKESTER_BINARY, "--data-dir", folder_.path()};
  options.directory = folder_.path();
  options.fakeStart = "2026-01-01 12:00:00";
  return options;
}

std::unique_ptr<PtyTerminal> GameTest::startGame(PtyOptions options) {
  return std::make_unique<PtyTerminal>(std::move(options));
}

::testing::AssertionResult GameTest::passIntro(PtyTerminal& term, std::string_view key) {
  Picture intro = picture("intro.b");
  if (auto shown = term.waitFor("the intro's picture",
                                [&] { return static_cast<bool>(showsPicture(term, intro)); });
      !shown) {
    // The wait keeps only a yes or no from each comparison, so the picture is compared once more
    // to name the first cell that differs.
    return shown << showsPicture(term, intro).message();
  }
  term.send(key);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameTest::reachWelcome(PtyTerminal& term) {
  if (auto passed = passIntro(term, kLeft); !passed) return passed;
  return waitForPrompt(term, 14, "Choice (1-4):  ");
}

void GameTest::writeFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  // One check covers a failed open, write or flush, since the stream's error state persists until
  // cleared.
  if (!out.flush()) throw std::runtime_error("cannot write " + file(name).string());
}

std::string GameTest::readFile(std::string_view name) const { return slurp(file(name)); }

}  // namespace testing_support
