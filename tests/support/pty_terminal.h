// A program run in a pseudo-terminal whose output drives a libvterm screen,
// for end-to-end tests of the real binary. The test sends key bytes, waits
// until the screen shows what it expects (never a fixed sleep), reads cells,
// colours, the cursor and the bells, and collects the exit status.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace testing_support {

using namespace std::chrono_literals;

inline constexpr const char* kFakeTimeLibrary =
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

struct PtyOptions {
  std::vector<std::string> command;
  // The child's working folder.
  std::string directory = ".";
  int rows = 25;
  int columns = 80;
  // The wall clock starts here ("2026-01-01 12:00:00", taken as UTC) and runs
  // on in real time, so the time of day the program reads at start is fixed.
  std::optional<std::string> fakeStart;
  // Standard output goes to this file instead of the terminal.
  std::optional<std::string> stdoutPath;
  // What the terminal shows when the program starts, as a shell left it.
  std::string shownBefore;
  // false: an 8-bit terminal, each byte one character.
  bool utf8 = true;
  // The child's TERM; none: TERM unset.
  std::optional<std::string> term = "xterm-256color";
  // SDL's audio driver for the child. By default one that does not exist, so
  // that no sound device opens and the bell is the terminal's, which the
  // tests count; "dummy" opens a device that plays to nowhere.
  std::string audioDriver = "none";
  // More of the child's environment, each "NAME=VALUE".
  std::vector<std::string> environment;
  // Resource limits for the child (RLIMIT_*, the soft limit set).
  std::vector<std::pair<int, rlim_t>> limits;
  // The child starts with standard output and standard error closed.
  bool outputsClosed = false;
  // The terminal's configured cursor colour, which it answers `OSC 12 ; ?`
  // with until a program sets another (OSC 12; OSC 112 puts it back); none:
  // the terminal does not answer.
  std::optional<std::string> cursorColour;
};

struct TerminalCell {
  char32_t glyph = U' ';
  // ANSI palette index 0-15; -1 the terminal's default colour; -2 a direct colour.
  int foreground = -1;
  int background = -1;
  bool blink = false;
};

struct TerminalCursor {
  int row = 1;  // 1-based
  int column = 1;
  bool visible = true;
};

// How the child ended, from its wait status.
struct ExitStatus {
  int status = 0;
  bool exited() const;
  int code() const;  // when exited()
  bool killedBy(int signal) const;
  std::string describe() const;
};

class PtyTerminal {
 public:
  explicit PtyTerminal(PtyOptions options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Screen, 1-based rows and columns.
  TerminalCell cell(int row, int column) const;
  // The cells' glyphs as UTF-8, blanks included.
  std::string text(int row, int column, int length) const;
  // The whole row, trailing blanks removed.
  std::string rowText(int row) const;
  bool screenContains(std::string_view utf8) const;
  // All rows one after the other, blanks included: text that wrapped reads whole.
  std::string joinedText() const;
  TerminalCursor cursor() const;
  // The whole screen with row numbers, the cursor and the bells, for failures.
  std::string dump() const;

  // A bell as it arrived: when, and the rows of the screen at that moment.
  struct Bell {
    std::chrono::steady_clock::time_point at;
    std::vector<std::string> rows;
  };
  int bells() const { return static_cast<int>(bells_.size()); }
  const std::vector<Bell>& bellLog() const { return bells_; }
  // Whether the program ever switched to the alternate screen.
  bool usedAlternateScreen() const { return usedAlternateScreen_; }
  // Rows pushed off the top of the screen by scrolling.
  int rowsScrolledOff() const { return rowsScrolledOff_; }

  // The cursor's colour the terminal would answer now (PtyOptions::cursorColour).
  const std::string& cursorColour() const { return cursorColour_; }

  // Every byte the program has written so far.
  const std::string& output() const { return output_; }

  void send(std::string_view bytes);
  // Sets the pseudo-terminal's size; the kernel sends SIGWINCH to the child.
  void resize(int rows, int columns);

  // Reads output until the condition holds, at most the timeout; on failure
  // the result carries what was expected and the screen.
  ::testing::AssertionResult waitFor(std::string_view what, const std::function<bool()>& condition,
                                     std::chrono::milliseconds timeout = 10s);
  ::testing::AssertionResult waitForText(int row, int column, std::string_view utf8,
                                         std::chrono::milliseconds timeout = 10s);
  ::testing::AssertionResult waitForScreenText(std::string_view utf8,
                                               std::chrono::milliseconds timeout = 10s);
  // Reads output for this long: for checks that nothing happens meanwhile.
  void readFor(std::chrono::milliseconds duration);

  pid_t pid() const { return pid_; }
  bool running() const { return !exitStatus_.has_value(); }
  // Reads output until the child ends; null when it did not end in time.
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout = 10s);
  void signal(int signal);

  // The terminal modes when the pseudo-terminal was made, and now.
  const termios& modesAtStart() const { return modesAtStart_; }
  termios modesNow() const;

 private:
  // Waits at most the timeout for output or the child's end, and takes it in.
  void pump(std::chrono::milliseconds timeout);
  void takeOutput();
  void reap();
  friend struct VTermCallbacks;

  int rows_;
  int columns_;
  std::string output_;
  int master_ = -1;
  int slave_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;
  std::optional<ExitStatus> exitStatus_;
  termios modesAtStart_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  bool usedAlternateScreen_ = false;
  int rowsScrolledOff_ = 0;
  std::vector<Bell> bells_;
  std::optional<std::string> configuredCursorColour_;
  std::string cursorColour_;
  std::string oscText_;  // the pieces of an OSC's text still arriving
};

// Whether the process's main thread sleeps in poll or ppoll: it has dealt
// with all the input that has reached it. Only /proc tells this.
bool sleepsInPoll(pid_t pid);
// The same with no time limit: it waits for input and for nothing else, as
// the game at a key wait where nothing blinks or is held back.
bool sleepsWithoutDeadline(pid_t pid);

// The fields of two terminal mode sets that a program could leave changed.
bool sameModes(const termios& a, const termios& b);
std::string describeModes(const termios& modes);

// A program run with no controlling terminal at all: a new session, standard
// input from /dev/null, standard output and error to files.
struct DetachedRun {
  std::optional<ExitStatus> exit;  // null: killed after the timeout
  std::string standardOutput;
  std::string standardError;
};
DetachedRun runWithoutTerminal(const std::vector<std::string>& command,
                               const std::string& directory,
                               std::chrono::milliseconds timeout = 10s);

}  // namespace testing_support
