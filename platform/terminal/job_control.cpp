/*
 * Gives the terminal up display first, then modes, and takes it back in reverse order.
 */
#include "platform/terminal/job_control.h"

#include "platform/terminal/terminal_guard.h"

namespace platform::terminal {

void JobControl::handleSignals() {
  guard::Signals signals = guard::takeSignals();
  if (signals.continued) device_.enterRawMode();
  if (signals.continued)
    display_.terminalChanged();
  else if (signals.resized)
    display_.resized();
  if (signals.stopAsked) suspend();
}

void JobControl::suspend() {
  if (!guard::canStop()) return;
  display_.handBack();
  device_.restoreFoundModes();
  guard::stopProcess();
  device_.enterRawMode();
  // Discards the signals noted around the stop, such as the continue that ended it, so
  // handleSignals does not redo this work.
  guard::takeSignals();
  display_.terminalChanged();
}

}  // namespace platform::terminal
