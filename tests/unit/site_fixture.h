// A site visit on the test backend: the real console services over a
// scripted keyboard, with the frames the player saw when the game stopped to
// wait and the status row at each bell.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/random_source.h"
#include "game/frame.h"
#include "game/game.h"
#include "tests/support/virtual_platform.h"

namespace site_testing {

using Rows = std::vector<std::string>;

// The text of columns first..first+width-1 of a row, trailing blanks removed.
inline std::string textAt(const platform::Cells& cells, int row, int first = 1,
                          int width = platform::kColumns) {
  std::string text;
  for (int column = first; column < first + width && column <= platform::kColumns; ++column) {
    text += static_cast<char>(
        cells[static_cast<std::size_t>((row - 1) * platform::kColumns + column - 1)].ch);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class WatchedPlatform : public testing_support::VirtualPlatform {
 public:
  void bell(platform::Nanos start) override {
    statusAtBells.push_back(textAt(lastFrame, 24));
    VirtualPlatform::bell(start);
  }
  std::vector<platform::Key> waitForKeys(std::optional<platform::Nanos> deadline) override {
    if (!deadline) {
      framesAtWaits.push_back(lastFrame);
      cursorsAtWaits.push_back(lastCursor);
    }
    return VirtualPlatform::waitForKeys(deadline);
  }

  // The status row of the frame shown when each bell rang.
  std::vector<std::string> statusAtBells;
  // The frame shown each time the game waited for keys with no time limit: at
  // every prompt and every key wait.
  std::vector<platform::Cells> framesAtWaits;
  std::vector<platform::CursorView> cursorsAtWaits;
};

// One visit's world; tables of cases make one per case.
struct Visit {
  Visit() {
    game::drawTitleFrame(console.screen);
    equip("486 Laptop", "None", "9.6 Baud", 250);
  }

  void equip(std::string computer, std::string scrambler, std::string modem, std::int16_t money) {
    game.state.computer = std::move(computer);
    game.state.scrambler = std::move(scrambler);
    game.state.modem = std::move(modem);
    game.state.money = money;
  }

  // Each call is what the player types at the next prompt or key wait.
  void type(std::string_view text) { vp.typeWhenIdle(text); }

  // The value r * multiplier + addend that the next draw will give.
  std::int16_t nextDraw(int multiplier, int addend) const {
    console::RandomSource copy = console.random;
    double r = copy.nextRandom();
    return console::roundToInt16(r * multiplier + addend);
  }

  std::string row(int r) const { return console.screen.rowText(r); }
  Rows rows(int first, int last) const {
    Rows texts;
    for (int r = first; r <= last; ++r) texts.push_back(row(r));
    return texts;
  }
  // The panel's fields as the player saw them in a frame.
  static std::string location(const platform::Cells& frame) { return textAt(frame, 3, 11, 42); }
  static std::string money(const platform::Cells& frame) {
    std::string text = textAt(frame, 4, 8, 19);
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string{} : text.substr(start);
  }
  static std::string status(const platform::Cells& frame) { return textAt(frame, 24); }
  static std::string computer(const platform::Cells& frame) { return textAt(frame, 3, 63, 18); }
  static std::string scrambler(const platform::Cells& frame) { return textAt(frame, 4, 38, 15); }
  static std::string modem(const platform::Cells& frame) { return textAt(frame, 4, 60, 21); }
  const platform::Cells& lastWait() const { return vp.framesAtWaits.back(); }
  static Rows rowsAt(const platform::Cells& frame, int first, int last) {
    Rows texts;
    for (int r = first; r <= last; ++r) texts.push_back(textAt(frame, r));
    return texts;
  }
  std::size_t bells() const { return vp.bellTimes.size(); }

  WatchedPlatform vp;
  platform::Platform platform_ = vp.platform();
  console::Console console{platform_, vp.storage};
  game::Game game{console};
};

class SiteTest : public ::testing::Test, public Visit {};

// The seed after which the next draw is the largest value, 1 - 2^-24.
constexpr std::uint32_t kSeedBeforeLargestDraw = 0xC4C4EC;

}  // namespace site_testing
