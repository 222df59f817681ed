/*
 * Checks the scale and placement of the picture for a table of display sizes: the smaller whole
 * quotient of display by screen, at least 1, with the leftover split between both sides.
 */
#include "platform/common/screen_scale.h"

#include <gtest/gtest.h>

namespace {

using platform::common::centredScreen;
using platform::common::PixelArea;
using platform::common::wholeScale;

// The screen is 720 by 400 pixels.
TEST(ScreenScale, TheLargestWholeScaleThatFitsCentred) {
  struct Case {
    const char* name;
    int width;
    int height;
    int scale;
    // x and y turn negative when the display is the smaller one: (640 - 720) / 2 = -40.
    PixelArea placed;
  };
  // An odd leftover rounds down: 1439 - 720 = 719 gives x = 359, so the spare pixel falls on the
  // right.
  const Case cases[] = {
      {"Exactly", 720, 400, 1, {0, 0, 720, 400}},
      {"OnePixelShortOfTwice", 1439, 799, 1, {359, 199, 720, 400}},
      {"Twice", 1440, 800, 2, {0, 0, 1440, 800}},
      // The narrower side decides; the other is centred with black around.
      {"WideDisplay", 3840, 1080, 2, {1200, 140, 1440, 800}},
      {"TallDisplay", 1080, 1920, 1, {180, 760, 720, 400}},
      {"FullHdLessAFrame", 1920 - 2, 1080 - 30, 2, {239, 125, 1440, 800}},
      {"FourK", 3840, 2160, 5, {120, 80, 3600, 2000}},
      // Smaller than the screen: still 1, cut off evenly.
      {"TooSmall", 640, 350, 1, {-40, -25, 720, 400}},
      {"Nothing", 0, 0, 1, {-360, -200, 720, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wholeScale(c.width, c.height), c.scale);
    PixelArea placed = centredScreen(c.width, c.height);
    EXPECT_EQ(placed.x, c.placed.x);
    EXPECT_EQ(placed.y, c.placed.y);
    EXPECT_EQ(placed.width, c.placed.width);
    EXPECT_EQ(placed.height, c.placed.height);
  }
}

}  // namespace
