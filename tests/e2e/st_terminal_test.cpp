// The real binary in a real terminal emulator, st, on a virtual X display:
// keys pressed on its window (xdotool) reach the game as st sends them. The
// game cannot be read off st's screen, so the test makes the outcome show in
// how the game ends: the edit, if every key works, leaves the choice that
// ends the game, and anything else is a choice the game asks again for.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/game_fixture.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kSt = "/usr/bin/st";
constexpr const char* kXdotool = "/usr/bin/xdotool";

// A program of the test's own, ended and reaped when the test ends.
class Child {
 public:
  Child(const std::vector<std::string>& command, const std::string& directory,
        const std::vector<std::pair<std::string, std::string>>& environment, int keepFd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      if (chdir(directory.c_str()) != 0) _exit(126);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd) close(fd);
      std::vector<char*> argv;
      for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Xvfb picks a free display and writes its number to the pipe once it is ready.
std::string startXvfb(std::unique_ptr<Child>& xvfb) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  xvfb = std::make_unique<Child>(
      std::vector<std::string>{kXvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "1024x768x24", "-nolisten", "tcp"},
      "/", std::vector<std::pair<std::string, std::string>>{}, fds[1]);
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

using StTerminal = GameTest;

TEST_F(StTerminal, InsertDeleteAndCtrlEndEditAsInXterm) {
  for (const char* tool : {kXvfb, kSt, kXdotool})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";

  std::unique_ptr<Child> xvfb;
  std::string display = startXvfb(xvfb);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";

  // st's shell command notes the terminal's device, runs the game, and notes
  // how it ended and what it said on standard error. The game gets no X
  // display: it needs none, and with one SDL's D-Bus use leaves an
  // allocation that the leak checker of the sanitizer build reports.
  Child st({kSt, "-g", "80x25", "-e", "/bin/sh", "-c",
            "tty > tty.txt; env -u DISPLAY -u WINDOWID \"$0\" 2> stderr.txt; echo $? > status.txt",
            VORNAKESTER_BINARY},
           folder_.path(),
           {{"DISPLAY", display}, {"LANG", "C.UTF-8"}, {"SDL_AUDIODRIVER", "dummy"}});

  // The keys are pressed once the game has the terminal in raw mode, so
  // that none of them is taken by the line discipline.
  std::string tty;
  ASSERT_TRUE(waitUntil(
      [&] {
        if (!std::filesystem::exists(file("tty.txt"))) return false;
        tty = readFile("tty.txt");
        if (tty.empty() || tty.back() != '\n') return false;
        tty.pop_back();
        int fd = open(tty.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return false;
        termios modes{};
        bool raw = tcgetattr(fd, &modes) == 0 && !(modes.c_lflag & ICANON);
        close(fd);
        return raw;
      },
      10s))
      << "the game never set its terminal (" << tty << ") to raw mode";

  // At the welcome prompt: 4321, Ctrl+End after the 4 leaves 4; Insert,
  // then 0 and 7 before it give 074; Delete on the 7 leaves 04, which is 4,
  // the choice that ends the game. Without any one of the three keys the
  // entry is 04321, 0 or 074, and the prompt asks again.
  std::string xdotool = "DISPLAY=" + display + " " + kXdotool;
  // The display is the test's own: st's is the only window on it.
  ASSERT_EQ(
      std::system((xdotool + " search --sync --class st"
                             " windowfocus --sync key --delay 40 4 3 2 1 Left Left Left ctrl+End "
                             "Home Insert 0 7 Left Delete Return >/dev/null 2>&1")
                      .c_str()),
      0);
  // The keys came before the intro's picture, so they wait in the queue; F5,
  // a key the game does not use, ends the picture's wait and the end screen's.
  bool ended = waitUntil(
      [&] {
        std::system((xdotool + " key F5 >/dev/null 2>&1").c_str());
        return std::filesystem::exists(file("status.txt")) && !readFile("status.txt").empty();
      },
      20s);
  ASSERT_TRUE(ended) << "the game did not take the edited choice 4";
  EXPECT_EQ(readFile("status.txt"), "0\n") << readFile("stderr.txt");
}

}  // namespace
