// The picture tool and the three pictures it builds into the build folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/files.h"
#include "platform/posix/posix_storage.h"
#include "console/text_screen.h"
#include "tests/support/temp_folder.h"

namespace {

// The desktop's files.
platform::posix::PosixStorage gStorage;
// Built from gStorage, so it must stay below it: globals in one source file are constructed in the
// order they are declared.
console::Files gFiles(gStorage);

using Bytes = std::vector<std::uint8_t>;

// Seven bytes, so the first cell's character is at offset 7 in the offsets used below.
const Bytes kHeader = {253, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};

// A file that can't be opened gives an empty vector instead of an error, which is why callers
// assert the size before indexing.
Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Pictures, EachIsAHeaderAndTheWholeScreenAndLoads) {
  for (const char* name : {"intro.b", "die.b", "kudos.b"}) {
    SCOPED_TRACE(name);
    std::string path = std::string(VORNAKESTER_PICTURES) + "/" + name;
    Bytes bytes = readBytes(path);
    // 7 header bytes plus 25 * 80 cells of two bytes each, character then attribute, make 4007.
    ASSERT_EQ(bytes.size(), 4007u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 7), kHeader);

    console::TextScreen screen;
    // Loads through the console's own loader, so the built file is checked against the code that
    // will read it.
    gFiles.loadScreenImage(screen, path);
    int drawn = 0;
    for (const auto& cell : screen.cells()) drawn += cell.ch != ' ' ? 1 : 0;
    EXPECT_GT(drawn, 200) << "a picture should show more than a few characters";
  }
}

// Runs the tool on sources written into a fresh folder.
class PictureTool : public testing::Test {
 protected:
  // SetUp runs once per test, so a test that loops over cases must call reset() itself between
  // them.
  void SetUp() override { reset(); }
  // Blank art in light grey, and no output yet.
  void reset() {
    art_.assign(25, std::string(80, ' '));
    colours_.assign(25, std::string(80, '7'));
    // An output left by an earlier run would otherwise pass for a new one; removing a file that
    // does not exist is no error.
    std::filesystem::remove(output());
  }
  // Each element gets its own newline, so an empty string becomes an empty line. The stream closes
  // on return, so the file is complete before the tool starts.
  static void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& line : lines) out << line << '\n';
  }

  // The tool's exit status; its messages land in error_.
  int run() {
    writeLines(dir_ + "/art.txt", art_);
    writeLines(dir_ + "/art.colours", colours_);
    // Single quotes keep blanks in the paths intact for the shell; the paths must not contain a
    // single quote themselves.
    std::string command = std::string("'") + VORNAKESTER_MAKE_PICTURE + "' '" + dir_ +
                          "/art.txt' '" + dir_ + "/art.colours' '" + output() + "' 2>'" + dir_ +
                          "/errors'";
    int status = std::system(command.c_str());
    error_ = readText(dir_ + "/errors");
    // system() returns a wait status, not the exit code. A tool ended by a signal gives -1, which
    // matches neither the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() const { return dir_ + "/art.b"; }

  // Must stay above dir_, which is bound to this folder's path: members are initialised in
  // declaration order.
  testing_support::TempFolder folder_{"picture-tool"};
  const std::string& dir_ = folder_.path();
  std::vector<std::string> art_;
  std::vector<std::string> colours_;
  std::string error_;
};

TEST_F(PictureTool, MapsGlyphsToCodePage437AndLayersToAttributes) {
  // Twelve characters and 68 blanks make 80. Width is counted in characters, as these glyphs take
  // several bytes each in UTF-8.
  art_[0] = "█▀▄░▒▓═╬☺⌂Aé" + std::string(68, ' ');
  art_[24] = std::string(79, '.') + "Z";
  colours_[0] = "0123456789ABCDEF" + std::string(64, '7');
  colours_[24] = std::string(79, '7') + "e";
  // The empty line at index 25 separates the layers. Foreground rows are 0 to 24 and background
  // rows 26 to 50, so colours_[26] belongs to screen row 1 and colours_[50] to row 25.
  colours_.push_back("");
  for (int row = 0; row < 25; ++row) colours_.push_back(std::string(80, '0'));
  colours_[26] =
      "01234567"
      "89ABCDEF" +
      std::string(64, '0');
  colours_[50] = std::string(79, '0') + "c";

  ASSERT_EQ(run(), 0) << error_;
  Bytes bytes = readBytes(output());
  ASSERT_EQ(bytes.size(), 4007u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 7), kHeader);
  auto cell = [&](int row, int column) {
    // Row 25, column 80 gives 7 + (24 * 80 + 79) * 2 = 4005, with its attribute at 4006, the last
    // byte of the file.
    std::size_t at = 7 + static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
    return std::array<int, 2>{bytes[at], bytes[at + 1]};
  };
  const std::array<int, 12> glyphs = {219, 223, 220, 176, 177, 178, 205, 206, 1, 127, 'A', 130};
  for (int column = 1; column <= 12; ++column) {
    EXPECT_EQ(cell(1, column)[0], glyphs[static_cast<std::size_t>(column - 1)]) << column;
  }
  // Background 8 to F is the same background with the blink bit.
  for (int column = 1; column <= 16; ++column) {
    // Both layers run 0 to F here, so column n has n - 1 in both halves of the attribute: column
    // 16 gives 15 * 16 + 15 = 255.
    EXPECT_EQ(cell(1, column)[1], (column - 1) * 16 + column - 1) << column;
  }
  EXPECT_EQ(cell(1, 17), (std::array<int, 2>{' ', 7}));
  EXPECT_EQ(cell(25, 79), (std::array<int, 2>{'.', 7}));
  // Background c and foreground e combine to 0xCE, which also shows that lower-case hex digits are
  // taken.
  EXPECT_EQ(cell(25, 80), (std::array<int, 2>{'Z', 0xCE}));
}

TEST_F(PictureTool, WithoutABackgroundLayerEveryBackgroundIsBlack) {
  art_[3] = std::string(80, '#');
  colours_[3] = std::string(80, 'C');
  ASSERT_EQ(run(), 0) << error_;
  Bytes bytes = readBytes(output());
  ASSERT_EQ(bytes.size(), 4007u);
  // A row is 80 cells of two bytes, so 3 * 160 skips to row 4.
  EXPECT_EQ(bytes[7 + 3 * 160], '#');
  EXPECT_EQ(bytes[7 + 3 * 160 + 1], 0x0C);
  EXPECT_EQ(bytes[7 + 1], 0x07);
}

TEST_F(PictureTool, RefusesSourcesOfTheWrongShapeOrWithoutACodePage437Form) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture; they work only on the
    // two line lists passed in.
    void (*spoil)(std::vector<std::string>& art, std::vector<std::string>& colours);
    const char* message;
  };
  // Each row breaks one thing in otherwise valid sources. Messages count from 1, so art[6][10] is
  // reported as 7:11, and columns count characters. The expected texts are fragments found
  // anywhere in the tool's output.
  const Case cases[] = {
      {"24 art lines", [](auto& art, auto&) { art.pop_back(); }, "art.txt: needs 25 lines, has 24"},
      {"26 art lines", [](auto& art, auto&) { art.push_back(""); }, "needs 25 lines, has 26"},
      {"81 characters", [](auto& art, auto&) { art[4] += "x"; },
       "art.txt:5: needs 80 characters, has 81"},
      {"79 characters", [](auto& art, auto&) { art[0].pop_back(); }, "art.txt:1: needs 80"},
      {"a character code page 437 lacks",
       [](auto& art, auto&) { art[2] = "ab\u20AC" + std::string(77, ' '); },
       "art.txt:3:3: U+20AC has no code page 437 form"},
      {"a control character", [](auto& art, auto&) { art[6][10] = '\t'; },
       "art.txt:7:11: U+0009 has no code page 437 form"},
      {"malformed UTF-8", [](auto& art, auto&) { art[1][5] = '\xC3'; },
       "art.txt:2:6: malformed UTF-8"},
      {"a colour that is no hex digit", [](auto&, auto& colours) { colours[9][40] = 'G'; },
       "art.colours:10:41: 'G' is no hex digit"},
      {"a short colour line", [](auto&, auto& colours) { colours[24].pop_back(); },
       "art.colours:25: needs 80 hex digits, has 79"},
      {"26 colour lines", [](auto&, auto& colours) { colours.push_back(std::string(80, '7')); },
       "art.colours: needs 25 lines"},
      {"a background layer without the empty line",
       [](auto&, auto& colours) {
         // With this line the file has 51 lines, the right number for two layers, so only the
         // filled separator is wrong.
         colours.push_back(std::string(80, '0'));
         for (int row = 0; row < 25; ++row) colours.push_back(std::string(80, '0'));
       },
       "art.colours:26: must be empty between the two layers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    c.spoil(art_, colours_);
    EXPECT_EQ(run(), 1);
    EXPECT_NE(error_.find(c.message), std::string::npos) << error_;
    // A refusal must leave no output behind, not even a partial file.
    EXPECT_FALSE(std::filesystem::exists(output()));
  }
}

// Builds its own command because run() writes art.txt and passes that name; none.txt is never
// created.
TEST_F(PictureTool, RefusesAMissingSource) {
  writeLines(dir_ + "/art.colours", colours_);
  std::string command = std::string("'") + VORNAKESTER_MAKE_PICTURE + "' '" + dir_ +
                        "/none.txt' '" + dir_ + "/art.colours' '" + output() + "' 2>/dev/null";
  int status = std::system(command.c_str());
  // WEXITSTATUS means something only after a normal exit, so that is asserted first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(output()));
}

}  // namespace
