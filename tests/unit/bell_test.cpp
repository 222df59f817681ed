#include "console/bell.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/virtual_platform.h"

namespace {

// A beep shows the screen as it stands, then rings; the screen itself is left
// alone. Until the game next sleeps for keys a second beep is silent.
// Waiting for the music is covered with the music player.
TEST(Bell, ABeepRingsTheDisplayBellAfterTheFrameOnceUntilTheNextSleep) {
  testing_support::VirtualPlatform machine;
  auto seam = machine.platform();
  console::Console console(seam);
  console.screen.setPrintRegion(6, 22);
  console.screen.printText("abc", false);
  auto before = console.screen.cells();

  console.bell.beep();
  console.bell.beep();

  EXPECT_EQ(machine.bellTimes.size(), 1u);
  EXPECT_EQ(machine.presents, 1);
  EXPECT_EQ(machine.lastFrame, before);
  EXPECT_EQ(console.screen.cells(), before);
  EXPECT_EQ(console.screen.row(), 6);
  EXPECT_EQ(console.screen.column(), 4);
  EXPECT_EQ(console.screen.attribute(), 7);

  console.keyWait.wait(console.keyWait.now() + 1000);
  console.bell.beep();
  EXPECT_EQ(machine.bellTimes.size(), 2u);
}

}  // namespace
