/*
 * Plays a small job-control shell on the child's side of a pseudo-terminal, and supplies
 * ready-made game bodies to run under it. The shell takes the pty as its controlling terminal,
 * forks the game into its own process group and holds it at a pipe until that group is in the
 * foreground. The game's report lines go to one pipe; how it stopped or ended goes to another. The
 * bodies build on each other: showUntilQ opens a session through inSession, presents its frame and
 * stays in waitForKey until q arrives.
 */
#include "tests/support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>

#include "tests/support/pty_terminal.h"

namespace testing_support {

termios foundModes() {
  termios t{};
  cfmakeraw(&t);
  t.c_iflag = ICRNL | IXON | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | HUPCL;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  t.c_cc[VINTR] = 3;
  t.c_cc[VQUIT] = 28;
  // Erase is Ctrl-H here, where Linux's default is 127, so sameModes tells these modes from the
  // defaults.
  t.c_cc[VERASE] = 8;
  t.c_cc[VKILL] = 21;
  t.c_cc[VEOF] = 4;
  t.c_cc[VSUSP] = 26;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetspeed(&t, B38400);
  return t;
}

// Each cell starts as a space in attribute 7 before the text goes over the first ones; the index
// is not checked, so the text must fit in the frame.
Cells frameWithText(std::string_view text, std::uint8_t attr) {
  Cells cells;
  cells.fill(Cell{' ', 7});
  for (std::size_t i = 0; i < text.size(); ++i)
    cells[i] = {static_cast<std::uint8_t>(text[i]), attr};
  return cells;
}

// A write may take only part of the text, so the rest is offered again. An error ends the loop
// silently, with the remainder unsent.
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

// Each batch is reported before it is searched, so the wanted key shows in the report too, and
// keys after it in the same batch are reported but not acted on.
void waitForKey(platform::Platform& p, int report, Key wanted) {
  for (;;) {
    auto keys = p.keyboard.waitForKeys(std::nullopt);
    writeString(report, describe(keys) + "\n");
    for (const Key& key : keys)
      if (key == wanted) return;
  }
}

int inSession(const SessionBody& body, const platform::terminal::SessionOptions& options) {
  std::string error;
  auto session = openSession(error, options);
  if (!session) return 90;
  platform::Platform p = session->platform();
  // The session is destroyed on return, unless the body reset it earlier; this has to happen
  // before runShell hands the status to _exit, which runs no destructors.
  return body(p, session);
}

int withReadyShown(const SessionBody& body, const CursorView& cursor) {
  return inSession([&](platform::Platform& p, auto& session) {
    p.display.present(frameWithText("READY"), cursor, kCleared);
    return body(p, session);
  });
}

int showUntilQ(int report, const Cells& cells, const platform::terminal::SessionOptions& options) {
  return inSession(
      [&](platform::Platform& p, auto&) {
        p.display.present(cells, CursorView{}, kCleared);
        waitForKey(p, report, platform::characterKey('q'));
        return 0;
      },
      options);
}

int showReadyUntilQ(int report) { return showUntilQ(report, frameWithText("READY")); }

::testing::AssertionResult exitedWith(int status, int code) {
  // Exit code 90 arrives as wait status 23040 (90 * 256). The -1 that finish returns for a game
  // that did not end matches no code.
  if (WIFEXITED(status) && WEXITSTATUS(status) == code) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "wait status " << status << ", not an exit with " << code;
}

::testing::AssertionResult killedBy(int status, int signal) {
  if (WIFSIGNALED(status) && WTERMSIG(status) == signal) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "wait status " << status << ", not killed by signal " << signal;
}

PtyChild::Pipe PtyChild::makePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  return {fds[0], fds[1]};
}

int PtyChild::runShell(const std::function<int(int report)>& body, bool quietStderr) {
  setsid();
  ioctl(slave_, TIOCSCTTY, 0);
  // Once the game is in the foreground the shell is a background process, and its own tcsetpgrp
  // calls would stop it with SIGTTOU.
  signal(SIGTTOU, SIG_IGN);
  signal(SIGHUP, SIG_IGN);  // to tell how the game ended when the terminal is closed
  // Without the gate the game could reach the terminal before tcsetpgrp below, and be stopped as a
  // background process.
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
    // The terminal libvterm plays, whatever terminal the tests were started
    // from (none, or TERM=dumb, would make the session write plain lines);
    // a test that wants another sets its own in the body.
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    close(shell_.write);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(quietStderr ? open("/dev/null", O_WRONLY) : slave_, STDERR_FILENO);
    _exit(body(results_.write));
  }
  // With this copy closed, the results pipe reaches its end for the runner when the game is gone.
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
      // Stays until ~PtyChild kills it.
      for (;;) pause();
    }
    termios found{};
    tcgetattr(slave_, &found);
    writeString(shell_.write, sameModes(found, foundModes()) ? "stopped, modes restored\n"
                                                             : "stopped, modes not restored\n");
    // The command that continues the game, read in the shell's own modes.
    char line[64];
    if (read(slave_, line, sizeof line) <= 0) return 84;
    // Foreground first, then SIGCONT: a game woken in the background would be stopped again as
    // soon as it changed the terminal's modes. What the line said is not looked at.
    tcsetpgrp(slave_, game);
    kill(-game, SIGCONT);
  }
}

}  // namespace testing_support
