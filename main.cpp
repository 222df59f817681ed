// Wires the real terminal or window, clock and sound device to the game.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/run_game.h"
#include "console/console.h"
#include "platform/terminal/session.h"
#include "platform/window/window_session.h"

namespace {

int play(platform::Platform machine) {
  console::Console console(machine);
  return app::runGame(console);
}

int fail(const std::string& error) {
  std::fprintf(stderr, "vornakester: %s\n", error.c_str());
  return 1;
}

// Closing the window ends the program at once, as a normal end.
int playInWindow(std::string& error) {
  auto session = platform::window::openWindowSession(error);
  if (!session) return fail(error);
  try {
    return play(session->platform());
  } catch (const platform::window::WindowClosed&) {
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  // --window: the window front end.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--window") return playInWindow(error);
  }
  auto session = platform::terminal::openSession(error);
  if (session) return play(session->platform());
  // No terminal (a desktop launcher, say) but a display: the window.
  if (platform::window::displayNamed()) {
    std::string windowError;
    return playInWindow(windowError);
  }
  return fail(error);
}
