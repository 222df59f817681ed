// The terminal's size: the too-small message while it cannot show the game,
// and a redraw after a resize.
#include <gtest/gtest.h>

#include "tests/support/pty_child.h"

namespace {

using namespace testing_support;

TEST(TerminalSession, TooSmallTerminalShowsBothSizesAndWaitsUntilItFits) {
  PtyChild pty(20, 60);
  pty.start([](int report) {
    return withReadyShown([report](platform::Platform& p, auto&) {
      winsize size{};
      ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
      writeString(report, "presented at " + std::to_string(size.ws_col) + "x" +
                              std::to_string(size.ws_row) + "\n");
      waitForKey(p, report, platform::characterKey('q'));
      return 0;
    });
  });

  ASSERT_TRUE(pty.waitUntil([&] {
    return pty.screen.words().find("60 columns by 20 rows") != std::string::npos;
  })) << pty.screen.text();
  EXPECT_NE(pty.screen.words().find("at least 80 columns by 25 rows"), std::string::npos);
  pty.type("x");  // typed while the game cannot be seen: kept for later

  pty.resize(24, 80);
  ASSERT_TRUE(pty.waitUntil([&] {
    return pty.screen.words().find("80 columns by 24 rows") != std::string::npos;
  })) << pty.screen.text();
  EXPECT_EQ(pty.results, "");

  pty.resize(25, 80);
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find("c120") != std::string::npos; }));
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
  EXPECT_EQ(pty.results, "presented at 80x25\nc120 \nc113 \n");
}

// After a resize the terminal may show anything: everything is drawn again,
// and whatever lies beyond the grid is cleared.
TEST(TerminalSession, ResizeRedrawsEverything) {
  PtyChild pty(25, 80);
  pty.start(showReadyUntilQ);
  ASSERT_TRUE(pty.showsOnFirstRow("READY"));
  pty.resize(30, 100);
  // Bytes fed here come before anything the game writes after the resize.
  pty.screen.feed("\x1b[1;1HJUNK\x1b[28;90Hjunk");
  ASSERT_TRUE(pty.waitUntil([&] {
    return pty.screen.rowText(1) == "READY" && pty.screen.rowText(28).empty();
  })) << pty.screen.text();
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
}

// The player cannot see the game to answer it, so Ctrl+C ends it as an
// interrupt, with the terminal given back.
TEST(TerminalSession, CtrlCWhileTooSmallInterrupts) {
  PtyChild pty(24, 80);
  pty.start([](int) { return withReadyShown([](platform::Platform&, auto&) { return 0; }); });
  ASSERT_TRUE(pty.waitUntil([&] {
    return pty.screen.words().find("80 columns by 24 rows") != std::string::npos;
  })) << pty.screen.text();
  pty.type("\x03");
  int status = pty.finish();
  EXPECT_TRUE(killedBy(status, SIGINT));
  EXPECT_TRUE(pty.terminalGivenBack());
}

// A storm of window-size signals costs nothing where the size stays, and
// redraws at most once a frame where it changes at every signal.
TEST(TerminalSession, SizeSignalStormRedrawsOnlyForANewSizeAtMostOnceAFrame) {
  PtyChild pty(25, 80);
  pty.start(showReadyUntilQ);
  ASSERT_TRUE(pty.showsOnFirstRow("READY"));
  ASSERT_TRUE(pty.waitUntilIdle());    // everything of the start read
  std::size_t frame = pty.bytesDrawn;  // the start and a whole frame, at least

  std::size_t before = pty.bytesDrawn;
  for (int i = 0; i < 300; ++i) pty.signalGame(SIGWINCH);
  pty.type("x");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find("c120") != std::string::npos; }));
  ASSERT_TRUE(pty.waitUntilIdle());  // any redraw read
  EXPECT_LT(pty.bytesDrawn - before, frame / 4) << "redrawn for signals of the same size";

  before = pty.bytesDrawn;
  auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 300; ++i) pty.resize(30, 100 + i % 2);
  pty.type("y");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find("c121") != std::string::npos; }));
  ASSERT_TRUE(pty.waitUntilIdle());  // the last redraw, held back a frame, read
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  std::size_t frames = static_cast<std::size_t>(took.count()) * 60 / 1000 + 2;
  EXPECT_LE(pty.bytesDrawn - before, frames * frame) << "in " << took.count() << " ms";
  EXPECT_EQ(pty.screen.rowText(1), "READY");
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
}

}  // namespace
