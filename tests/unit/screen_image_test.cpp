/*
 * Loads picture files from disk into a text screen and checks which cells change, which error
 * number is raised and how much of the file is read. Helpers build a file's bytes as a seven-byte
 * header followed by alternating characters and attributes, and the fixture writes them into a
 * temporary folder and hands back the path. The tests share one loader but create their own
 * screens, so cells written in one test cannot show up in another.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/files.h"
#include "platform/posix/posix_storage.h"
#include "console/run_time_error.h"
#include "console/text_screen.h"
#include "tests/support/game_harness.h"
#include "tests/support/temp_folder.h"

namespace {

// The desktop's files.
platform::posix::PosixStorage gStorage;
// Relies on gStorage being declared first: it is constructed before gFiles and destroyed after it.
console::Files gFiles(gStorage);

using console::RunTimeError;
using console::TextScreen;
using Bytes = std::vector<std::uint8_t>;

// Each value after the marker byte is stored low byte first, so a length of 4000 (0x0FA0) becomes
// 0xA0, 0x0F.
Bytes header(unsigned area, unsigned start, unsigned length) {
  auto low = [](unsigned v) { return static_cast<std::uint8_t>(v & 0xFF); };
  auto high = [](unsigned v) { return static_cast<std::uint8_t>(v >> 8); };
  return {253, low(area), high(area), low(start), high(start), low(length), high(length)};
}

// Cell i holds character i mod 256 (0 skipped) and attribute 255 - i mod 256.
Bytes pattern(std::size_t bytes) {
  Bytes data;
  for (std::size_t k = 0; k < bytes; ++k) {
    std::size_t cell = k / 2;
    // Characters repeat every 255 cells and attributes every 256, so no two of a screen's 2000
    // cells hold the same pair and a shifted load is noticed. Cell 255 gets character 1 and
    // attribute 0.
    data.push_back(static_cast<std::uint8_t>(k % 2 == 0 ? cell % 255 + 1 : 255 - cell % 256));
  }
  return data;
}

Bytes join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The iterator's own descriptor is counted too. It adds the same amount to each call, so only the
// difference between two counts means anything.
int openDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

class ScreenImage : public testing::Test {
 protected:
  // The stream closes on return, so the bytes are in the file before a caller loads it.
  std::string write(const std::string& name, const Bytes& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  testing_support::TempFolder folder_{"screen-image"};
  // Refers into folder_, which must therefore stay declared above it.
  const std::string& dir_ = folder_.path();
};

TEST_F(ScreenImage, ValidPictureReplacesEveryCellAndLeavesCursorColoursAndRegion) {
  std::string path = write("intro.b", join(header(0xB800, 0, 4000), pattern(4000)));
  TextScreen screen;
  screen.setPrintRegion(6, 22);
  screen.setForeground(9);
  screen.moveCursor(12, 34);
  gFiles.loadScreenImage(screen, path);

  Bytes expected = pattern(4000);
  for (int i = 0; i < 2000; ++i) {
    // Cells run row by row and positions count from 1: i = 81 is row 2, column 2.
    platform::Cell cell = screen.cell(i / 80 + 1, i % 80 + 1);
    ASSERT_EQ(cell.ch, expected[static_cast<std::size_t>(2 * i)]) << "cell " << i;
    ASSERT_EQ(cell.attr, expected[static_cast<std::size_t>(2 * i + 1)]) << "cell " << i;
  }
  EXPECT_EQ(screen.row(), 12);
  EXPECT_EQ(screen.column(), 34);
  EXPECT_EQ(screen.regionTop(), 6);
  EXPECT_EQ(screen.regionBottom(), 22);
  EXPECT_EQ(screen.attribute(), 9);
  // Printing shows that the kept cursor and colour are really used for output, beyond what the
  // getters report.
  screen.printText("x", false);
  EXPECT_EQ(screen.cell(12, 34), (platform::Cell{'x', 9}));
}

TEST_F(ScreenImage, PartialPictureWritesOnlyTheBytesItNames) {
  // Start 3997 is the attribute of cell 1998; the three bytes reach the last cell.
  std::string path = write("part.b", join(header(0xB800, 3997, 3), {0x1E, 'Z', 0x4F}));
  TextScreen screen;
  auto before = screen.cells();
  gFiles.loadScreenImage(screen, path);
  // Only the attribute changes here; the character is still the blank screen's space.
  EXPECT_EQ(screen.cell(25, 79), (platform::Cell{' ', 0x1E}));
  EXPECT_EQ(screen.cell(25, 80), (platform::Cell{'Z', 0x4F}));
  auto after = screen.cells();
  for (std::size_t i = 0; i < 1998; ++i) ASSERT_EQ(after[i], before[i]) << "cell " << i;
}

TEST_F(ScreenImage, FilesThatCannotBeShownRaiseTheirErrorAndChangeNothing) {
  struct Case {
    const char* name;
    std::string path;
    int error;
  };
  std::filesystem::create_directory(dir_ + "/kudos.b");
  ASSERT_EQ(::mkfifo((dir_ + "/pipe.b").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir_ + "/zero.b");
  // The write calls run while this table is built, so those files exist before the first load. The
  // range cases turn on start plus length staying within 4000: 2 + 4000 is refused, while the 3997
  // + 3 of the partial picture just fits.
  const Case cases[] = {
      {"missing file", dir_ + "/die.b", 53},
      {"missing directory in the path", dir_ + "/pictures/die.b", 76},
      {"a file where the path needs a directory", write("plain", {1}) + "/die.b", 76},
      {"five bytes", write("five.b", {253, 0, 0xB8, 0, 0}), 54},
      {"empty file", write("empty.b", {}), 54},
      {"header only", write("header.b", header(0xB800, 0, 4000)), 54},
      {"header and truncated data", write("short.b", join(header(0xB800, 0, 4000), pattern(3999))),
       54},
      {"another memory area", write("mono.b", join(header(0xB000, 0, 4000), pattern(4000))), 54},
      {"length past the screen", write("long.b", join(header(0xB800, 0, 4002), pattern(4002))), 54},
      {"start and length past the screen",
       write("shifted.b", join(header(0xB800, 2, 4000), pattern(4000))), 54},
      {"start alone past the screen", write("far.b", join(header(0xB800, 4000, 1), pattern(1))),
       54},
      {"a directory with the picture's name", dir_ + "/kudos.b", 75},
      // Neither may hold up the game: the open of a pipe would wait for a writer.
      {"a named pipe", dir_ + "/pipe.b", 75},
      {"a link to an endless device", dir_ + "/zero.b", 75},
  };
  // Fails the test by SIGALRM when the loader blocks.
  ::alarm(20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    // Text on the screen makes a loader that clears it before failing show up in the comparison
    // below.
    screen.printText("before", false);
    auto before = screen.cells();
    int descriptors = openDescriptors();
    // Stays 0 when nothing is thrown, which matches no expected number, so a load that wrongly
    // succeeds fails its case.
    int error = 0;
    try {
      gFiles.loadScreenImage(screen, c.path);
    } catch (const RunTimeError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_TRUE(screen.cells() == before);
  }
  ::alarm(0);
}

// A file longer than a picture is read only as far as the picture reaches.
TEST_F(ScreenImage, BytesPastThePictureAreNotRead) {
  std::string path = write("long.b", join(header(0xB800, 0, 4000), pattern(4000)));
  // Extends the 4007 bytes written to 100 MiB, far above the 1 MiB that the load may read.
  ASSERT_EQ(::truncate(path.c_str(), 100 << 20), 0);
  TextScreen screen;
  long before = testing_support::bytesReadSoFar();
  gFiles.loadScreenImage(screen, path);
  EXPECT_LT(testing_support::bytesReadSoFar() - before, 1 << 20);
  // Offset 3998 is the character of the last cell, 1999 % 255 + 1 = 215, so the picture was still
  // read to its end.
  EXPECT_EQ(screen.cell(25, 80).ch, pattern(4000)[3998]);
}

}  // namespace
