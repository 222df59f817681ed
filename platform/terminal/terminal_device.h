// The controlling terminal's descriptor: writing to it, its size and its
// modes (raw while the game holds it, as found while the shell has it).
#pragma once

#include <termios.h>

#include <string_view>

namespace platform::terminal {

// No echo, no line editing, no signals from the driver (Ctrl+C arrives as
// byte 3), no output processing; reads return at once with what is there.
termios rawModes(const termios& found);

// Writes all of bytes unless the descriptor fails; an interrupted write goes on.
void writeTo(int fd, std::string_view bytes);

struct TerminalSize {
  int columns = 0;  // 0: the terminal does not know
  int rows = 0;
};

class TerminalDevice {
 public:
  explicit TerminalDevice(int fd) : fd_(fd) {}

  int fd() const { return fd_; }
  void write(std::string_view bytes) { writeTo(fd_, bytes); }
  // False, and size left as it was, where the terminal cannot say.
  bool readSize(TerminalSize& size) const;
  void enterRawMode();
  void restoreFoundModes();
  // The terminal was closed under the program: there is no one to play.
  [[noreturn]] void hangUp();

 private:
  int fd_;
};

}  // namespace platform::terminal
