#include "console/text_screen.h"

#include <gtest/gtest.h>

#include "console/run_time_error.h"

namespace {

using console::TextScreen;

TEST(TextScreen, StartsWithRegionOneToTwentyFourInLightGrey) {
  TextScreen screen;
  EXPECT_EQ(screen.regionTop(), 1);
  EXPECT_EQ(screen.regionBottom(), 24);
  EXPECT_EQ(screen.attribute(), 7);
}

}  // namespace
