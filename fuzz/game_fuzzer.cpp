// Plays the whole game on arbitrary terminal input: the bytes go through the
// terminal's key decoder into the real game on the test backend (virtual
// clock, recorded display and tones), in a fresh folder with the pictures and
// a chosen save file. Every run must end, with exit status 0, and the only
// stops that keystrokes can cause are the break key and, when no game was
// ever saved, restoring one (error 62). Any other run-time error is a fault
// of the game or of its backend, not of the player: money wraps around
// instead of overflowing, every music string, picture and screen call is the
// game's own, a restore can only come before play begins (so it reads the
// file the run started with, never one the player saved), and saving into a
// writable folder with room cannot fail.
//
// The first input byte sets the scene:
//   bits 0-1  the save file: 0 none, 1 empty, 2 a new game, 3 a rich player
//             with the best gear and the card generator, money near the top
//   bits 2-3  when the terminal delivers the next read: 0 as soon as the game
//             waits for a key, else 10 ms, 40 ms or 400 ms after the last
//   bits 4-6  how the rest is cut into reads: 0 lines (up to CR or LF), else
//             that many bytes
//   bit 7     standard output is not the terminal (no final key prompt)
// Once the bytes run out the player presses Ctrl+C whenever the game waits.
// With VORNAKESTER_FUZZ_SHOW set, the last screen and the stops are printed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/run_game.h"
#include "console/console.h"
#include "console/run_time_error.h"
#include "fuzz/work_folder.h"
#include "platform/terminal/key_decoder.h"
#include "tests/support/game_harness.h"
#include "tests/support/virtual_platform.h"

namespace {

using platform::Key;
using platform::Nanos;
using testing_support::kSecond;

constexpr Nanos kMillisecond = 1'000'000;
// Far beyond what any input can take (a read at most every 400 ms, a tune
// of a few seconds): a run past it does not end.
constexpr Nanos kVirtualTimeLimit = 24 * 3600 * kSecond;
constexpr int kWaitLimit = 1'000'000;
// The break stop and its final key prompt need two, plus one for each key
// wait that keys typed ahead lead to (queued "3", Enter cycle through the
// instructions, whose wait takes a new key each time): at most one a byte.
constexpr std::size_t kBreaksBeyondInput = 10;

// The folder the fuzzer was started in, and the game's own: each run works in
// the game's folder and comes back, so that the fuzzer's relative paths
// (corpus, artifacts) keep their meaning.
int startFolder = -1;
int gameFolder = -1;

void check(bool holds, const char* property) {
  if (holds) return;
  if (startFolder >= 0) ::fchdir(startFolder);
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

// The terminal side: the player's bytes arriving in reads at virtual times,
// decoded as the terminal backend decodes them.
class FuzzTerminal : public testing_support::VirtualPlatform {
 public:
  FuzzTerminal(std::string_view bytes, Nanos pace, std::size_t readSize)
      : bytes_(bytes),
        pace_(pace),
        readSize_(readSize),
        breakLimit_(bytes.size() + kBreaksBeyondInput) {}

  std::vector<Key> waitForKeys(std::optional<Nanos> deadline) override {
    check(++waits_ < kWaitLimit, "the game ends (waits)");
    for (;;) {
      check(now() < kVirtualTimeLimit, "the game ends (virtual time)");
      if (!keys_.empty()) return std::exchange(keys_, {});
      if (deadline && now() >= *deadline) return {};
      std::optional<Nanos> next = deadline;
      auto sooner = [&next](std::optional<Nanos> at) {
        if (at && (!next || *at < *next)) next = at;
      };
      sooner(decoder_.deadline());
      sooner(nextRead(deadline.has_value()));
      if (!next) {
        // Out of input, waiting for a key: the player presses Ctrl+C.
        check(++breaks_ <= breakLimit_, "the game ends on Ctrl+C");
        take(decoder_.feed("\x03", now()));
        continue;
      }
      if (*next > now()) advance(*next - now());
      if (auto escape = decoder_.deadline(); escape && now() >= *escape) {
        take(decoder_.feed({}, now()));
      }
      if (auto read = nextRead(deadline.has_value()); read && now() >= *read) {
        lastRead_ = now();
        take(decoder_.feed(takeRead(), now()));
      }
    }
  }

 private:
  // When the next read arrives; none when the bytes have run out.
  std::optional<Nanos> nextRead(bool gameHasDeadline) {
    if (bytes_.empty()) return std::nullopt;
    if (pace_ > 0) return lastRead_ + pace_;
    // At once when the game waits for a key, after a pending Esc resolved.
    if (gameHasDeadline || decoder_.deadline()) return std::nullopt;
    return now();
  }

  std::string_view takeRead() {
    std::size_t size = readSize_;
    if (size == 0) {
      size = bytes_.find_first_of("\r\n");
      size = size == std::string_view::npos ? bytes_.size() : size + 1;
    }
    size = std::min(size, bytes_.size());
    std::string_view read = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return read;
  }

  // Ctrl+Z would stop the program; here it is resumed at once.
  void take(const platform::terminal::DecodedInput& input) {
    keys_.insert(keys_.end(), input.keys.begin(), input.keys.end());
  }

  std::string_view bytes_;
  Nanos pace_;
  std::size_t readSize_;
  Nanos lastRead_ = 0;
  platform::terminal::KeyDecoder decoder_;
  std::vector<Key> keys_;
  std::size_t breakLimit_;
  int waits_ = 0;
  std::size_t breaks_ = 0;
};

const char* const kSaveFiles[] = {
    nullptr,
    "",
    "\"486 Laptop\",250,\"None\",\"9.6 Baud\",1\r\n",
    "\"P166 Desktop\",32760,\"Super\",\"Cable\",-1\r\n",
};

void prepareFolder(int saveFile) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    if (name.rfind("VORNAKES", 0) == 0) std::filesystem::remove_all(entry.path());
  }
  if (const char* contents = kSaveFiles[saveFile]) {
    std::ofstream("VORNAKES.SAV", std::ios::binary) << contents;
  }
}

bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

void show(const FuzzTerminal& terminal) {
  for (int row = 0; row < platform::kRows; ++row) {
    std::string text;
    for (int column = 0; column < platform::kColumns; ++column) {
      std::uint8_t ch =
          terminal.lastFrame[static_cast<std::size_t>(row * platform::kColumns + column)].ch;
      text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '#';
    }
    std::fprintf(stderr, "%2d|%s\n", row + 1, text.c_str());
  }
  for (const std::string& line : terminal.reportLines)
    std::fprintf(stderr, "stop: %s\n", line.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The game works in its current folder: give it a fresh one with pictures.
  std::string dir = fuzz::makeWorkFolder("game-fuzz");
  check(!dir.empty(), "work folder created");
  startFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  gameFolder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  check(startFolder >= 0 && gameFolder >= 0, "folders opened");
  testing_support::writeScreenImage(dir + "/intro.b", 'I', 0x1E);
  testing_support::writeScreenImage(dir + "/die.b", 'D', 0x4F);
  testing_support::writeScreenImage(dir + "/kudos.b", 'K', 0x2A);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t scene = data[0];
  const int saveFile = scene & 3;
  const Nanos paces[] = {0, 10 * kMillisecond, 40 * kMillisecond, 400 * kMillisecond};
  check(::fchdir(gameFolder) == 0, "into the game's folder");
  prepareFolder(saveFile);

  FuzzTerminal terminal({reinterpret_cast<const char*>(data + 1), size - 1}, paces[scene >> 2 & 3],
                        scene >> 4 & 7);
  platform::Platform seam = terminal.platform((scene & 0x80) == 0);
  console::Console console(seam, terminal.storage);
  int status = app::runGame(console);
  check(::fchdir(startFolder) == 0, "back to the start folder");
  if (std::getenv("VORNAKESTER_FUZZ_SHOW")) show(terminal);

  check(status == 0, "the exit status is 0");
  check(terminal.reportLines.size() <= 1, "at most one stop");
  for (const std::string& line : terminal.reportLines) {
    bool nothingSaved = saveFile <= 1 && startsWith(line, console::errorText(62));
    if (line != "*Break*" && !nothingSaved) {
      std::fprintf(stderr, "stop: %s\n", line.c_str());
      check(false, "no run-time error that keys cannot cause");
    }
  }
  return 0;
}
