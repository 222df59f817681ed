/*
 * Checks the object that stands for a run-time error: the text for its number, the report line
 * built from it, and the location code that tells one raising site from another. The location
 * follows the source file name and line of the code that raised the error or made the failing
 * screen or file call. These tests therefore depend on which statements share a line, and
 * splitting or joining lines here can change a result.
 */
#include "console/run_time_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "console/files.h"
#include "platform/posix/posix_storage.h"
#include "console/text_screen.h"

namespace {

// The desktop's files.
platform::posix::PosixStorage gStorage;
// Built on gStorage, which therefore has to be declared first.
console::Files gFiles(gStorage);

using console::RunTimeError;

TEST(RunTimeError, EachNumberHasItsFixedTextAndOthersAreUnprintable) {
  const std::pair<int, const char*> cases[] = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {13, "Type mismatch"},
      {25, "Device fault"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {67, "Too many files"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {0, "Unprintable error"},
      {1, "Unprintable error"},
      {52, "Unprintable error"},
      {255, "Unprintable error"},
  };
  for (const auto& [number, text] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(console::errorText(number), text);
    // The text goes into the pattern unescaped, which works as long as no error text holds a regex
    // special character.
    std::regex line(std::string(text) + " in module VORNAKES at address [0-9A-F]{4}:[0-9A-F]{4}");
    std::string report = console::reportLine(RunTimeError(number));
    EXPECT_TRUE(std::regex_match(report, line)) << report;
  }
}

// One line that both calls share, so that they must report the same location.
RunTimeError raisedAtOneSite() { return RunTimeError(53); }

TEST(RunTimeError, LocationIsStableForOneSiteAndDiffersBetweenSites) {
  EXPECT_EQ(raisedAtOneSite().location(), raisedAtOneSite().location());
  EXPECT_NE(raisedAtOneSite().location(), RunTimeError(53).location());
  // The folder part does not count, so the place of the source tree has no effect.
  EXPECT_EQ(console::locationFor("/a/game/intro.cpp", 40), console::locationFor("intro.cpp", 40));
  EXPECT_NE(console::locationFor("intro.cpp", 40), console::locationFor("intro.cpp", 41));
  EXPECT_NE(console::locationFor("intro.cpp", 40), console::locationFor("frame.cpp", 40));
}

std::string locationOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunTimeError& error) {
    return error.location();
  }
  ADD_FAILURE() << "no run-time error was raised";
  return "";
}

// The report names the place in the game that made the bad call, not the
// line inside the screen service that noticed it.
TEST(RunTimeError, ScreenErrorsNameTheCallingSite) {
  console::TextScreen screen;
  std::string first = locationOf([&] { screen.moveCursor(30, 1); });
  std::string second = locationOf([&] { screen.moveCursor(30, 1); });
  std::string fromLoop[2];
  // One line run twice gives one location, where the two identical calls above sit on different
  // lines.
  for (auto& location : fromLoop) location = locationOf([&] { screen.setForeground(40); });
  EXPECT_NE(first, second);
  EXPECT_EQ(fromLoop[0], fromLoop[1]);
  EXPECT_NE(fromLoop[0], first);

  std::string intro = locationOf([&] { gFiles.loadScreenImage(screen, "/nonexistent/intro.b"); });
  std::string die = locationOf([&] { gFiles.loadScreenImage(screen, "/nonexistent/die.b"); });
  EXPECT_NE(intro, die);
}

}  // namespace
