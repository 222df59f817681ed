// Feeds arbitrary save files to the field reader and checks what must hold
// for every file, not only that reading returns.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/files.h"
#include "console/run_time_error.h"
#include "game/save_file.h"
#include "platform/posix/posix_storage.h"

namespace {

void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

struct Outcome {
  game::GameState state;
  std::optional<int> error;
};

bool sameFields(const game::GameState& a, const game::GameState& b) {
  return a.computer == b.computer && a.money == b.money && a.scrambler == b.scrambler &&
         a.modem == b.modem && a.cardGenerator == b.cardGenerator;
}

bool same(const Outcome& a, const Outcome& b) {
  return a.error == b.error && sameFields(a.state, b.state);
}

// A state that no file can produce, so a failed read shows if it changed
// anything.
game::GameState beforeReading() {
  game::GameState state;
  state.computer = "\"untouched\"";
  state.money = 4242;
  state.scrambler = "\x1a";
  state.modem = "\x1a";
  state.cardGenerator = 77;
  return state;
}

// What read gives, starting from a state that shows any change.
template <typename Read>
Outcome outcomeOf(Read read) {
  Outcome outcome{beforeReading(), std::nullopt};
  try {
    read(outcome.state);
  } catch (const console::RunTimeError& error) {
    outcome.error = error.number();
  }
  return outcome;
}

Outcome readFromMemory(std::string_view bytes) {
  return outcomeOf([&](game::GameState& state) {
    game::SaveFieldReader reader(bytes);
    game::readSaveFields(reader, state);
  });
}

// The same bytes through a file, read as the restore reads it.
Outcome readFromFile(std::string_view bytes) {
  int fd = ::memfd_create("save", MFD_CLOEXEC);
  check(fd >= 0, "memory file created");
  check(platform::posix::writeAllBytes(fd, bytes) == 0, "memory file written");
  platform::posix::PosixStorage storage;
  console::Files files(storage);
  Outcome outcome = outcomeOf([&](game::GameState& state) {
    game::readSaveFile(files, state, "/proc/self/fd/" + std::to_string(fd));
  });
  ::close(fd);
  return outcome;
}

bool hasQuote(const game::GameState& state) {
  for (const std::string* text : {&state.computer, &state.scrambler, &state.modem}) {
    if (text->find('"') != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Outcome outcome = readFromMemory(bytes);
  check(!outcome.error || *outcome.error == 62 || *outcome.error == 6 || *outcome.error == 7,
        "a bad file stops with 62, 6 or 7 only");
  check(same(outcome, readFromFile(bytes)), "reading the file gives the same");
  if (outcome.error) {
    check(sameFields(outcome.state, beforeReading()), "a failed read changes no field");
    return 0;
  }
  for (const std::string* text :
       {&outcome.state.computer, &outcome.state.scrambler, &outcome.state.modem}) {
    check(text->find('\x1a') == std::string::npos, "the end mark is never part of a text");
  }
  // What was read saves and reads back the same, as long as no text holds the
  // quote that the record cannot escape.
  if (!hasQuote(outcome.state)) {
    Outcome back = readFromMemory(game::formatSaveRecord(outcome.state));
    check(same(back, outcome), "a record read back gives the same fields");
  }
  return 0;
}
