#include "console/shutdown.h"

#include <new>
#include <string>

#include "console/console.h"
#include "console/line_input.h"
#include "console/run_time_error.h"

namespace console {

namespace {

constexpr platform::Nanos kPromptPause = 250'000'000;

// The final prompt: a short pause, keys typed before it discarded, then one
// new key, not echoed.
void hitAnyKey(Console& console) {
  console.screen.writeConsole("\r\nHit any key to return to system");
  platform::Nanos until = console.now() + kPromptPause;
  while (console.now() < until) console.wait(until);
  console.collectPendingKeys();
  console.typeAhead.clear();
  waitForKey(console);
  console.screen.writeConsole("\r\n");
}

// Shows a stop message at the cursor and hands it to the display as a line,
// which writes it to a standard output that is not the terminal.
void showStop(Console& console, const std::string& text, const std::string& line) {
  console.screen.writeConsole(text);
  console.platform.display.reportLine(line);
}

void stopAndPrompt(Console& console) {
  console.music.stop();
  if (console.platform.interactive) hitAnyKey(console);
}

void report(Console& console, const RunTimeError& error) {
  std::string line = reportLine(error);
  showStop(console, "\r\n" + line + "\r\n", line);
  stopAndPrompt(console);
}

}  // namespace

int runToEnd(Console& console, const std::function<void()>& body) {
  try {
    body();
    console.music.stop();
  } catch (const RunTimeError& error) {
    report(console, error);
  } catch (const BreakStop&) {
    console.typeAhead.clear();
    showStop(console, "*Break*", "*Break*");
    stopAndPrompt(console);
  } catch (const std::bad_alloc&) {
    report(console, RunTimeError(7));
  }
  console.present();
  return 0;
}

}  // namespace console
