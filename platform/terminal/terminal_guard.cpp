#include "platform/terminal/terminal_guard.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/posix/ending_signals.h"

namespace platform::terminal::guard {

namespace {

// Everything here is read by signal handlers, so it lives in plain statics.
std::atomic<bool> gActive{false};
std::atomic<bool> gRestoreStarted{false};
std::atomic<bool> gRestoreDone{false};
int gTty = -1;
termios gFound{};
int gWakeRead = -1;
int gWakeWrite = -1;
int gSavedStderr = -1;

// Two buffers, so a handler never reads one that is being rewritten.
// Room for the longest finish: the modes off (keypad, kitty keys, title, a
// cursor colour given back in full) and the cursor's way home.
constexpr std::size_t kFinishCapacity = 256;
char gFinish[2][kFinishCapacity];
std::size_t gFinishLength[2] = {0, 0};
std::atomic<int> gFinishIndex{0};

constexpr std::size_t kNoteCapacity = 256;
char gNote[kNoteCapacity];
std::atomic<std::size_t> gNoteLength{0};

// On the signals that end the program by default (posix/ending_signals.h)
// the terminal is restored, then the program dies by the signal as it would
// have. SIGPIPE is ignored instead: a report written to a pipe whose reader
// has gone simply fails. The handlers run on the alternate signal stack
// where the thread has one (posix::prepareProcess), so a stack that has
// overflowed still gets the terminal back.
using posix::kFaultSignals;
constexpr int kWakeSignals[] = {SIGWINCH, SIGCONT, SIGTSTP};

struct sigaction gPrevious[NSIG];
bool gHandled[NSIG];
std::terminate_handler gPreviousTerminate = nullptr;
bool gAtExitRegistered = false;

void writeAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void restoreStderr() {
  if (gSavedStderr < 0) return;
  dup2(gSavedStderr, STDERR_FILENO);
  close(gSavedStderr);
  gSavedStderr = -1;
}

void onWakeSignal(int signal) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t n = write(gWakeWrite, &byte, 1);
  errno = saved;
}

// Installed with SA_RESETHAND: the default action is back in place already.
void onEndingSignal(int signal) {
  int saved = errno;
  restoreForExit();
  raise(signal);
  errno = saved;
}

void onCrashSignal(int signal, siginfo_t* info, void*) {
  int saved = errno;
  restoreForExit();
  // Whoever handled the signal before (the fault report, a sanitizer, or the
  // default action) gets it next: a fault recurs when the instruction runs again; a signal
  // sent by kill or raise is sent once more.
  sigaction(signal, &gPrevious[signal], nullptr);
  if (info->si_code <= 0) raise(signal);
  errno = saved;
}

// An exception that is not the game's own (those end as run-time errors):
// the terminal first, so that standard error is the terminal again, then
// one line saying what it was.
void onTerminate() {
  restoreForExit();
  std::string line = "vornakester: stopped by an internal error";
  if (std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
      line += std::string(": ") + error.what();
    } catch (...) {
      line += ": an exception of an unknown type";
    }
  }
  line += '\n';
  writeAll(STDERR_FILENO, line.data(), line.size());
  _exit(kInternalErrorStatus);
}

void onExit() { restoreForExit(); }

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  if (sigaction(signal, &action, &gPrevious[signal]) == 0) gHandled[signal] = true;
}

bool isDefault(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
}

}  // namespace

bool install(int tty, const termios& found, std::string& error) {
  if (gActive.load()) {
    error = "the terminal is already in use by this program";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  gWakeRead = fds[0];
  gWakeWrite = fds[1];
  gTty = tty;
  gFound = found;
  gFinishLength[0] = gFinishLength[1] = 0;
  gNoteLength = 0;
  gRestoreStarted = false;
  gRestoreDone = false;
  gActive = true;

  std::fill(std::begin(gHandled), std::end(gHandled), false);
  // A signal the program was started with ignored (nohup, a shell without
  // job control) stays ignored.
  posix::forEachEndingSignal([](int s) {
    // SA_RESETHAND is an unsigned constant in newer C libraries (0x80000000).
    if (isDefault(s))
      handle(s, onEndingSignal, static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_ONSTACK));
  });
  for (int s : kWakeSignals)
    if (isDefault(s)) handle(s, onWakeSignal, SA_RESTART);
  handle(SIGPIPE, SIG_IGN, 0);
  for (int s : kFaultSignals) {
    struct sigaction action {};
    action.sa_sigaction = onCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigfillset(&action.sa_mask);
    if (sigaction(s, &action, &gPrevious[s]) == 0) gHandled[s] = true;
  }
  gPreviousTerminate = std::set_terminate(onTerminate);
  if (!gAtExitRegistered) gAtExitRegistered = std::atexit(onExit) == 0;
  return true;
}

void uninstall() {
  if (!gActive.load()) return;
  restoreForExit();
  for (int s = 1; s < NSIG; ++s) {
    if (!gHandled[s]) continue;
    sigaction(s, &gPrevious[s], nullptr);
    gHandled[s] = false;
  }
  std::set_terminate(gPreviousTerminate);
  gActive = false;
  close(gWakeRead);
  close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
}

const termios& foundModes() { return gFound; }

void setFinishSequence(std::string_view bytes) {
  int next = 1 - gFinishIndex.load();
  std::size_t length = std::min(bytes.size(), kFinishCapacity);
  std::memcpy(gFinish[next], bytes.data(), length);
  gFinishLength[next] = length;
  gFinishIndex = next;
}

void setClosingNote(std::string_view line) {
  gNoteLength = 0;
  std::size_t length = std::min(line.size(), kNoteCapacity - 1);
  std::memcpy(gNote, line.data(), length);
  gNote[length] = '\n';
  gNoteLength = length + 1;
}

void silenceStderr() {
  if (gSavedStderr >= 0 || !isatty(STDERR_FILENO)) return;
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  gSavedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (gSavedStderr >= 0) dup2(null, STDERR_FILENO);
  close(null);
}

void restoreForExit() {
  if (!gActive.load()) return;
  // An ending signal that came mid-restore would end the program with the
  // modes half restored: it waits until they are whole, then ends it.
  sigset_t previous;
  sigset_t ending = posix::endingSignalSet();
  pthread_sigmask(SIG_BLOCK, &ending, &previous);
  if (!gRestoreStarted.exchange(true)) {
    int index = gFinishIndex.load();
    writeAll(gTty, gFinish[index], gFinishLength[index]);
    tcsetattr(gTty, TCSANOW, &gFound);
    restoreStderr();
    writeAll(STDERR_FILENO, gNote, gNoteLength.load());
    gRestoreDone = true;
  } else {
    // Another thread is restoring (or the code this handler interrupted
    // was): give it a moment to finish, but never hang the way out on it.
    timespec pause{0, 1'000'000};
    for (int i = 0; i < 1000 && !gRestoreDone.load(); ++i) nanosleep(&pause, nullptr);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int wakeFd() { return gWakeRead; }

Signals takeSignals() {
  Signals signals;
  unsigned char bytes[64];
  ssize_t n;
  while ((n = read(gWakeRead, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == SIGWINCH) signals.resized = true;
      if (bytes[i] == SIGCONT) signals.continued = true;
      if (bytes[i] == SIGTSTP) signals.stopAsked = true;
    }
  }
  return signals;
}

bool canStop() { return gHandled[SIGTSTP]; }

void stopProcess() {
  if (!canStop()) return;
  struct sigaction mine {};
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &byDefault, &mine);
  // Stops here (unless the process group is orphaned, where the system
  // drops the signal and the program simply goes on).
  raise(SIGTSTP);
  sigaction(SIGTSTP, &mine, nullptr);
}

}  // namespace platform::terminal::guard
