// Real terminal emulators on a virtual X display (Xvfb), for the tests that
// run the real binary in them: programs of the test's own, the display, and
// a wait that polls what cannot be waited for otherwise.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

inline constexpr const char* kXvfb = "/usr/bin/Xvfb";
inline constexpr const char* kXdotool = "/usr/bin/xdotool";

// A bash function, `ask_cursor_colour`, for the shell a terminal runs: it
// asks the terminal for its cursor's colour (`OSC 12 ; ?`) and writes the
// colour it answers ("rgb:..."), or "none", on a line of its own. The
// device attributes, asked right after, end the wait: every terminal
// answers them, and answers in order.
inline constexpr const char* kAskCursorColour = R"(ask_cursor_colour() {
  local modes s ch
  modes=$(stty -g); stty raw -echo
  printf '\033]12;?\007\033[c' > /dev/tty
  while IFS= read -r -s -n1 -d '' -t 10 ch < /dev/tty; do
    s+=$ch; [[ $s =~ $'\033'\[\?[0-9\;]*c$ ]] && break
  done
  stty "$modes"
  if [[ $s =~ (rgba?:[0-9a-fA-F/]+) ]]; then echo "${BASH_REMATCH[1]}"; else echo none; fi
})";

// A program of the test's own in a process group of its own, its standard
// streams on /dev/null (but keepFd), ended and reaped when the test ends
// (SIGTERM to its group, SIGKILL after 5 s).
class Child {
 public:
  Child(const std::vector<std::string>& command, const std::string& directory,
        const std::vector<std::pair<std::string, std::string>>& environment, int keepFd = -1);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Starts Xvfb on a free display with a screen of that size at 24 bits; its
// name (":N"), or empty when it did not start.
std::string startXvfb(std::unique_ptr<Child>& xvfb, const std::string& screen = "1024x768");

// Checks the condition every 50 ms until it holds (true) or the time is up.
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Waits until the terminal device named in the file (as `tty` wrote it) is
// in raw mode: the game has it, and no key pressed now is taken by the
// line discipline.
bool waitForRawMode(const std::string& ttyFile, std::chrono::milliseconds timeout);

}  // namespace testing_support
