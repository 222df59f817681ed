// Writes the README's screenshot: the welcome screen as the window's
// renderer draws it, made from the game on the test backend; the one in
// doc/ must be that picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/common/pixel_screen.h"
#include "tests/support/game_harness.h"
#include "tests/support/png_file.h"

namespace {

using platform::common::kScreenHeight;
using platform::common::kScreenWidth;

TEST(WindowScreenshot, TheWelcomeScreenIsWrittenAsAPngThatReadsBackTheSame) {
  std::string output = std::filesystem::absolute(VORNAKESTER_SCREENSHOT).string();
  testing_support::TempWorkDir folder;
  for (const char* name : {"intro.b", "die.b", "kudos.b"}) {
    std::filesystem::copy_file(std::filesystem::path(VORNAKESTER_PICTURES) / name, name);
  }
  testing_support::GameHarness harness;
  harness.type("1");  // the key that ends the intro, typed at the prompt
  ASSERT_EQ(harness.runProgram(), testing_support::RunEnd::ScriptRanOut);
  ASSERT_EQ(harness.row(14), "Choice (1-4):  1") << harness.dump();

  platform::common::Pixels pixels = platform::common::renderScreen(
      harness.device.lastFrame, harness.device.lastCursor, {true, true});
  ASSERT_TRUE(testing_support::writePng(output, kScreenWidth, kScreenHeight, pixels));
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> back = testing_support::readOwnPng(output, width, height);
  EXPECT_EQ(width, kScreenWidth);
  EXPECT_EQ(height, kScreenHeight);
  EXPECT_TRUE(back == pixels) << "the PNG does not read back as the frame";

  // The README shows what the renderer draws today; when a change to the
  // renderer, the font or the welcome screen is meant, the new picture is
  // the one written above.
  std::vector<std::uint32_t> shown =
      testing_support::readOwnPng(VORNAKESTER_README_SCREENSHOT, width, height);
  ASSERT_FALSE(shown.empty()) << VORNAKESTER_README_SCREENSHOT << " is not a PNG of our writer's";
  EXPECT_EQ(width, kScreenWidth);
  EXPECT_EQ(height, kScreenHeight);
  EXPECT_TRUE(shown == pixels) << VORNAKESTER_README_SCREENSHOT
                               << " is not what the renderer draws; the new one is " << output;
}

}  // namespace
