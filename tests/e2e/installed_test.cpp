// The installed game: cmake --install into a fresh prefix, the layout it
// makes, and the installed binary started from another folder, playing in
// the per-user data folder with the installed pictures.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/game_fixture.h"
#include "tests/support/png_file.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using Installed = GameTest;

TEST_F(Installed, TheInstalledGamePlaysAndSavesInThePerUserFolder) {
  fs::path prefix = file("prefix");
  std::string install = std::string("'") + CMAKE_COMMAND + "' --install '" + VORNAKESTER_BUILD +
                        "' --prefix '" + prefix.string() + "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  for (const char* installed :
       {"games/vornakester", "share/games/vornakester/intro.b", "share/games/vornakester/die.b",
        "share/games/vornakester/kudos.b", "share/man/man6/vornakester.6.gz",
        "share/doc/vornakester/README.md", "share/doc/vornakester/copyright",
        "share/doc/vornakester/changelog.gz",
        "share/applications/org.vornakester.Vornakester.desktop",
        "share/metainfo/org.vornakester.Vornakester.metainfo.xml",
        VORNAKESTER_MODULE_DIR "/vornakester-window.so"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / installed)) << installed;
  }
  // The icon in the sizes of the desktop's icon theme, each as large as its
  // folder says.
  for (int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    fs::path icon = prefix / "share/icons/hicolor" / name / "apps/org.vornakester.Vornakester.png";
    int width = 0;
    int height = 0;
    EXPECT_EQ(readOwnPng(icon.string(), width, height).size(),
              static_cast<std::size_t>(size * size)) << icon;
    EXPECT_EQ(width, size) << icon;
    EXPECT_EQ(height, size) << icon;
  }

  // The manual page names this prefix's folders, not those of another.
  std::string unpack = "gzip -dc '" + (prefix / "share/man/man6/vornakester.6.gz").string() +
                       "' > '" + file("vornakester.6").string() + "'";
  ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;
  std::string page = readFile("vornakester.6");
  EXPECT_NE(page.find("\n.I " + (prefix / "share/games/vornakester").string() + "\n"),
            std::string::npos);
  EXPECT_EQ(page.find("/usr/"), std::string::npos);

  fs::path elsewhere = file("elsewhere");
  fs::path xdg = file("xdg");
  fs::create_directory(elsewhere);
  PtyOptions options = gameOptions();
  options.directory = elsewhere.string();
  options.command = {"/usr/bin/env", "XDG_DATA_HOME=" + xdg.string(),
                     (prefix / "games/vornakester").string()};
  auto term = startGame(options);
  ASSERT_TRUE(reachWelcome(*term));
  term->send("1\r");
  ASSERT_TRUE(waitForPrompt(*term, 18, "Choice (1-7):  "));
  term->send("6\r");
  ASSERT_TRUE(term->waitForText(24, 1, "Press any key to return to Dail Up menu"));
  EXPECT_EQ(term->rowText(7), "Your game has been saved!");

  fs::path data = xdg / "vornakester";
  struct stat info {};
  ASSERT_EQ(::stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(readFile("xdg/vornakester/VORNAKES.SAV"),
            "\"486 Laptop\",250,\"None\",\"9.6 Baud\",1\r\n");
  // Nothing was copied into the data folder, and nothing left where it started.
  EXPECT_EQ(std::distance(fs::directory_iterator(data), {}), 1);
  EXPECT_TRUE(fs::is_empty(elsewhere));

  term->send(kLeft);
  ASSERT_TRUE(waitForPrompt(*term, 18, "Choice (1-7):  "));
  term->send("7\r");
  ASSERT_TRUE(term->waitForText(24, 1, "Press any key to end"));
  term->send(" ");
  auto status = term->waitForExit();
  ASSERT_TRUE(status.has_value()) << term->dump();
  EXPECT_TRUE(status->exited() && status->code() == 0) << status->describe();

  // The window's front end is loaded from the installed module: with no
  // display, the reason is its own.
  auto window = runWithoutTerminal(
      {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "XDG_DATA_HOME=" + xdg.string(),
       (prefix / "games/vornakester").string(), "--window"},
      elsewhere.string());
  ASSERT_TRUE(window.exit.has_value());
  EXPECT_TRUE(window.exit->exited() && window.exit->code() == 1) << window.exit->describe();
  EXPECT_EQ(window.standardError,
            "vornakester: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
            "set)\n");
}

}  // namespace
