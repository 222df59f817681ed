/*
 * Switches the terminal into raw mode and back, reads its size and writes bytes to it. The modes
 * to go back to are not kept here: both switches take them from the guard, whose install() must
 * have recorded them first.
 */
#include "platform/terminal/terminal_device.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/terminal/terminal_guard.h"

namespace platform::terminal {

termios rawModes(const termios& found) {
  termios raw = found;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // With both at 0 a read never waits: it returns 0 when nothing is queued, so a caller polls
  // first.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void writeTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool TerminalDevice::readSize(TerminalSize& size) const {
  winsize found{};
  if (ioctl(fd_, TIOCGWINSZ, &found) != 0) return false;
  size = {found.ws_col, found.ws_row};
  return true;
}

void TerminalDevice::enterRawMode() {
  termios raw = rawModes(guard::foundModes());
  tcsetattr(fd_, TCSANOW, &raw);
}

void TerminalDevice::restoreFoundModes() { tcsetattr(fd_, TCSANOW, &guard::foundModes()); }

void TerminalDevice::hangUp() {
  guard::restoreForExit();
  // Normally the program ends here; what follows runs only where SIGHUP is ignored, as under
  // nohup.
  raise(SIGHUP);
  static constexpr char kMessage[] = "vornakester: the terminal was closed\n";
  writeTo(STDERR_FILENO, kMessage);
  _exit(1);
}

}  // namespace platform::terminal
