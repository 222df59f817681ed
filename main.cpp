// Reads the command line, enters the data folder, then wires the real
// terminal or window, clock and sound device to the game.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_game.h"
#include "console/console.h"
#include "console/files.h"
#include "launch/launch.h"
#include "platform/terminal/session.h"
#include "platform/window/window_session.h"

namespace {

int play(platform::Platform machine, const launch::Launch& start) {
  console::Console console(machine);
  console::setPictureFolder(start.pictureFolder);
  return app::runGame(console);
}

int fail(const std::string& error) {
  std::fprintf(stderr, "vornakester: %s\n", error.c_str());
  return 1;
}

// Closing the window ends the program at once, as a normal end.
int playInWindow(const launch::Launch& start) {
  std::string error;
  auto session =
      platform::window::openWindowSession(error, {start.muted || start.volume == 0, start.volume});
  if (!session) return fail(error);
  try {
    return play(session->platform(), start);
  } catch (const platform::window::WindowClosed&) {
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  launch::Launch start = launch::prepareToPlay(args);
  if (start.exitStatus) return *start.exitStatus;
  if (start.window) return playInWindow(start);

  platform::terminal::SessionOptions options;
  if (start.colours)
    options.colours = *start.colours == launch::CommandLine::Colours::Vga
                          ? platform::terminal::ColourMode::Exact
                          : platform::terminal::ColourMode::Ansi16;
  options.muted = start.muted || start.volume == 0;
  options.volume = start.volume;
  std::string error;
  auto session = platform::terminal::openSession(error, options);
  if (session) return play(session->platform(), start);
  // No terminal (a desktop launcher, say) but a display: the window.
  if (platform::window::displayNamed()) return playInWindow(start);
  return fail(error);
}
