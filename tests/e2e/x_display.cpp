/*
 * Runs helper programs in forked children, brings up a virtual X display and polls for states that
 * announce themselves in no other way. startXvfb hands the display's process to the caller's
 * Child, so the display lasts no longer than that object. pollUntil carries both the wait for a
 * child's end and the check of a terminal's modes.
 */
#include "tests/e2e/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

using namespace std::chrono_literals;

Child::Child(const std::vector<std::string>& command, const std::string& directory,
             const std::vector<std::pair<std::string, std::string>>& environment, int keepFd) {
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    // _exit rather than exit, so that the fork does not run the test runner's exit handlers or
    // flush its inherited buffers.
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // The default keepFd of -1 matches no descriptor, so 3 to 1023 are all closed. If null is
    // among them, its copies on 0 to 2 stay open.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keepFd) close(fd);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

// Asked to end, then made to: kitty can take SIGTERM as a request to close
// its windows that it does not grant at once.
Child::~Child() {
  // After a failed fork pid_ is -1, and kill(-pid_) would aim at process 1.
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  int status = 0;
  if (!pollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5s)) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
}

// Xvfb picks a free display and writes its number to the pipe once it is ready.
std::string startXvfb(std::unique_ptr<Child>& xvfb) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  xvfb = std::make_unique<Child>(
      std::vector<std::string>{kXvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "1024x768x24", "-nolisten", "tcp"},
      "/", std::vector<std::pair<std::string, std::string>>{}, fds[1]);
  // With the parent's write end closed, an Xvfb that dies early gives end of file below; otherwise
  // read would block for ever.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

// The condition is tested before the clock, so even a zero timeout gives it one try.
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

bool waitForRawMode(const std::string& ttyFile, std::chrono::milliseconds timeout) {
  return pollUntil(
      [&] {
        std::ifstream in(ttyFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string tty = text.str();
        // The newline is written last; without it the path may still be incomplete.
        if (tty.empty() || tty.back() != '\n') return false;
        tty.pop_back();
        int fd = open(tty.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return false;
        termios modes{};
        bool raw = tcgetattr(fd, &modes) == 0 && !(modes.c_lflag & ICANON);
        close(fd);
        return raw;
      },
      timeout);
}

}  // namespace testing_support
