#include "console/shutdown.h"

#include "console/console.h"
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
  while (console.wait(std::nullopt) == 0) {
  }
  console.screen.writeConsole("\r\n");
}

void stopAndPrompt(Console& console) {
  console.music.stop();
  if (console.platform.interactive) hitAnyKey(console);
}

}  // namespace

int runToEnd(Console& console, const std::function<void()>& body) {
  try {
    body();
    console.music.stop();
  } catch (const RunTimeError& error) {
    std::string line = reportLine(error);
    console.screen.writeConsole("\r\n" + line + "\r\n");
    console.platform.display.reportLine(line);
    stopAndPrompt(console);
  } catch (const BreakStop&) {
    console.typeAhead.clear();
    console.screen.writeConsole("*Break*");
    stopAndPrompt(console);
  }
  console.present();
  return 0;
}

}  // namespace console
