// The game on a machine that works against it: a library or module cut
// short, resource limits, and the standard descriptors closed. Whatever
// happens, the terminal is left as it was found, and a crash says in one line
// on standard error what happened.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/game_fixture.h"

namespace {

using namespace testing_support;
using HostileMachine = GameTest;

constexpr const char* kMenuPrompt = "Choice (1-7):  ";

// Where the system's loader finds a library, by asking it.
std::string libraryPath(const char* soname) {
  void* library = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
  if (!library) return "";
  link_map* map = nullptr;
  std::string path = dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 ? map->l_name : "";
  dlclose(library);
  return path;
}

// A copy of the file's first bytes only.
void copyCutShort(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::uintmax_t bytes) {
  std::ifstream in(from, std::ios::binary);
  std::string data(bytes, '\0');
  in.read(data.data(), static_cast<std::streamsize>(bytes));
  std::ofstream(to, std::ios::binary).write(data.data(), in.gcount());
}

// Where the last segment a shared object loads ends in its file, as readelf
// lists them.
std::uintmax_t wholeSegments(const std::filesystem::path& object) {
  std::ifstream in(object, std::ios::binary);
  Elf64_Ehdr header{};
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  std::uintmax_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    in.seekg(static_cast<std::streamoff>(header.e_phoff + static_cast<std::uint64_t>(i) * header.e_phentsize));
    in.read(reinterpret_cast<char*>(&segment), sizeof segment);
    if (segment.p_type == PT_LOAD) end = std::max<std::uintmax_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// Killed by the fault, or ended by the address sanitizer's report of it.
::testing::AssertionResult endedByAFault(const ExitStatus& status, int signal) {
  if (status.killedBy(signal) || (status.exited() && status.code() != 0))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << status.describe();
}

// A cut-down libSDL2 faults in the loader itself: on the sound thread when the
// intro's tune is due, or on the way to the window, whose module needs SDL.
// The window module, which the game loads by its path, is checked first and
// refused with one line.
TEST_F(HostileMachine, ALibraryCutShortEndsWithTheTerminalRestoredAndOneLineNamingIt) {
  std::string sdl = libraryPath("libSDL2-2.0.so.0");
  ASSERT_FALSE(sdl.empty()) << dlerror();
  std::filesystem::path libraries = file("lib");
  std::filesystem::create_directory(libraries);
  copyCutShort(sdl, libraries / "libSDL2-2.0.so.0", 100000);
  std::string cutSdl = (libraries / "libSDL2-2.0.so.0").string();

  // The binary beside a window module cut short, as a build tree has them.
  std::filesystem::path programs = file("bin");
  std::filesystem::create_directory(programs);
  std::filesystem::path binary(VORNAKESTER_BINARY);
  std::filesystem::copy_file(binary, programs / "vornakester");
  std::filesystem::path module = binary.parent_path() / "vornakester-window.so";
  // Cut within its code: its data and more of its code lie beyond.
  copyCutShort(module, programs / "vornakester-window.so", 64 * 1024);
  std::string cutModule = (programs / "vornakester-window.so").string();
  std::string realModule = module.string();

  struct Case {
    const char* name;
    std::vector<std::string> command;
    std::string line;
  };
  const Case cases[] = {
      {"the terminal with libSDL2 cut short",
       {VORNAKESTER_BINARY, "--data-dir", folder_.path()},
       "vornakester: stopped by a bus error while loading libSDL2-2.0.so.0: " + cutSdl +
           " is damaged or cut short"},
      {"the window with libSDL2 cut short",
       {VORNAKESTER_BINARY, "--window", "--data-dir", folder_.path()},
       "vornakester: stopped by a bus error while loading " + realModule + ": " + cutSdl +
           " is damaged or cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options = gameOptions();
    options.command = c.command;
    options.audioDriver = "dummy";
    options.environment = {"LD_LIBRARY_PATH=" + libraries.string()};
    auto term = startGame(options);
    auto status = term->waitForExit();
    ASSERT_TRUE(status.has_value()) << term->dump();
    EXPECT_TRUE(endedByAFault(*status, SIGBUS));
    EXPECT_TRUE(modesRestored(*term));
    EXPECT_NE(term->output().find(c.line + "\r\n"), std::string::npos)
        << "no line\n" << c.line << "\nin\n" << term->output();
  }

  PtyOptions options = gameOptions();
  options.command = {(programs / "vornakester").string(), "--window", "--data-dir", folder_.path()};
  auto term = startGame(options);
  auto status = term->waitForExit();
  ASSERT_TRUE(status.has_value()) << term->dump();
  EXPECT_TRUE(status->exited() && status->code() == 1) << status->describe();
  const std::string line = "vornakester: cannot load the window front end: " + cutModule +
                           " is cut short (65536 of at least " +
                           std::to_string(wholeSegments(module)) + " bytes)";
  EXPECT_NE(term->output().find(line + "\r\n"), std::string::npos) << term->output();
}

// A save past the file-size limit fails as a full disk does, and the save
// that was there stays.
TEST_F(HostileMachine, ASaveUnderAFileSizeLimitOfZeroIsDiskFullAndKeepsTheOldSave) {
  const std::string saved = "\"486 Laptop\",249,\"None\",\"9.6 Baud\",1\r\n";
  writeFile("VORNAKES.SAV", saved);
  PtyOptions options = gameOptions();
  options.limits = {{RLIMIT_FSIZE, 0}};
  options.fakeStart.reset();  // faketime writes a file of its own before the game starts
  auto term = startGame(options);
  ASSERT_TRUE(reachWelcome(*term));
  term->send("1\r");
  ASSERT_TRUE(waitForPrompt(*term, 18, kMenuPrompt));
  term->send("6\r");
  ASSERT_TRUE(term->waitFor("Disk full and the key prompt", [&] {
    std::string shown = term->joinedText();
    return shown.find("Disk full in module VORNAKES") != std::string::npos &&
           shown.find("Hit any key to return to system") != std::string::npos;
  }));
  EXPECT_EQ(readFile("VORNAKES.SAV"), saved);
  term->signal(SIGTERM);
  EXPECT_TRUE(term->waitForExit().has_value());
}

// A stack of 64 KB is too small for the terminal's terminfo reader: the
// game ends by the fault, but leaves the terminal as it found it and says so.
TEST_F(HostileMachine, AStackTooSmallLeavesTheTerminalAsItWasFound) {
  PtyOptions options = gameOptions();
  options.limits = {{RLIMIT_STACK, 64 * 1024}};
  auto term = startGame(options);
  auto status = term->waitForExit();
  ASSERT_TRUE(status.has_value()) << term->dump();
  EXPECT_TRUE(endedByAFault(*status, SIGSEGV));
  EXPECT_TRUE(modesRestored(*term));
  EXPECT_NE(term->output().find("vornakester: stopped by a segmentation fault\r\n"),
            std::string::npos)
      << term->output();
}

// With standard output and standard error closed, the game's own terminal
// and pipes do not take their places: they are /dev/null.
TEST_F(HostileMachine, ClosedStandardDescriptorsAreNotTakenByTheGamesOwn) {
  PtyOptions options = gameOptions();
  options.outputsClosed = true;
  options.fakeStart.reset();  // faketime opens a file of its own before the game starts
  auto term = startGame(options);
  ASSERT_TRUE(reachWelcome(*term));
  for (int fd : {1, 2}) {
    std::string link = "/proc/" + std::to_string(term->pid()) + "/fd/" + std::to_string(fd);
    std::error_code failed;
    EXPECT_EQ(std::filesystem::read_symlink(link, failed), "/dev/null") << fd;
  }
  term->send(kCtrlC);
  EXPECT_TRUE(term->waitForExit().has_value());
}

}  // namespace
