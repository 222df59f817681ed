// The signals that end the program by default, in one list: the terminal
// gives its modes back on them, and a replace of a file holds them off until
// it is done.
#pragma once

#include <signal.h>

namespace platform::posix {

inline constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGALRM,
                                         SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};

// kEndingSignals as a set. Async-signal-safe.
inline sigset_t endingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndingSignals) sigaddset(&set, s);
  return set;
}

// Holds back the ending signals in this thread while it lives; one that
// arrives meanwhile takes effect when the hold ends. Only this thread's mask
// changes, so the program's other threads must block these signals too (the
// sound thread does). SIGKILL cannot be held back.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending = endingSignalSet();
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

}  // namespace platform::posix
