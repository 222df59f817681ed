/*
 * Takes the program from its arguments to the point where play can start. prepareToPlay parses the
 * arguments, finds the picture and data folders, then answers --help or --version, or enters the
 * data folder. A result without an exit status means the game is ready to play; otherwise the
 * status is 0 for an answered request, 2 for a mistake in the arguments and 1 for a data folder
 * that cannot be used.
 */
#include "launch/launch.h"

#include <algorithm>
#include <cstdio>

#include "game/save_file.h"
#include "launch/command_line.h"
#include "launch/data_folder.h"
#include "launch/front_ends.h"

namespace launch {

namespace {

#ifdef _WIN32
// Text for the help only: the folder itself comes from defaultDataFolder(), so the two must be
// changed together.
constexpr const char* kDefaultFolder = "%APPDATA%\\Vornakester";
#else
constexpr const char* kDefaultFolder = "$XDG_DATA_HOME/vornakester or ~/.local/share/vornakester";
#endif

void printHelp(const std::string& dataFolder, const std::string& pictureFolder) {
  std::string usage;
  std::string options;
  for (const FrontEndEntry& entry : frontEnds()) {
    if (entry.option.empty()) continue;
    // One front end at a time: [--window | --screen-reader].
    usage += (usage.empty() ? " [" : " | ") + std::string(entry.option);
    std::string option = "  " + std::string(entry.option);
    // Pads to column 18, where the help texts line up: "  --window" grows from 10 characters to
    // 18, and "  --screen-reader" from 17. A longer option still gets one blank.
    option.resize(std::max<std::size_t>(option.size() + 1, 18), ' ');
    options += option + std::string(entry.help) + "\n";
  }
  if (!usage.empty()) usage += "]";
  // The arguments must keep the order of the %s marks: usage, options, data folder, its default,
  // save file, pictures.
  std::printf(
      "Usage: vornakester%s [--data-dir DIR] [--colours=vga|ansi]\n"
      "                   [--mute] [--volume=0..100]\n"
      "A hacking game for an 80x25 colour text terminal.\n"
      "\n"
      "Options:\n"
      "%s"
      "  --data-dir DIR  play in DIR instead of the per-user folder; DIR is made\n"
      "                  when missing (a shared save on a USB stick, for example)\n"
      "  --colours=vga   draw in the PC's own 16 colours (24-bit colour); the default\n"
      "                  where COLORTERM or the terminfo entry says the terminal can\n"
      "  --colours=ansi  draw in the terminal's own 16 colours\n"
      "  --mute          play no sound: tunes keep their time, and the bell is the\n"
      "                  terminal's own (in the window: none); Alt+M in the window\n"
      "                  mutes and unmutes\n"
      "  --volume=N      sound at N percent of full loudness, 0 to 100 (default 100;\n"
      "                  0 is --mute)\n"
      "  -h, --help      show this help and exit\n"
      "  --version       show the version and exit\n"
      "\n"
      "Files:\n"
      "  data folder  %s\n"
      "               (by default %s)\n"
      "  saved game   %s in the data folder; delete it to start over\n"
      "  pictures     %s,\n"
      "               unless the data folder has its own intro.b, die.b and kudos.b\n",
      usage.c_str(), options.c_str(),
      dataFolder.empty() ? "unknown (no home folder)" : dataFolder.c_str(), kDefaultFolder,
      game::kSaveFileName,
      pictureFolder.empty() ? "(unknown)" : pictureFolder.c_str());
}

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "vornakester: %s\n", message.c_str());
  return status;
}

}  // namespace

Launch prepareToPlay(std::span<const std::string_view> args) {
  std::string error;
  std::optional<CommandLine> line = parseCommandLine(args, error);
  if (!line) return {fail(error + " (see vornakester --help)", 2), ""};
  // The picture folder is found before enterDataFolder below, because a relative one is taken from
  // the folder the program was started in.
  Launch launch{std::nullopt, installedPictureFolder(), line->frontEnd, line->options};
  std::string folder = line->dataFolder.value_or(defaultDataFolder());
  // Help and version return before the data folder is entered, so asking for them creates nothing.
  switch (line->action) {
    case CommandLine::Action::Help:
      printHelp(folder, launch.pictureFolder);
      launch.exitStatus = 0;
      return launch;
    case CommandLine::Action::Version:
      std::printf("vornakester %s\n", VORNAKESTER_VERSION);
      launch.exitStatus = 0;
      return launch;
    case CommandLine::Action::Play:
      break;
  }
  // Only the default can be empty here, as the parser refuses an empty --data-dir.
  if (folder.empty()) {
    launch.exitStatus =
        fail("no home folder to keep the game in: set HOME or use --data-dir DIR", 1);
  } else if (!enterDataFolder(folder, error)) {
    launch.exitStatus = fail(error, 1);
  }
  return launch;
}

}  // namespace launch
