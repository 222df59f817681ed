// The terminal given back as it was found on every way out of the game:
// its modes, its cursor, and the modes the game set while it ran.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <vterm.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/terminal/kitty_keys.h"
#include "tests/support/pty_child.h"

namespace {

using namespace testing_support;

void throwNotCaught() { throw std::runtime_error("not caught"); }

// The child's test runner would catch an exception thrown through it; one
// that leaves a noexcept function reaches std::terminate as it would from main.
void throwPastNoexcept() noexcept { throwNotCaught(); }

// How the child leaves, once the parent has seen its first frame.
enum class End { Normal, Signal, Abort, UncaughtException, Fault, Exit };

struct EndCase {
  const char* name;
  End end;
  int signal;  // for End::Signal: the signal the parent sends
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RestoresModes : public testing::TestWithParam<EndCase> {};

// A terminal that takes everything the game sets while it runs: a title of
// its own, the kitty keyboard protocol and 24-bit colour.
void takeEverything(PtyChild& pty) {
  pty.screen.feed("\x1b]2;shell\x1b\\");
  pty.screen.speaksKitty = true;
}

// In the game's process: an entry with keypad-transmit mode and a title,
// and 24-bit colour.
void asATerminalThatTakesEverything() {
  setenv("TERM", "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
}

::testing::AssertionResult gameModesOn(const VtermScreen& screen) {
  if (!screen.applicationCursorKeys()) return testing::AssertionFailure() << "keypad mode off";
  if (screen.kittyFlags() != std::vector<int>{platform::terminal::kKittyFlags})
    return testing::AssertionFailure() << "kitty flags not pushed once";
  if (screen.titleStack() != std::vector<std::string>{"shell"} || screen.title() != "Vornakester")
    return testing::AssertionFailure()
           << "title " << screen.title() << ", " << screen.titleStack().size() << " pushed";
  if (screen.cursorColour() != "rgb:aa/aa/aa")
    return testing::AssertionFailure() << "cursor colour " << screen.cursorColour();
  return testing::AssertionSuccess();
}

::testing::AssertionResult gameModesOff(const VtermScreen& screen) {
  if (screen.applicationCursorKeys()) return testing::AssertionFailure() << "keypad mode on";
  if (!screen.kittyFlags().empty()) return testing::AssertionFailure() << "kitty flags left";
  if (!screen.titleStack().empty()) return testing::AssertionFailure() << "title not popped";
  if (!screen.cursorColour().empty())
    return testing::AssertionFailure() << "cursor colour " << screen.cursorColour();
  return testing::AssertionSuccess();
}

TEST_P(RestoresModes, OnEveryWayOut) {
  const EndCase& c = GetParam();
  PtyChild pty(30, 80);
  takeEverything(pty);
  pty.start(
      [&c](int report) {
        asATerminalThatTakesEverything();
        return withReadyShown(
            [&c, report](platform::Platform& p, auto& session) {
              waitForKey(p, report, platform::characterKey('q'));
              switch (c.end) {
                case End::Normal:
                case End::Signal:
                  session.reset();
                  return 0;
                case End::Abort:
                  std::abort();
                case End::UncaughtException:
                  throwPastNoexcept();
                  return 93;
                case End::Fault: {
                  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                  *static_cast<volatile int*>(page) = 1;
                  return 91;
                }
                case End::Exit: {
                  // exit() without the session's own end; held from a static so
                  // that the leak checker does not take it for a leak.
                  static platform::terminal::Session* kept = session.release();
                  (void)kept;
                  std::exit(3);
                }
              }
              return 92;
            },
            CursorView{2, 5, true, true});
      },
      c.end != End::Normal && c.end != End::Signal);

  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_FALSE(pty.modes().c_lflag & (ICANON | ECHO | ISIG)) << "raw mode while the game runs";
  EXPECT_TRUE(gameModesOn(pty.screen));
  if (c.end == End::Signal)
    pty.signalGame(c.signal);
  else
    pty.type("q");
  int status = pty.finish();

  EXPECT_TRUE(sameModes(pty.modes(), foundModes()));
  switch (c.end) {
    case End::Normal:
      EXPECT_TRUE(exitedWith(status, 0));
      break;
    case End::Signal:
      EXPECT_TRUE(killedBy(status, c.signal));
      break;
    case End::Abort:
      EXPECT_TRUE(killedBy(status, SIGABRT));
      break;
    case End::UncaughtException:
      EXPECT_TRUE(exitedWith(status, 70));
      break;
    case End::Fault:
      // Killed by the fault, or ended by the address sanitizer's report of it.
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) ||
                  (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 91))
          << status;
      break;
    case End::Exit:
      EXPECT_TRUE(exitedWith(status, 3));
      break;
  }
  // The last screen stays; the shell gets its cursor back on a fresh line below.
  EXPECT_EQ(pty.screen.rowText(1), "READY");
  EXPECT_EQ(pty.screen.rgb(1, 1).background, (VtermScreen::Rgb{0, 0, 170}));
  EXPECT_TRUE(pty.screen.cursorVisible());
  EXPECT_EQ(pty.screen.cursorRow(), 26);
  EXPECT_EQ(pty.screen.cursorColumn(), 1);
  EXPECT_EQ(pty.screen.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_TRUE(gameModesOff(pty.screen));
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, RestoresModes,
    testing::Values(EndCase{"NormalEnd", End::Normal, 0}, EndCase{"Sigterm", End::Signal, SIGTERM},
                    EndCase{"Sigint", End::Signal, SIGINT}, EndCase{"Sighup", End::Signal, SIGHUP},
                    EndCase{"Sigquit", End::Signal, SIGQUIT},
                    EndCase{"CrashSignalSent", End::Signal, SIGILL},
                    EndCase{"Abort", End::Abort, 0},
                    EndCase{"UncaughtException", End::UncaughtException, 0},
                    EndCase{"Fault", End::Fault, 0}, EndCase{"ExitWithoutEnd", End::Exit, 0}),
    [](const auto& param) { return param.param.name; });

// An exception that is not the game's own ends with status 70 and one line
// on standard error, which is the terminal again by then: below the screen.
TEST(TerminalSession, ForeignExceptionEndsWithOneLineAndStatus70) {
  PtyChild pty(30, 80);
  pty.start([](int report) {
    return withReadyShown([report](platform::Platform& p, auto&) {
      std::fputs("silenced while the game runs\n", stderr);
      std::fflush(stderr);
      waitForKey(p, report, platform::characterKey('q'));
      throwPastNoexcept();
      return 93;
    });
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY"));
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 70));
  EXPECT_TRUE(sameModes(pty.modes(), foundModes()));
  EXPECT_EQ(pty.screen.rowText(1), "READY");
  EXPECT_EQ(pty.screen.rowText(26), "vornakester: stopped by an internal error: not caught");
  EXPECT_EQ(pty.screen.rowText(27), "");
  EXPECT_EQ(pty.screen.text().find("silenced"), std::string::npos);
}

TEST(TerminalSession, NoControllingTerminalGivesNoSessionAndAReason) {
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // a new session has no controlling terminal
    std::string error;
    auto session = openSession(error);
    _exit(session ? 1 : error.find("/dev/tty") == std::string::npos ? 2 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a session was opened; 2: the reason is missing";
}

// A game started with hang-ups ignored must not spin once its terminal is
// gone: it ends, with status 1.
TEST(TerminalSession, ClosedTerminalEndsAGameThatIgnoresHangUps) {
  PtyChild pty(25, 80);
  pty.start([](int report) {
    signal(SIGHUP, SIG_IGN);
    return showReadyUntilQ(report);
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY"));
  int status = pty.closeTerminal();
  EXPECT_TRUE(exitedWith(status, 1));
}

// For states seen only in /proc: checks every few milliseconds, at most 10 s.
bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    usleep(5000);
  }
  return false;
}

// Whether the process sleeps in a write to the terminal at path (or opened
// as /dev/tty).
bool blockedWritingTo(pid_t pid, const std::string& path) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fd;
  if (!(syscall >> number >> fd) || number != SYS_write) return false;
  std::error_code error;
  auto target = std::filesystem::read_symlink(
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(std::stol(fd, nullptr, 16)), error);
  return !error && (target == path || target == "/dev/tty");
}

// Whether the process runs still: neither gone nor a zombie.
bool processRuns(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

// Whether a signal sent to the process waits, blocked, to be delivered.
bool signalPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("ShdPnd:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  }
  return false;
}

// A signal that comes while the normal way out restores the terminal waits
// until the modes are back, and then ends the game as it asked.
TEST(TerminalSession, SignalDuringTheRestoreOnTheWayOutWaitsForIt) {
  PtyChild pty(25, 80);
  pty.start([](int report) {
    return withReadyShown([report](platform::Platform& p, auto& session) {
      waitForKey(p, report, platform::characterKey('q'));
      // The restore's first write now blocks until the test lets output flow.
      tcflow(STDOUT_FILENO, TCOOFF);
      writeString(report, "closing\n");
      session.reset();
      return 0;
    });
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY"));
  pty.type("q");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find("closing") != std::string::npos; }));
  pid_t game = pty.gamePid();
  std::string tty = pty.terminalPath();
  ASSERT_TRUE(eventually([&] { return blockedWritingTo(game, tty); }));
  pty.signalGame(SIGTERM);
  // Delivered at once (the fault: the game dies mid-restore) or held back.
  ASSERT_TRUE(eventually([&] { return signalPending(game, SIGTERM) || !processRuns(game); }));
  pty.resumeOutput();
  int status = pty.finish();
  EXPECT_TRUE(killedBy(status, SIGTERM));
  EXPECT_TRUE(pty.terminalGivenBack());
}

// A report for a pipe whose reader has gone is lost, and that is all: the
// program is not killed by SIGPIPE and ends as it would have.
TEST(TerminalSession, ReportToAClosedPipeIsNoSecondFault) {
  PtyChild pty(25, 80);
  pty.start([](int) {
    int fds[2];
    if (pipe(fds) != 0) return 91;
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    return inSession([](platform::Platform& p, auto& session) {
      p.display.reportLine("Disk full in module VORNAKES at address 0001:0002");
      session.reset();
      return 0;
    });
  });
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
  EXPECT_TRUE(sameModes(pty.modes(), foundModes()));
}

// Ctrl+Z hands the terminal back to the shell and stops the game; when the
// shell continues it, raw mode and the whole screen come back.
// The game's terminal modes (keypad, kitty flags, title, cursor colour) go
// and come back with it.
TEST(TerminalSession, CtrlZStopsWithTheTerminalRestoredAndResumesWithARedraw) {
  PtyChild pty(25, 80);
  takeEverything(pty);
  pty.start([](int report) {
    asATerminalThatTakesEverything();
    return showReadyUntilQ(report);
  });

  ASSERT_TRUE(pty.showsOnFirstRow("READY"));
  EXPECT_TRUE(gameModesOn(pty.screen));
  pty.type("\x1b[122;5u");  // Ctrl+Z as the kitty protocol sends it
  EXPECT_EQ(pty.stopped(), "stopped, modes restored\n");
  EXPECT_TRUE(pty.screen.cursorVisible());
  EXPECT_TRUE(gameModesOff(pty.screen));
  EXPECT_EQ(pty.screen.title(), "shell");

  pty.screen.feed("\x1b[H\x1b[2J");  // the shell's output covers the game
  pty.type("fg\n");
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_FALSE(pty.modes().c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_TRUE(gameModesOn(pty.screen));
  pty.type("\x1b[113u");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
  EXPECT_TRUE(sameModes(pty.modes(), foundModes()));
  EXPECT_TRUE(gameModesOff(pty.screen));
  EXPECT_EQ(pty.results, "c113 \n");  // Ctrl+Z is no key
}

}  // namespace
