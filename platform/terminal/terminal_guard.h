// Process-wide care of the terminal while a session holds it: the modes it
// was found in, the signal handlers that give them back on every way out
// (normal end, fatal signals, crashes, an uncaught exception, exit()), and
// the self-pipe through which the signals the session handles itself wake it.
// SIGPIPE is ignored meanwhile: a write to a pipe whose reader has gone fails
// with EPIPE instead of ending the program.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace platform::terminal::guard {

// The exit status after an exception that is not the game's own reached
// std::terminate (EX_SOFTWARE): the terminal is restored and standard error
// gets one line naming it.
constexpr int kInternalErrorStatus = 70;

// Takes charge of tty, whose modes are found; false (with why) when a
// session already holds the terminal or the self-pipe cannot be made.
bool install(int tty, const termios& found, std::string& error);
// Restores the terminal (as restoreForExit) and puts back the old handlers.
void uninstall();

const termios& foundModes();

// The bytes written to the terminal before its modes are restored on the way
// out: they reset the colours, show the cursor and start a fresh line.
void setFinishSequence(std::string_view bytes);

// A line for standard error once the terminal is restored, on every way out.
void setClosingNote(std::string_view line);

// Points standard error at /dev/null while it is the terminal, so that no
// library writes over the game's screen; every restore puts it back.
void silenceStderr();

// Finish bytes, the modes found and standard error (then the closing note),
// once only.
// Async-signal-safe.
void restoreForExit();

// The read end of the self-pipe, readable after a signal below arrived.
int wakeFd();

struct Signals {
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT
  bool stopAsked = false;  // SIGTSTP
};
// Empties the self-pipe: which signals arrived since the last call.
Signals takeSignals();

// Whether the program may stop itself: not where it was started with
// SIGTSTP ignored (no job control).
bool canStop();
// Stops the process as job control does (the caller has given the terminal
// back first) and returns once it is continued.
void stopProcess();

}  // namespace platform::terminal::guard
