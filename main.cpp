// Wires the real terminal, clock and sound device to the game.
#include <cstdio>
#include <string>

#include "app/run_game.h"
#include "console/console.h"
#include "platform/terminal/session.h"

int main() {
  std::string error;
  auto session = platform::terminal::openSession(error);
  if (!session) {
    std::fprintf(stderr, "vornakester: %s\n", error.c_str());
    return 1;
  }
  platform::Platform machine = session->platform();
  console::Console console(machine);
  return app::runGame(console);
}
