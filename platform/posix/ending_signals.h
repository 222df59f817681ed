// The signals that end the program by default, in two lists: those sent to
// end it, on which the terminal gives its modes back and which a replace of a
// file holds off until it is done, and the faults the program raises itself,
// which are never held off or blocked (a fault that is blocked kills the
// program at once, past every handler). SIGPIPE and SIGXFSZ end it by default
// too, but are ignored instead: the write that raised them fails and says why.
#pragma once

#include <signal.h>

namespace platform::posix {

// And the real-time signals, SIGRTMIN to SIGRTMAX (forEachEndingSignal).
inline constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGALRM,
                                         SIGUSR1, SIGUSR2, SIGXCPU,   SIGPROF, SIGVTALRM,
                                         SIGPWR,  SIGIO,   SIGSTKFLT};

inline constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

// Calls f with each ending signal. Async-signal-safe.
template <typename F>
void forEachEndingSignal(F f) {
  for (int s : kEndingSignals) f(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

// The ending signals as a set. Async-signal-safe.
inline sigset_t endingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  forEachEndingSignal([&set](int s) { sigaddset(&set, s); });
  return set;
}

// Every signal but the faults: what a thread of the program's own blocks, so
// that signals reach the game's thread and faults reach their handlers.
inline sigset_t allButFaults() {
  sigset_t set;
  sigfillset(&set);
  for (int s : kFaultSignals) sigdelset(&set, s);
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
