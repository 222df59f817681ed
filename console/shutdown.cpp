#include "console/shutdown.h"

#include <new>
#include <string>

#include "console/run_time_error.h"

namespace console {

namespace {

constexpr platform::Nanos kPromptPause = 250'000'000;

}  // namespace

// The final prompt: a short pause, keys typed before it discarded, then one
// new key, not echoed.
void Shutdown::hitAnyKey() {
  screen_.writeConsole("\r\nHit any key to return to system");
  platform::Nanos until = keyWait_.now() + kPromptPause;
  while (keyWait_.now() < until) keyWait_.wait(until);
  keyWait_.collectPendingKeys();
  keys_.clear();
  keyWait_.waitForKey();
  screen_.writeConsole("\r\n");
}

// Shows a stop message at the cursor and hands it to the display as a line,
// which writes it to a standard output that is not the terminal.
void Shutdown::showStop(const std::string& text, const std::string& line) {
  screen_.writeConsole(text);
  display_.reportLine(line);
}

void Shutdown::stopAndPrompt() {
  music_.stop();
  if (interactive_) hitAnyKey();
}

void Shutdown::report(const RunTimeError& error) {
  std::string line = reportLine(error);
  showStop("\r\n" + line + "\r\n", line);
  stopAndPrompt();
}

int Shutdown::runToEnd(const std::function<void()>& body) {
  try {
    body();
    music_.stop();
  } catch (const RunTimeError& error) {
    report(error);
  } catch (const BreakStop&) {
    keys_.clear();
    showStop("*Break*", "*Break*");
    stopAndPrompt();
  } catch (const std::bad_alloc&) {
    report(RunTimeError(7));
  }
  keyWait_.present();
  return 0;
}

}  // namespace console
