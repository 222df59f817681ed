// A pseudo-terminal with a small job-control shell and a game process in it,
// for the terminal session's tests: the game is a function run in a forked
// child whose controlling terminal is the pty, and what it draws is read
// through a libvterm model on the master side. Also how the child ended.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/session.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/vterm_screen.h"

namespace testing_support {

using namespace std::chrono_literals;
// The names the session tests (and this file's functions) use most.
using platform::Cell;
using platform::Cells;
using platform::CursorView;
using platform::Key;
using platform::KeyKind;
using platform::terminal::openSession;

inline constexpr platform::Nanos kMs = 1'000'000;
// Frames as the game presents them once it has cleared the whole screen.
inline const platform::ScreenHistory kCleared{true, {}, {}};

// Modes a player's terminal might be found in: cooked, with a few settings
// that differ from the defaults so that a restore to defaults shows.
termios foundModes();

// A frame with text on the first row from its first column, in attr.
platform::Cells frameWithText(std::string_view text, std::uint8_t attr = 0x1E);
void writeString(int fd, std::string_view text);
// Keys as a report line: c<code> for a character, k<kind> for another key.
std::string describe(const std::vector<platform::Key>& keys);
// Keys until one of them is the wanted one; everything received is reported.
void waitForKey(platform::Platform& p, int report, platform::Key wanted);

// The rest of a game process once its session is open: the session's
// platform, and the session itself, which the body may end early by
// resetting it. Returns the game's exit status.
using SessionBody = std::function<int(platform::Platform& p,
                                      std::unique_ptr<platform::terminal::Session>& session)>;
// Opens the session and runs the body; status 90 where no session opens.
int inSession(const SessionBody& body, const platform::terminal::SessionOptions& options = {});
// The same with READY on the first row shown, with the cursor given, before
// the body runs.
int withReadyShown(const SessionBody& body, const CursorView& cursor = {});

// The game process of most tests: opens the session, shows the frame and
// waits for q.
int showUntilQ(int report, const platform::Cells& cells,
               const platform::terminal::SessionOptions& options = {});
// The same with READY on the first row.
int showReadyUntilQ(int report);

// How the game ended, from its wait status, with the status in the failure.
::testing::AssertionResult exitedWith(int status, int code);
::testing::AssertionResult killedBy(int status, int signal);

// The child plays a job-control shell: the session leader that owns the
// pty, running the game in a process group of its own in the foreground. It
// reports how the game stopped or ended and then stays, for a session
// leader's exit hangs the terminal up and discards output still on its way
// to the master.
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
      if (fds[0].revents) readOutput();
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

  // Reads all the game has written so far, what is still on its way
  // through the terminal driver included: a read that finds nothing waits
  // for that.
  void readAllWritten() {
    int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    while (readOutput()) {
    }
    fcntl(master_, F_SETFL, flags);
  }

  // Waits until the game sleeps with no time limit, so that it has written
  // all its frames and holds no redraw back, then reads all it wrote.
  bool waitUntilIdle(std::chrono::milliseconds limit = 10s) {
    pid_t game = gamePid();
    auto end = std::chrono::steady_clock::now() + limit;
    while (!sleepsWithoutDeadline(game)) {
      if (std::chrono::steady_clock::now() > end) return false;
      waitUntil([] { return false; }, 10ms);  // reads what comes meanwhile
    }
    readAllWritten();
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

  // What the shell said when the game stopped, once it did, with all the
  // game wrote before it stopped read.
  std::string stopped() {
    waitUntil([&] { return shellSaid_.find('\n') != std::string::npos; });
    readAllWritten();
    return shellSaid_;
  }

  void type(std::string_view bytes) { writeString(master_, bytes); }

  // Ends a game that waits for q: by the signal, or by q where it is 0.
  // Whether it ended so.
  ::testing::AssertionResult endBy(int signal) {
    if (signal) {
      signalGame(signal);
    } else {
      type("q");
    }
    int status = finish();
    return signal ? killedBy(status, signal) : exitedWith(status, 0);
  }

  // Whether the terminal is given back: in the modes it was found in, with
  // its cursor shown.
  ::testing::AssertionResult terminalGivenBack() const {
    if (!sameModes(modes(), foundModes()))
      return ::testing::AssertionFailure() << "the modes are not as they were found";
    if (!screen.cursorVisible()) return ::testing::AssertionFailure() << "the cursor is hidden";
    return ::testing::AssertionSuccess();
  }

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
  // All the game has written to the terminal so far.
  std::size_t bytesDrawn = 0;

 private:
  struct Pipe {
    int read = -1;
    int write = -1;
  };

  static Pipe makePipe();

  // One read of the game's output into the screen, the terminal's answers
  // sent back; false when there was nothing to read.
  bool readOutput() {
    char buffer[8192];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    screen.feed({buffer, static_cast<std::size_t>(n)});
    bytesDrawn += static_cast<std::size_t>(n);
    std::string answers = screen.takeAnswers();
    if (dropCursorAnswers)
      answers = std::regex_replace(answers, std::regex("\x1b\\[[0-9]+;[0-9]+R"), "");
    heldAnswers += answers;
    if (!holdAnswers) releaseAnswers();
    return true;
  }

  int runShell(const std::function<int(int report)>& body, bool quietStderr);

  int master_ = -1;
  int slave_ = -1;
  Pipe results_;
  Pipe shell_;
  std::string shellSaid_;
  pid_t pid_ = -1;
};

}  // namespace testing_support
