// Writes the save file that the desktop game writes for a position, through
// the desktop game's own code: the start-up's make-sure-it-exists, then the
// save screen's writer, over the POSIX files. The browser test compares the
// page's downloaded save with it byte for byte.
//
//   desktop_save FOLDER COMPUTER MONEY SCRAMBLER MODEM CARD_GENERATOR
#include <cstdio>
#include <exception>
#include <string>

#include "console/files.h"
#include "console/run_time_error.h"
#include "game/game_state.h"
#include "game/save_file.h"
#include "platform/posix/posix_storage.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr,
                 "usage: desktop_save FOLDER COMPUTER MONEY SCRAMBLER MODEM CARD_GENERATOR\n");
    return 2;
  }
  try {
    game::GameState state;
    state.computer = argv[2];
    state.money = static_cast<std::int16_t>(std::stoi(argv[3]));
    state.scrambler = argv[4];
    state.modem = argv[5];
    state.cardGenerator = static_cast<std::int16_t>(std::stoi(argv[6]));
    platform::posix::PosixStorage storage;
    console::Files files(storage);
    const std::string path = std::string(argv[1]) + "/" + game::kSaveFileName;
    game::ensureSaveFileExists(files, path);
    game::writeSaveFile(files, state, path);
  } catch (const console::RunTimeError& error) {
    std::fprintf(stderr, "desktop_save: %s\n", console::reportLine(error).c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "desktop_save: %s\n", error.what());
    return 2;
  }
  return 0;
}
