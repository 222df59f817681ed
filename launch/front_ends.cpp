#include "launch/front_ends.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>

#ifdef _WIN32
#include "platform/windows/console_front_end.h"
#include "platform/windows/window_front_end.h"
#else
#include "platform/posix/named_displays.h"
#include "platform/posix/process_setup.h"
#include "platform/terminal/session.h"
#endif

namespace launch {

namespace {

using platform::common::FrontEnd;

#ifndef _WIN32
// A front end built as a module (vornakester-NAME.so): installed in the
// game's library folder, or beside the binary in a build tree. It is loaded
// only when played on, so its libraries cost the other front ends nothing.
std::unique_ptr<FrontEnd> fromModule(const std::string& name, std::string& error) {
  std::string file = "vornakester-" + name + ".so";
  std::error_code failed;
  std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) {
    error = "cannot find the program's own folder to load " + file + ": " + failed.message();
    return nullptr;
  }
  std::filesystem::path folder = binary.parent_path();
  std::filesystem::path installed =
      (folder / VORNAKESTER_MODULES_FROM_BINARY / file).lexically_normal();
  std::filesystem::path path =
      std::filesystem::exists(installed, failed) ? installed : folder / file;
  std::string why;
  void* module = platform::posix::openLibrary(path.c_str(), RTLD_NOW | RTLD_LOCAL, why);
  if (!module) {
    error = "cannot load the " + name + " front end: " + why;
    return nullptr;
  }
  // Left loaded until the program ends: SDL and the C library keep hooks in it.
  auto entry = reinterpret_cast<FrontEnd* (*)()>(dlsym(module, "vornakester_front_end"));
  if (!entry) {
    error = path.string() + " is no front end of this game";
    return nullptr;
  }
  return std::unique_ptr<FrontEnd>(entry());
}

bool onlyWhenAsked() { return false; }

bool displayNamed() { return platform::posix::namedDisplays().any(); }
#endif

bool always() { return true; }

// One line for each front end. One built as a module makes itself by
// fromModule with the module's name: platform/<name>/ builds vornakester-<name>.so.
#ifdef _WIN32
// Windows: the console the program was started from, else its window.
constexpr std::array kFrontEnds = {
    FrontEndEntry{"", "", platform::windows::startedFromConsole,
                  platform::windows::consoleFrontEnd},
    FrontEndEntry{"--window",
                  "play in a window of its own, with the PC's colours, font\n"
                  "                  and keys, instead of in the console",
                  always, platform::windows::windowFrontEnd},
};
#else
constexpr std::array kFrontEnds = {
    FrontEndEntry{"", "", always, platform::terminal::terminalFrontEnd},
    FrontEndEntry{"--window",
                  "play in a window of its own, with the PC's colours, font\n"
                  "                  and keys, instead of in the terminal",
                  displayNamed, [](std::string& error) { return fromModule("window", error); }},
    FrontEndEntry{"--screen-reader",
                  "plain lines for a screen reader or a braille display: at\n"
                  "                  each prompt the lines that changed, in reading order, with\n"
                  "                  no colour or cursor movement (also chosen by itself where\n"
                  "                  TERM is dumb or unset)",
                  onlyWhenAsked, platform::terminal::screenReaderFrontEnd},
};
#endif

}  // namespace

std::span<const FrontEndEntry> frontEnds() { return kFrontEnds; }

int playOnFrontEnd(const Launch& start, const platform::common::PlayGame& game) {
  std::string error;
  for (const FrontEndEntry& entry : kFrontEnds) {
    if (start.frontEnd.empty() ? !entry.foundHere() : entry.option != start.frontEnd) continue;
    error.clear();
    std::unique_ptr<FrontEnd> frontEnd = entry.make(error);
    std::optional<int> status =
        frontEnd ? frontEnd->play(start.options, game, error) : std::nullopt;
    if (status) return *status;
  }
  std::fprintf(stderr, "vornakester: %s\n", error.c_str());
  return 1;
}

}  // namespace launch
