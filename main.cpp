// Reads the command line, enters the data folder, then wires the real
// terminal, clock and sound device to the game.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_game.h"
#include "console/console.h"
#include "console/files.h"
#include "launch/launch.h"
#include "platform/terminal/session.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  launch::Launch start = launch::prepareToPlay(args);
  if (start.exitStatus) return *start.exitStatus;

  platform::terminal::SessionOptions options;
  if (start.colours)
    options.colours = *start.colours == launch::CommandLine::Colours::Vga
                          ? platform::terminal::ColourMode::Exact
                          : platform::terminal::ColourMode::Ansi16;
  std::string error;
  auto session = platform::terminal::openSession(error, options);
  if (!session) {
    std::fprintf(stderr, "vornakester: %s\n", error.c_str());
    return 1;
  }
  platform::Platform machine = session->platform();
  console::Console console(machine);
  console::setPictureFolder(start.pictureFolder);
  return app::runGame(console);
}
