// The session on a real pseudo-terminal: each test runs it in a forked game
// process under a small shell whose controlling terminal is the pty, and
// reads what it draws through a libvterm model on the master side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <stdexcept>

#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/kitty_keys.h"
#include "platform/terminal/session.h"
#include "tests/support/vterm_screen.h"

namespace {

using namespace std::chrono_literals;
using platform::Cell;
using platform::Cells;
using platform::CursorView;
using platform::Key;
using platform::KeyKind;
using platform::terminal::openSession;
using testing_support::VtermScreen;

constexpr platform::Nanos kMs = 1'000'000;
// Frames as the game presents them once it has cleared the whole screen.
const platform::ScreenHistory kCleared{true, {}, {}};

// Modes a player's terminal might be found in: cooked, with a few settings
// that differ from the defaults so that a restore to defaults shows.
termios foundModes() {
  termios t{};
  cfmakeraw(&t);
  t.c_iflag = ICRNL | IXON | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | HUPCL;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  t.c_cc[VINTR] = 3;
  t.c_cc[VQUIT] = 28;
  t.c_cc[VERASE] = 8;
  t.c_cc[VKILL] = 21;
  t.c_cc[VEOF] = 4;
  t.c_cc[VSUSP] = 26;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetspeed(&t, B38400);
  return t;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

Cells frameWithText(std::string_view text, std::uint8_t attr = 0x1E) {
  Cells cells;
  cells.fill(Cell{' ', 7});
  for (std::size_t i = 0; i < text.size(); ++i)
    cells[i] = {static_cast<std::uint8_t>(text[i]), attr};
  return cells;
}

void writeString(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    if (key.kind == KeyKind::Character)
      text += "c" + std::to_string(key.ch) + " ";
    else
      text += "k" + std::to_string(static_cast<int>(key.kind)) + " ";
  }
  return text;
}

// Keys until one of them is the wanted one; everything received is reported.
void waitForKey(platform::Platform& p, int report, Key wanted) {
  for (;;) {
    auto keys = p.keyboard.waitForKeys(std::nullopt);
    writeString(report, describe(keys) + "\n");
    for (const Key& key : keys)
      if (key == wanted) return;
  }
}

// A pseudo-terminal with a shell and a game in it. The child plays a
// job-control shell: the session leader that owns the pty, running the game
// in a process group of its own in the foreground. It reports how the game
// stopped or ended and then stays, for a session leader's exit hangs the
// terminal up and discards output still on its way to the master.
// The game process of most tests: opens the session, shows READY on the
// first row and waits for q.
int showUntilQ(int report, const Cells& cells,
               const platform::terminal::SessionOptions& options = {}) {
  std::string error;
  auto session = openSession(error, options);
  if (!session) return 90;
  platform::Platform p = session->platform();
  p.display.present(cells, CursorView{}, kCleared);
  waitForKey(p, report, platform::characterKey('q'));
  return 0;
}

int showReadyUntilQ(int report) { return showUntilQ(report, frameWithText("READY")); }

class PtyChild {
 public:
  // utf8 false: an 8-bit terminal.
  PtyChild(int rows, int columns, termios modes = foundModes(), bool utf8 = true)
      : screen(rows, columns, utf8) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    if (openpty(&master_, &slave_, nullptr, &modes, &size) != 0)
      throw std::runtime_error("openpty");
    results_ = makePipe();
    shell_ = makePipe();
  }

  ~PtyChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, results_.read, results_.write, shell_.read, shell_.write})
      if (fd >= 0) close(fd);
  }

  // Runs body as the game, with the pty as its terminal, standard input,
  // output and error; it reports through the given descriptor, and its
  // return value is the game's exit status.
  void start(const std::function<int(int report)>& body, bool quietStderr = false) {
    // A body that ends by exit() flushes the stdio buffers it inherited: they
    // must not carry the runner's pending output onto the game's terminal.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      close(results_.read);
      close(shell_.read);
      // The child must never return into the test runner.
      try {
        _exit(runShell(body, quietStderr));
      } catch (...) {
        _exit(99);
      }
    }
    close(slave_);
    close(results_.write);
    close(shell_.write);
    slave_ = results_.write = shell_.write = -1;
  }

  // Reads what the game draws and what it and the shell report until the
  // condition holds (true) or the time runs out (false).
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fds[3] = {{master_, POLLIN, 0}, {results_.read, POLLIN, 0}, {shell_.read, POLLIN, 0}};
      if (poll(fds, 3, static_cast<int>(left.count())) <= 0) continue;
      char buffer[8192];
      if (fds[0].revents) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) screen.feed({buffer, static_cast<std::size_t>(n)});
        std::string answers = screen.takeAnswers();
        if (dropCursorAnswers)
          answers = std::regex_replace(answers, std::regex("\x1b\\[[0-9]+;[0-9]+R"), "");
        heldAnswers += answers;
        if (!holdAnswers) releaseAnswers();
      }
      for (auto [pipe, text] : {std::pair{&results_, &results}, std::pair{&shell_, &shellSaid_}}) {
        if (!fds[pipe == &results_ ? 1 : 2].revents) continue;
        ssize_t n = read(pipe->read, buffer, sizeof buffer);
        if (n > 0) text->append(buffer, static_cast<std::size_t>(n));
        if (n <= 0) {  // closed: poll no more
          close(pipe->read);
          pipe->read = -1;
        }
      }
    }
    return true;
  }

  bool showsOnFirstRow(std::string_view text) {
    return waitUntil([&] { return screen.rowText(1) == text; });
  }

  // Waits for the game to end and for all it wrote; its wait status.
  int finish() {
    std::size_t at = std::string::npos;
    bool ended = waitUntil([&] {
      at = shellSaid_.find("ended ");
      return at != std::string::npos && screen.title() == "ended";
    });
    EXPECT_TRUE(ended) << "the game did not end; the shell said: " << shellSaid_;
    return ended ? std::atoi(shellSaid_.c_str() + at + 6) : -1;
  }

  // What the shell said when the game stopped, once it did.
  std::string stopped() {
    waitUntil([&] { return shellSaid_.find('\n') != std::string::npos; });
    return shellSaid_;
  }

  void type(std::string_view bytes) { writeString(master_, bytes); }

  // The terminal's answers to the game's questions go back to it at once,
  // unless they are held: then they wait in heldAnswers until released.
  // Its answers to where the cursor is are dropped when so asked.
  bool holdAnswers = false;
  bool dropCursorAnswers = false;
  std::string heldAnswers;
  void releaseAnswers() {
    type(heldAnswers);
    heldAnswers.clear();
  }

  // As when the terminal window is closed: the game's terminal hangs up.
  // Returns the game's wait status.
  int closeTerminal() {
    close(master_);
    master_ = -1;
    std::size_t at = std::string::npos;
    bool ended = waitUntil([&] { return (at = shellSaid_.find("ended ")) != std::string::npos; });
    EXPECT_TRUE(ended) << "the game did not end; the shell said: " << shellSaid_;
    return ended ? std::atoi(shellSaid_.c_str() + at + 6) : -1;
  }

  // Like the terminal driver: a signal to the foreground process group.
  void signalGame(int signal) { kill(-tcgetpgrp(master_), signal); }

  // The game leads the foreground process group.
  pid_t gamePid() const { return tcgetpgrp(master_); }
  std::string terminalPath() const { return ptsname(master_); }

  // Lets output stopped by tcflow(TCOOFF) flow again.
  void resumeOutput() {
    int fd = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(tcflow(fd, TCOON), 0);
    close(fd);
  }

  void resize(int rows, int columns) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    screen.resize(rows, columns);
  }

  termios modes() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }

  VtermScreen screen;
  std::string results;

 private:
  struct Pipe {
    int read = -1;
    int write = -1;
  };

  static Pipe makePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    return {fds[0], fds[1]};
  }

  int runShell(const std::function<int(int report)>& body, bool quietStderr) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    signal(SIGTTOU, SIG_IGN);
    signal(SIGHUP, SIG_IGN);  // to tell how the game ended when the terminal is closed
    Pipe gate = makePipe();
    pid_t game = fork();
    if (game == 0) {
      setpgid(0, 0);
      char go;
      if (read(gate.read, &go, 1) != 1) return 81;
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      // As a game started from an interactive shell: a test runner started
      // in the background would pass SIGINT and SIGQUIT on ignored.
      for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU}) signal(s, SIG_DFL);
      close(shell_.write);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      dup2(quietStderr ? open("/dev/null", O_WRONLY) : slave_, STDERR_FILENO);
      _exit(body(results_.write));
    }
    close(results_.write);
    setpgid(game, game);
    tcsetpgrp(slave_, game);
    if (write(gate.write, "g", 1) != 1) return 82;
    for (;;) {
      int status = 0;
      if (waitpid(game, &status, WUNTRACED) != game) return 83;
      tcsetpgrp(slave_, getpgrp());
      if (!WIFSTOPPED(status)) {
        // Written after all the game wrote, so it arrives after it too.
        writeString(slave_, "\x1b]2;ended\x07");
        writeString(shell_.write, "ended " + std::to_string(status) + "\n");
        for (;;) pause();
      }
      termios found{};
      tcgetattr(slave_, &found);
      writeString(shell_.write, sameModes(found, foundModes()) ? "stopped, modes restored\n"
                                                               : "stopped, modes not restored\n");
      // The command that continues the game, read in the shell's own modes.
      char line[64];
      if (read(slave_, line, sizeof line) <= 0) return 84;
      tcsetpgrp(slave_, game);
      kill(-game, SIGCONT);
    }
  }

  int master_ = -1;
  int slave_ = -1;
  Pipe results_;
  Pipe shell_;
  std::string shellSaid_;
  pid_t pid_ = -1;
};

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
        std::string error;
        auto session = openSession(error);
        if (!session) return 90;
        platform::Platform p = session->platform();
        p.display.present(frameWithText("READY"), CursorView{2, 5, true, true}, kCleared);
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
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      break;
    case End::Signal:
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      break;
    case End::Abort:
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
      break;
    case End::UncaughtException:
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 70) << status;
      break;
    case End::Fault:
      // Killed by the fault, or ended by the address sanitizer's report of it.
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) ||
                  (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 91))
          << status;
      break;
    case End::Exit:
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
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
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    platform::Platform p = session->platform();
    p.display.present(frameWithText("READY"), CursorView{}, kCleared);
    std::fputs("silenced while the game runs\n", stderr);
    std::fflush(stderr);
    waitForKey(p, report, platform::characterKey('q'));
    throwPastNoexcept();
    return 93;
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY"));
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 70) << status;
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

TEST(TerminalSession, TooSmallTerminalShowsBothSizesAndWaitsUntilItFits) {
  PtyChild pty(20, 60);
  pty.start([](int report) {
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    platform::Platform p = session->platform();
    p.display.present(frameWithText("READY"), CursorView{}, kCleared);
    winsize size{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    writeString(report, "presented at " + std::to_string(size.ws_col) + "x" +
                            std::to_string(size.ws_row) + "\n");
    waitForKey(p, report, platform::characterKey('q'));
    return 0;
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
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The player cannot see the game to answer it, so Ctrl+C ends it as an
// interrupt, with the terminal given back.
TEST(TerminalSession, CtrlCWhileTooSmallInterrupts) {
  PtyChild pty(24, 80);
  pty.start([](int) {
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    session->platform().display.present(frameWithText("READY"), CursorView{}, kCleared);
    return 0;
  });
  ASSERT_TRUE(pty.waitUntil([&] {
    return pty.screen.words().find("80 columns by 24 rows") != std::string::npos;
  })) << pty.screen.text();
  pty.type("\x03");
  int status = pty.finish();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_TRUE(sameModes(pty.modes(), foundModes()));
  EXPECT_TRUE(pty.screen.cursorVisible());
}

TEST(TerminalSession, DeliversDecodedKeysAndTheLoneEscAfterItsPause) {
  PtyChild pty(25, 80);
  pty.start([](int report) {
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    platform::Platform p = session->platform();
    p.display.present(frameWithText("READY"), CursorView{}, kCleared);
    waitForKey(p, report, {KeyKind::Enter, 0});
    p.display.bell();
    waitForKey(p, report, platform::characterKey('q'));
    return 0;
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY"));
  pty.type("a\x1b[A\xc3\xa9\x1b[1;5D");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find("k13") != std::string::npos; }))
      << pty.results;
  pty.type("\x1b");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find("k4 \n") != std::string::npos; }))
      << pty.results;
  pty.type("\r");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.screen.bells() == 1; }));
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::string all = pty.results;
  std::erase(all, '\n');
  EXPECT_EQ(all, "c97 k7 c130 k13 k4 k1 c113 ");  // a, Up, é, Ctrl+Left, Esc, Enter, q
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
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

// A game that waits costs no processor time: the wait sleeps in the system.
TEST(TerminalSession, WaitSleepsUntilTheDeadline) {
  PtyChild pty(25, 80);
  pty.start([](int report) {
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    platform::Platform p = session->platform();
    p.display.present(frameWithText("READY"), CursorView{3, 3, true, false}, kCleared);
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    platform::Nanos start = p.clock.now();
    auto keys = p.keyboard.waitForKeys(start + 300 * kMs);
    platform::Nanos waited = p.clock.now() - start;
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    auto micros = [](const rusage& u) {
      return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1'000'000 + u.ru_utime.tv_usec +
             u.ru_stime.tv_usec;
    };
    writeString(report, "keys " + std::to_string(keys.size()) + " waited " +
                            std::to_string(waited / kMs) + " cpu " +
                            std::to_string((micros(after) - micros(before)) / 1000));
    return 0;
  });
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  int keys = -1, waited = -1, cpu = -1;
  ASSERT_EQ(std::sscanf(pty.results.c_str(), "keys %d waited %d cpu %d", &keys, &waited, &cpu), 3)
      << pty.results;
  EXPECT_EQ(keys, 0);
  EXPECT_GE(waited, 300);
  EXPECT_LT(waited, 2000);
  EXPECT_LE(cpu, 20);
}

struct OutputCase {
  const char* name;
  bool stdoutIsPipe;
  std::string expected;
};
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class ReportsLines : public testing::TestWithParam<OutputCase> {};

// The run-time error report goes to a redirected standard output as a plain
// line; on the terminal it is part of the screen already.
TEST_P(ReportsLines, OnlyWhenStandardOutputIsNotTheTerminal) {
  const OutputCase& c = GetParam();
  PtyChild pty(25, 80);
  pty.start([&c](int report) {
    if (c.stdoutIsPipe) dup2(report, STDOUT_FILENO);
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    platform::Platform p = session->platform();
    p.display.reportLine("Input past end of file in module VORNAKES at address 0001:0002");
    return p.interactive ? 10 : 11;
  });
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), c.stdoutIsPipe ? 11 : 10) << "10: interactive, 11: not";
  EXPECT_EQ(pty.results, c.expected);
  // Nothing was drawn: neither the line nor any message of the sound libraries.
  EXPECT_EQ(pty.screen.text(), std::string(25 * 80, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, ReportsLines,
    testing::Values(OutputCase{"OnTheTerminal", false, ""},
                    OutputCase{"Redirected", true,
                               "Input past end of file in module VORNAKES at address 0001:0002\n"}),
    [](const auto& param) { return param.param.name; });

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
  std::string error;
  auto session = openSession(error);
  if (!session) return 90;
  platform::Platform p = session->platform();
  writeString(report, startOf(p));
  waitForKey(p, report, platform::characterKey('q'));
  return 0;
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
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
    auto started = std::chrono::steady_clock::now();
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    platform::Platform p = session->platform();
    // The seed's time was read before the wait for the answer, not after it.
    auto hundredths = [](const platform::TimeOfDay& t) {
      return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
    };
    constexpr int kDay = 24 * 3600 * 100;
    int seedLag = (hundredths(p.clock.timeOfDay()) - hundredths(p.startTime.value()) + kDay) % kDay;
    writeString(report, startOf(p) + "took " + std::to_string(took.count()) + "\n" +
                            (seedLag >= 9 ? "seed first\n" : "seed late\n"));
    p.display.present(frameWithText("READY"), CursorView{}, platform::ScreenHistory{});
    waitForKey(p, report, platform::characterKey('q'));
    return 0;
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_EQ(pty.screen.rowText(2), "");
  pty.releaseAnswers();
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  int took = -1;
  ASSERT_EQ(std::sscanf(pty.results.c_str(), "start 1,1\ntook %d\n", &took), 1) << pty.results;
  EXPECT_NE(pty.results.find("\nseed first\n"), std::string::npos) << pty.results;
  EXPECT_EQ(pty.results.substr(pty.results.find("c")), "c113 \n");
  EXPECT_LT(took, 1000);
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
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    platform::Platform p = session->platform();
    p.display.present(frameWithText("READY"), CursorView{}, kCleared);
    waitForKey(p, report, platform::characterKey('q'));
    // The restore's first write now blocks until the test lets output flow.
    tcflow(STDOUT_FILENO, TCOOFF);
    writeString(report, "closing\n");
    session.reset();
    return 0;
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
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(sameModes(pty.modes(), foundModes()));
  EXPECT_TRUE(pty.screen.cursorVisible());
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
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    session->platform().display.reportLine("Disk full in module VORNAKES at address 0001:0002");
    session.reset();
    return 0;
  });
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(sameModes(pty.modes(), foundModes()));
  EXPECT_TRUE(gameModesOff(pty.screen));
  EXPECT_EQ(pty.results, "c113 \n");  // Ctrl+Z is no key
}

namespace more {

using platform::terminal::kAsciiGlyphsAdvice;

// What the terminal answers of the start-up questions: where the cursor is
// (twice: before and after the probe glyph), whether it speaks the kitty
// keyboard protocol, and its device attributes.
enum class Answers { Everything, OnlyDeviceAttributes, Nothing };

struct AnswersCase {
  const char* name;
  Answers answers;
  std::string start;  // where the game starts: below the shell's three lines, if it can tell
  bool kitty;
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
  pty.start([](int report) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto started = std::chrono::steady_clock::now();
    std::string error;
    auto session = openSession(error);
    if (!session) return 90;
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    platform::Platform p = session->platform();
    writeString(report, startOf(p) + "took " + std::to_string(took.count()) + "\n");
    p.display.present(frameWithText("READY"), CursorView{}, kCleared);
    waitForKey(p, report, platform::characterKey('q'));
    return 0;
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_EQ(pty.screen.kittyFlags().size(), c.kitty ? 1u : 0u);
  // A Shift press alone (with its release) is a key that types nothing.
  pty.type(c.kitty ? "\x1b[57441u\x1b[57441;1:3u" : "x");
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find(" \n") != std::string::npos; }))
      << pty.results;
  pty.type(c.kitty ? "\x1b[113u" : "q");
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
    testing::Values(AnswersCase{"TerminalAnswersEverything", Answers::Everything, "start 4,1\n",
                                true},
                    AnswersCase{"TerminalAnswersOnlyTheDeviceAttributes",
                                Answers::OnlyDeviceAttributes, "start 1,1\n", false},
                    AnswersCase{"TerminalNeverAnswers", Answers::Nothing, "start 1,1\n", false}),
    [](const auto& param) { return param.param.name; });

struct TitleCase {
  const char* term;
  bool title;
};

// The title is set, and the terminal's own pushed and popped, only where the
// terminal surely takes it: its terminfo entry has a status line, or it is
// xterm or says it is.
TEST(TerminalSession, TitleOnlyWhereTheTerminalTakesIt) {
  const TitleCase cases[] = {
      {"xterm-256color", true}, {"st-256color", true}, {"linux", false},
      {"vt100", false},         {"screen", false},     {"no-such-terminal", false},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.term);
    PtyChild pty(25, 80);
    pty.screen.feed("\x1b]2;shell\x1b\\");
    pty.start([&c](int report) {
      setenv("TERM", c.term, 1);
      return showReadyUntilQ(report);
    });
    ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
    EXPECT_EQ(pty.screen.title(), c.title ? "Vornakester" : "shell");
    EXPECT_EQ(pty.screen.titleStack().size(), c.title ? 1u : 0u);
    pty.type("q");
    int status = pty.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(pty.screen.titleStack().empty());
  }
}

// In an 8-bit terminal the probe glyph takes two columns: the game draws
// with plain ASCII stand-ins, and says at the end how to get the full picture.
TEST(TerminalSession, EightBitTerminalGetsTheAsciiStandInsAndTheAdviceAtTheEnd) {
  PtyChild pty(30, 80, foundModes(), false);
  pty.start([](int report) {
    Cells cells = frameWithText("READY");
    cells[80] = {0xDB, 7};  // full block
    cells[81] = {0xC4, 7};  // box line
    cells[82] = {0x82, 7};  // é
    return showUntilQ(report, cells);
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_EQ(pty.screen.rowText(2), "#-e");
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(pty.screen.rowText(1), "READY");
  std::string advice(kAsciiGlyphsAdvice);
  EXPECT_NE(pty.screen.words().find(advice), std::string::npos) << pty.screen.text();
  EXPECT_EQ(pty.screen.words().find(advice), pty.screen.words().rfind(advice)) << "once";
}

// In a UTF-8 terminal the code page's glyphs are drawn, and nothing is said.
TEST(TerminalSession, Utf8TerminalGetsTheCodePageGlyphs) {
  PtyChild pty(30, 80);
  pty.start([](int report) {
    Cells cells = frameWithText("READY");
    cells[80] = {0xDB, 7};
    return showUntilQ(report, cells);
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  EXPECT_EQ(pty.screen.rowText(2), "\u2588");
  pty.type("q");
  pty.finish();
  EXPECT_EQ(pty.screen.words().find("ASCII"), std::string::npos) << pty.screen.text();
}

struct ColourCase {
  const char* name;
  const char* colorterm;
  std::optional<platform::terminal::ColourMode> chosen;  // --colours
  bool exact;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ColourModes : public testing::TestWithParam<ColourCase> {};

// With exact colours the cells are the PC's, and the terminal beyond the
// grid is black, also where a resize has uncovered more of it; the
// terminal's own colours are left alone otherwise. NO_COLOR changes nothing.
TEST_P(ColourModes, FromTheTerminalOrTheOption) {
  const ColourCase& c = GetParam();
  PtyChild pty(30, 100);
  pty.start([&c](int report) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", c.colorterm, 1);
    setenv("NO_COLOR", "1", 1);
    return showUntilQ(report, frameWithText("READY", 0x16), {c.chosen});  // brown on blue
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY")) << pty.screen.text();
  auto beyondIsBlack = [&] {
    for (auto [row, column] : {std::pair{1, 81},
                               {25, 100},
                               {26, 1},
                               {pty.screen.rows(), 100},
                               {pty.screen.rows(), pty.screen.columns()}}) {
      VtermScreen::CellRgb shown = pty.screen.rgb(row, column);
      if (!shown.directBackground || !(shown.background == VtermScreen::Rgb{0, 0, 0})) return false;
    }
    return true;
  };
  VtermScreen::CellRgb brown = pty.screen.rgb(1, 1);
  if (c.exact) {
    EXPECT_TRUE(brown.direct);
    EXPECT_EQ(brown.foreground, (VtermScreen::Rgb{170, 85, 0}));
    EXPECT_EQ(brown.background, (VtermScreen::Rgb{0, 0, 170}));
    EXPECT_TRUE(beyondIsBlack()) << pty.screen.text();
    pty.resize(35, 110);
    EXPECT_TRUE(pty.waitUntil(beyondIsBlack)) << "after a resize";
  } else {
    EXPECT_FALSE(brown.direct);
    EXPECT_EQ(pty.screen.cell(1, 1).foreground, 3);
    EXPECT_EQ(pty.screen.cell(1, 1).background, 4);
    EXPECT_FALSE(pty.screen.rgb(26, 1).directBackground);
    EXPECT_EQ(pty.screen.cursorColour(), "");
  }
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, ColourModes,
    testing::Values(ColourCase{"TruecolorTerminal", "truecolor", std::nullopt, true},
                    ColourCase{"SixteenColourTerminal", "", std::nullopt, false},
                    ColourCase{"AnsiChosen", "truecolor", platform::terminal::ColourMode::Ansi16,
                               false},
                    ColourCase{"VgaChosen", "", platform::terminal::ColourMode::Exact, true}),
    [](const auto& param) { return param.param.name; });

}  // namespace more

}  // namespace
