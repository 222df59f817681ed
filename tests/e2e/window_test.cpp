// The real binary in its window on a virtual X server: keys pressed through
// XTEST, and the window's pixels compared with the renderer's output for the
// cells the game shows at the same point on the test backend.
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/pixel_screen.h"
#include "tests/e2e/game_fixture.h"
#include "tests/e2e/x_display.h"
#include "tests/e2e/x_server.h"
#include "tests/support/null_sink.h"

namespace testing_support {
namespace {

using platform::common::kScreenHeight;
using platform::common::kScreenWidth;

// The cells and cursor the game shows when the key script runs out.
struct Frame {
  platform::Cells cells;
  platform::CursorView cursor;
};

Frame frameWhenScriptRunsOut(const std::vector<std::vector<Key>>& batches) {
  GameHarness harness;
  for (const auto& keys : batches) harness.device.pressWhenIdle(keys);
  EXPECT_EQ(harness.runProgram(), RunEnd::ScriptRanOut);
  return {harness.device.lastFrame, harness.device.lastCursor};
}

// Whether the image shows the frame at a whole-number scale, pixel for
// pixel, at one of its blink phases.
::testing::AssertionResult shows(const WindowImage& image, const Frame& frame, int scale) {
  if (image.width != kScreenWidth * scale || image.height != kScreenHeight * scale) {
    return ::testing::AssertionFailure() << "window of " << image.width << "x" << image.height;
  }
  std::string mismatch;
  for (bool text : {true, false}) {
    for (bool cursor : {true, false}) {
      platform::common::Pixels expected =
          platform::common::renderScreen(frame.cells, frame.cursor, {text, cursor});
      bool same = true;
      for (int y = 0; y < image.height && same; ++y) {
        for (int x = 0; x < image.width && same; ++x) {
          std::uint32_t want =
              expected[static_cast<std::size_t>(y / scale * kScreenWidth + x / scale)];
          std::uint32_t got = image.pixels[static_cast<std::size_t>(y * image.width + x)];
          if (want != got) {
            same = false;
            char line[96];
            std::snprintf(line, sizeof line, "pixel (%d, %d) is %06X, not %06X", x, y, got, want);
            mismatch = line;
          }
        }
      }
      if (same) return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << mismatch;
}

const Frame& introFrame() {
  static const Frame frame = frameWhenScriptRunsOut({});
  return frame;
}

// Shift alone ends the intro's key wait and types nothing at the prompt.
const Frame& welcomeFrame() {
  static const Frame frame = frameWhenScriptRunsOut({{{platform::KeyKind::Modifier, 0}}});
  return frame;
}

class Window : public GameTest {
 protected:
  static constexpr int kScale = 2;  // 1440x800 is the largest that fits 1600x1000

  Window() : x_(1600, 1000) {}

  ~Window() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The game with no controlling terminal, with --window or without it, on
  // the test's X server or another, with SDL's dummy audio or the sound
  // server at pulseServer.
  void start(bool windowOption = true, XServer* x = nullptr, const std::string& pulseServer = "") {
    if (!x) x = &x_;
    std::vector<std::string> environment;
    environment.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    environment.push_back("HOME=" + folder_.path());
    environment.push_back("DISPLAY=" + x->name());
    if (pulseServer.empty()) {
      environment.push_back("SDL_AUDIODRIVER=dummy");
    } else {
      environment.push_back("SDL_AUDIODRIVER=pulseaudio");
      environment.push_back("PULSE_SERVER=" + pulseServer);
    }
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name))
        environment.push_back(std::string(name) + "=" + value);
    }
    // What the system libraries keep till exit is suppressed by library. SDL
    // unloads Mesa's driver before the leak check, so only a full stack, up
    // to the GLX library that called it, can name those allocations.
    environment.push_back(std::string("LSAN_OPTIONS=suppressions=") + VORNAKESTER_WINDOW_LEAKS +
                          ":print_suppressions=0:fast_unwind_on_malloc=0");
    std::vector<std::string> words = {VORNAKESTER_BINARY, "--data-dir", folder_.path()};
    if (windowOption) words.push_back("--window");
    launch(words, environment, *x, 10s, folder_.path() + "/window.stdout",
           folder_.path() + "/window.stderr");
  }

  // Runs the command with no controlling terminal (the window is all there
  // is), standard input from /dev/null, standard output and error to the
  // files named or to /dev/null, and waits for its window on x.
  void launch(std::vector<std::string> words, std::vector<std::string> environment, XServer& x,
              std::chrono::milliseconds timeout, const std::string& out = "/dev/null",
              const std::string& err = "/dev/null") {
    std::vector<char*> env;
    for (std::string& entry : environment) env.push_back(entry.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      int in = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      setsid();
      execve(argv[0], argv.data(), env.data());
      _exit(127);
    }
    auto found = x.waitForWindow("Vornakester", timeout);
    ASSERT_TRUE(found) << "no window titled Vornakester";
    window_ = *found;
  }

  // Waits until the window shows the frame.
  ::testing::AssertionResult waitForFrame(const Frame& frame,
                                          std::chrono::milliseconds timeout = 10s,
                                          XServer* x = nullptr) {
    if (!x) x = &x_;
    auto until = std::chrono::steady_clock::now() + timeout;
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    do {
      last = shows(x->capture(window_), frame, kScale);
      if (last) return last;
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < until);
    return last;
  }

  // Waits for the intro, ends its wait with Shift (which types nothing at
  // the prompt) and waits for the welcome screen.
  ::testing::AssertionResult reachWelcomeInWindow(std::chrono::milliseconds introTimeout = 10s,
                                                  XServer* x = nullptr) {
    if (!x) x = &x_;
    ::testing::AssertionResult intro = waitForFrame(introFrame(), introTimeout, x);
    if (!intro) return intro << " (the intro)";
    x->press(XK_Shift_L);
    return waitForFrame(welcomeFrame(), 10s, x);
  }

  // Whether the program ends with status 0 within the timeout; "still
  // running " and after say when it should have ended.
  ::testing::AssertionResult endsWithStatusZero(const std::string& after,
                                                std::chrono::milliseconds timeout = 10s) {
    std::optional<ExitStatus> exit = waitForExit(timeout);
    if (!exit) return ::testing::AssertionFailure() << "still running " << after;
    if (exit->exited() && exit->code() == 0) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failed = ::testing::AssertionFailure() << exit->describe();
    if (std::filesystem::exists(file("window.stderr"))) failed << "\n" << readFile("window.stderr");
    return failed;
  }

  // After an end that must leave everything as it was: the save file as
  // kSaved wrote it, nothing on standard output, and standardError.
  void expectNothingChanged(const std::string& standardError) {
    EXPECT_EQ(readFile("VORNAKES.SAV"), kSaved);
    EXPECT_EQ(readFile("window.stdout"), "");
    EXPECT_EQ(readFile("window.stderr"), standardError);
  }
  static constexpr const char* kSaved = "\"saved\"\r\n";

  // The wait status once the program has ended.
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout = 10s) {
    auto until = std::chrono::steady_clock::now() + timeout;
    do {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return ExitStatus{status};
      }
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
  }

  XServer x_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
};

TEST_F(Window, ShowsTheGamePixelForPixelAndEndsAtOnceWhenClosed) {
  writeFile("VORNAKES.SAV", kSaved);
  start();
  ASSERT_TRUE(reachWelcomeInWindow());
  // 3 and Enter: the instructions.
  x_.press(XK_3);
  x_.press(XK_Return);
  ASSERT_TRUE(
      waitForFrame(frameWhenScriptRunsOut({{{platform::KeyKind::Modifier, 0}}, keysOf("3\r")})));
  x_.closeWindow(window_);
  ASSERT_TRUE(endsWithStatusZero("after the window was closed"));
  expectNothingChanged("");
}

TEST_F(Window, TheEndScreenEndsTheProgramAndAPromptCostsNoCpu) {
  start();
  ASSERT_TRUE(reachWelcomeInWindow());
  // At the prompt the cursor blinks: a few wake-ups a second, nothing more.
  double before = cpuSeconds(pid_);
  auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(2s);
  std::chrono::duration<double> idle = std::chrono::steady_clock::now() - started;
  double used = cpuSeconds(pid_) - before;
  EXPECT_LT(used, 0.05 * idle.count()) << used << " s of CPU in " << idle.count() << " s";
  x_.press(XK_4);
  x_.press(XK_Return);
  ASSERT_TRUE(
      waitForFrame(frameWhenScriptRunsOut({{{platform::KeyKind::Modifier, 0}}, keysOf("4\r")})));
  x_.press(XK_space);  // "Press any key to end"
  ASSERT_TRUE(endsWithStatusZero("after the end screen"));
}

// As from a desktop launcher: no terminal, but a display.
TEST_F(Window, WithNoTerminalButADisplayTheWindowOpensByItself) {
  start(false);
  ASSERT_TRUE(waitForFrame(introFrame()));
  x_.closeWindow(window_);
  ASSERT_TRUE(endsWithStatusZero("after the window was closed"));
}

// A run-time error's report shows in the window, and its line goes to a
// standard output that is not a terminal, as from the terminal.
TEST_F(Window, AReadOnlySaveFileIsReportedOnStandardOutputToo) {
  writeFile("VORNAKES.SAV", "");
  std::filesystem::permissions(file("VORNAKES.SAV"), std::filesystem::perms::owner_read);
  start();
  std::string line;
  auto until = std::chrono::steady_clock::now() + 10s;
  while ((line = readFile("window.stdout")).empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(line.ends_with('\n')) << line;
  line.pop_back();
  EXPECT_TRUE(std::regex_match(line, std::regex(".+ in module VORNAKES at address "
                                                "[0-9A-F]{4}:[0-9A-F]{4}")))
      << line;
  x_.closeWindow(window_);
  ASSERT_TRUE(endsWithStatusZero("after the window was closed"));
  EXPECT_EQ(readFile("VORNAKES.SAV"), "");
}

// The break stop shows in the window and waits for a key there.
TEST_F(Window, CtrlCAtAPromptBreaksInTheWindowAndAsksForAKey) {
  start();
  ASSERT_TRUE(reachWelcomeInWindow());
  x_.press(XK_c, XK_Control_L);
  Frame stopped = frameWhenScriptRunsOut({{{platform::KeyKind::Modifier, 0}}, keysOf("\x03")});
  ASSERT_NE(stopped.cells, welcomeFrame().cells);
  ASSERT_TRUE(waitForFrame(stopped));
  EXPECT_FALSE(waitForExit(300ms).has_value()) << "ended without waiting for a key";
  // The prompt's pause discards keys: the key comes once the game waits for one.
  ASSERT_TRUE(pollUntil([&] { return sleepsWithoutDeadline(pid_); }, 10s))
      << "the game did not come to wait for a key";
  x_.press(XK_space);
  ASSERT_TRUE(endsWithStatusZero("after the key"));
}

// Whether the image shows the frame at the largest whole-number scale that
// fits it, centred, with black all around.
::testing::AssertionResult showsCentred(const WindowImage& image, const Frame& frame) {
  int scale = std::max(1, std::min(image.width / kScreenWidth, image.height / kScreenHeight));
  int left = (image.width - kScreenWidth * scale) / 2;
  int top = (image.height - kScreenHeight * scale) / 2;
  platform::common::Pixels expected =
      platform::common::renderScreen(frame.cells, frame.cursor, {true, false});
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int px = x - left;
      int py = y - top;
      bool inside = px >= 0 && py >= 0 && px < kScreenWidth * scale && py < kScreenHeight * scale;
      std::uint32_t want =
          inside ? expected[static_cast<std::size_t>(py / scale * kScreenWidth + px / scale)] : 0;
      std::uint32_t got = image.pixels[static_cast<std::size_t>(y * image.width + x)];
      // The cursor blinks: its cell is left out.
      bool cursorCell = inside && py / scale / 16 == frame.cursor.row - 1 &&
                        px / scale / 9 == frame.cursor.column - 1;
      if (want != got && !cursorCell) {
        return ::testing::AssertionFailure()
               << "window of " << image.width << "x" << image.height << ": pixel (" << x << ", "
               << y << ") is " << std::hex << got << ", not " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// With no window manager to ask, Alt+Enter makes the window cover the
// display (1600x1000 at 0, 0 here) and puts it back as it was (1440x800,
// centred on the display as it opened), the picture centred at the largest
// whole-number scale that fits.
TEST_F(Window, AltEnterWithNoWindowManagerCoversTheDisplayAndGoesBack) {
  start();
  ASSERT_TRUE(reachWelcomeInWindow());
  WindowImage first = x_.capture(window_);
  struct Step {
    int x, y, width, height;
  };
  for (Step step : {Step{0, 0, 1600, 1000}, Step{first.x, first.y, 1440, 800}}) {
    SCOPED_TRACE("to " + std::to_string(step.width) + "x" + std::to_string(step.height));
    x_.press(XK_Return, XK_Alt_L);
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    auto until = std::chrono::steady_clock::now() + 10s;
    do {
      WindowImage image = x_.capture(window_);
      if (image.x != step.x || image.y != step.y || image.width != step.width ||
          image.height != step.height) {
        last = ::testing::AssertionFailure() << "window of " << image.width << "x" << image.height
                                             << " at " << image.x << ", " << image.y;
      } else {
        last = showsCentred(image, welcomeFrame());
      }
      if (!last) std::this_thread::sleep_for(50ms);
    } while (!last && std::chrono::steady_clock::now() < until);
    EXPECT_TRUE(last) << readFile("window.stderr");
  }
  x_.closeWindow(window_);
  ASSERT_TRUE(endsWithStatusZero("after the window was closed"));
}

// A window destroyed from outside ends the game as a close does, with a line
// that says so.
TEST_F(Window, AWindowDestroyedFromOutsideEndsTheGameAsACloseDoes) {
  writeFile("VORNAKES.SAV", kSaved);
  start();
  ASSERT_TRUE(reachWelcomeInWindow());
  x_.destroyWindow(window_);
  ASSERT_TRUE(endsWithStatusZero("after the window was destroyed"));
  expectNothingChanged("vornakester: the window was destroyed\n");
}

// A display lost from outside (its connection ended as xkill does, or the
// X server ended) ends the game as a destroyed window does: one line that
// says so, the save file as it was, and status 0.
TEST_F(Window, ALostDisplayEndsTheGameAsADestroyedWindowDoes) {
  for (bool serverEnds : {false, true}) {
    SCOPED_TRACE(serverEnds ? "the server ended" : "the connection killed");
    std::optional<XServer> own;
    XServer* x = &x_;
    if (serverEnds) x = &own.emplace(1600, 1000);
    writeFile("VORNAKES.SAV", kSaved);
    start(true, x);
    ASSERT_TRUE(reachWelcomeInWindow(10s, x));
    std::string display = x->name();
    if (serverEnds) {
      own.reset();
    } else {
      x->killClient(window_);
    }
    ASSERT_TRUE(endsWithStatusZero("after the display was lost"));
    expectNothingChanged("vornakester: the connection to the display " + display + " was lost\n");
  }
}

// Alt+M is the window's own key: it mutes and unmutes, the title says which,
// and the game never sees it.
TEST_F(Window, AltMMutesAndUnmutesAndTheTitleSaysSo) {
  start();
  ASSERT_TRUE(reachWelcomeInWindow());
  x_.press(XK_m, XK_Alt_L);
  EXPECT_TRUE(x_.waitForWindow("Vornakester (muted)", 5s)) << "no muted title";
  x_.press(XK_m, XK_Alt_L);
  EXPECT_TRUE(x_.waitForWindow("Vornakester", 5s)) << "the title stayed muted";
  // Once the game sleeps again, a key it took from Alt+M would show.
  ASSERT_TRUE(pollUntil([&] { return sleepsInPoll(pid_); }, 10s));
  EXPECT_TRUE(waitForFrame(welcomeFrame(), 1s)) << "the game took Alt+M as a key";
}

// The refusal at the BBS with the 9.6 Baud modem, recorded on a PulseAudio
// null sink: the dial's bell and the site's, about 0.1 s apart, are heard as
// two whole bells back to back, on each of 20 dials, each made after the
// sound device was let go. Slow (a minute and a half) and at the mercy of
// the machine's load, so not part of the suite: scripts/record-bells runs it.
TEST_F(Window, DISABLED_TheBbsRefusalRingsTwoWholeBellsOnARecordedNullSink) {
  constexpr int kDials = 20;
  std::optional<std::string> pulseaudio = NullSink::binary();
  ASSERT_TRUE(pulseaudio) << "pulseaudio is not installed";
  NullSink sink(*pulseaudio, "module-null-sink rate=48000 channels=1");
  ASSERT_TRUE(sink.record()) << "no recording: the server did not start, or parec is missing";
  start(true, nullptr, sink.address());
  std::vector<std::vector<Key>> keys = {{{platform::KeyKind::Modifier, 0}}, keysOf("1\r")};
  ASSERT_TRUE(reachWelcomeInWindow(20s));
  x_.press(XK_1);
  x_.press(XK_Return);
  ASSERT_TRUE(waitForFrame(frameWhenScriptRunsOut(keys)));
  int whole = 0;
  for (int dial = 1; dial <= kDials; ++dial) {
    SCOPED_TRACE("dial " + std::to_string(dial));
    // The device is let go half a second after the last sound.
    ASSERT_TRUE(pollUntil([&] { return !sink.playing(); }, 10s)) << "the device stayed open";
    std::size_t from = sink.recorded();
    x_.press(XK_2);
    x_.press(XK_Return);
    keys.push_back(keysOf("2\r"));
    ASSERT_TRUE(waitForFrame(frameWhenScriptRunsOut(keys), 15s));
    ASSERT_TRUE(pollUntil([&] { return sink.playing(); }, 5s) &&
                pollUntil([&] { return !sink.playing(); }, 10s))
        << "the bells did not end";
    BellStretches bells = bellStretches(sink.samples(from, sink.recorded()));
    std::printf("dial %2d: bell tone %s\n", dial, bells.describe().c_str());
    EXPECT_TRUE(bells.twoWholeBells()) << bells.describe();
    whole += bells.twoWholeBells();
    x_.press(XK_space);
    keys.push_back(keysOf(" "));
    ASSERT_TRUE(waitForFrame(frameWhenScriptRunsOut(keys)));
  }
  std::printf("%d of %d dials rang two whole bells\n", whole, kDials);
}

TEST_F(Window, WithNoDisplayOneLineGoesToStandardErrorAndTheStatusIsOne) {
  auto run = runWithoutTerminal({VORNAKESTER_BINARY, "--window"}, folder_.path());
  ASSERT_TRUE(run.exit.has_value()) << "still running without a display";
  EXPECT_TRUE(run.exit->exited() && run.exit->code() == 1) << run.exit->describe();
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError,
            "vornakester: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
            "set)\n");
}

// The Windows build's window under wine on the same X server: the same pixels
// as the Linux window's for the same screen. Needs VORNAKESTER_WINDOWS_BUILD
// (./run-tests sets it after scripts/build-windows); skipped without it.
class WindowsWindow : public Window {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VORNAKESTER_WINDOWS_BUILD");
    if (!build || !*build) GTEST_SKIP() << "VORNAKESTER_WINDOWS_BUILD names no Windows build";
  }

  void startInWine() {
    const char* build = std::getenv("VORNAKESTER_WINDOWS_BUILD");
    std::vector<std::string> environment = {
        "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + folder_.path(), "DISPLAY=" + x_.name(),
        std::string("WINEPREFIX=") + build + "/wine-prefix", "WINEDEBUG=-all",
        "WINEDLLOVERRIDES=mscoree,mshtml="};
    std::vector<std::string> words = {"/usr/bin/wine",
                                      std::string(build) + "/Vornakester/vornakester.exe",
                                      "--data-dir", "Z:" + folder_.path(), "--window"};
    launch(words, environment, x_, 30s);
  }
};

TEST_F(WindowsWindow, ShowsTheLinuxWindowsPixelsAndEndsWhenClosed) {
  writeFile("VORNAKES.SAV", kSaved);
  startInWine();
  ASSERT_TRUE(reachWelcomeInWindow(30s));
  x_.press(XK_3);
  x_.press(XK_Return);
  ASSERT_TRUE(
      waitForFrame(frameWhenScriptRunsOut({{{platform::KeyKind::Modifier, 0}}, keysOf("3\r")})));
  x_.press(XK_m, XK_Alt_L);
  EXPECT_TRUE(x_.waitForWindow("Vornakester (muted)", 5s)) << "no muted title";
  x_.closeWindow(window_);
  ASSERT_TRUE(endsWithStatusZero("after the window was closed", 20s));
  EXPECT_EQ(readFile("VORNAKES.SAV"), kSaved);
}

// Alt+Enter fills the display with the picture centred at a whole scale, and
// gives the window back.
TEST_F(WindowsWindow, AltEnterFillsTheDisplayAndGivesTheWindowBack) {
  startInWine();
  ASSERT_TRUE(reachWelcomeInWindow(30s));
  x_.press(XK_Return, XK_Alt_L);
  ::testing::AssertionResult full = ::testing::AssertionFailure();
  ASSERT_TRUE(pollUntil(
      [&] {
        WindowImage image = x_.capture(window_);
        full = showsCentred(image, welcomeFrame());
        return image.width == 1600 && image.height == 1000 && full;
      },
      10s))
      << full.message();
  x_.press(XK_Return, XK_Alt_L);
  EXPECT_TRUE(waitForFrame(welcomeFrame()));
  x_.closeWindow(window_);
  ASSERT_TRUE(endsWithStatusZero("after the window was closed", 20s));
}

// A display named but not reached runs no game unseen on SDL's offscreen
// driver: one line names the display, and the status is 1.
TEST_F(Window, AnUnreachableDisplayIsNamedInOneLineAndTheStatusIsOne) {
  const std::vector<std::string> cases[] = {
      {"DISPLAY=:79999"},
      {"DISPLAY=/nonsense"},
      {"WAYLAND_DISPLAY=vornakester-no-such-socket", "XDG_RUNTIME_DIR=" + folder_.path()},
  };
  for (const std::vector<std::string>& environment : cases) {
    SCOPED_TRACE(environment.front());
    std::vector<std::string> command = {"/usr/bin/env"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.push_back(std::string("LSAN_OPTIONS=suppressions=") + VORNAKESTER_WINDOW_LEAKS +
                      ":print_suppressions=0:fast_unwind_on_malloc=0");
    command.insert(command.end(), {VORNAKESTER_BINARY, "--window"});
    auto run = runWithoutTerminal(command, folder_.path());
    ASSERT_TRUE(run.exit.has_value()) << "still running with an unreachable display";
    EXPECT_TRUE(run.exit->exited() && run.exit->code() == 1) << run.exit->describe();
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              "vornakester: cannot open the window on the display " + environment.front() + "\n");
  }
}

}  // namespace
}  // namespace testing_support
