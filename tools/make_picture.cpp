// Builds a screen image file from its editable sources:
//
//   make_picture ART COLOURS OUTPUT
//
// ART is 25 lines of 80 characters of UTF-8 text, each character one that
// code page 437 can show. COLOURS is 25 lines of 80 hex digits, the
// foreground colour of each cell, optionally followed by one empty line and
// 25 more lines of 80 hex digits, the high half of each cell's attribute:
// 0-7 the background colour, 8-F the same background with the text blinking.
// Without the second layer every background is black.
//
// OUTPUT receives the 7-byte header (marker 253, area 0xB800, start 0,
// length 4000) and then a character and an attribute byte for each cell,
// row by row. Any fault in the sources is reported with its file, line and
// column, and nothing is written.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/cp437.h"

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// The byte whose glyph is this character; the glyphs of the control codes
// (1 to 31) count too, since a picture is stored, never typed.
std::optional<std::uint8_t> toCodePage437(char32_t codePoint) {
  for (int byte = 1; byte < 256; ++byte) {
    if (platform::common::cp437ToUnicode(static_cast<std::uint8_t>(byte)) == codePoint) {
      return static_cast<std::uint8_t>(byte);
    }
  }
  return std::nullopt;
}

// A fault in a source file, with its place (column 0: the whole line).
struct Fault {
  std::string file;
  int line = 0;
  int column = 0;
  std::string what;
};

std::string describe(const Fault& fault) {
  std::ostringstream text;
  text << fault.file;
  if (fault.line > 0) text << ':' << fault.line;
  if (fault.column > 0) text << ':' << fault.column;
  text << ": " << fault.what;
  return text.str();
}

std::string hexCodePoint(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

std::optional<std::string> readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

// Splits at line feeds; a final line feed ends the last line rather than
// opening an empty one, and a carriage return before a line feed is dropped.
std::vector<std::string> splitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < content.size()) {
    std::size_t end = content.find('\n', begin);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

// Decodes one line of UTF-8; a malformed sequence is a fault at its column.
std::vector<char32_t> decodeLine(std::string_view line, Fault& fault) {
  std::vector<char32_t> out;
  while (!line.empty()) {
    platform::common::Utf8Character character = platform::common::decodeUtf8(line);
    if (character.status != platform::common::Utf8Character::Valid) {
      fault.column = static_cast<int>(out.size()) + 1;
      fault.what = "malformed UTF-8";
      return {};
    }
    out.push_back(character.value);
    line.remove_prefix(character.length);
  }
  return out;
}

using Screen = std::array<std::uint8_t, kRows * kColumns * 2>;

std::optional<Fault> readArt(const std::string& file, Screen& screen) {
  auto content = readWhole(file);
  if (!content) return Fault{file, 0, 0, "cannot be read"};
  auto lines = splitLines(*content);
  if (lines.size() != kRows) {
    return Fault{file, 0, 0,
                 "needs " + std::to_string(kRows) + " lines, has " + std::to_string(lines.size())};
  }
  for (int row = 0; row < kRows; ++row) {
    Fault fault{file, row + 1, 0, ""};
    auto codePoints = decodeLine(lines[static_cast<std::size_t>(row)], fault);
    if (!fault.what.empty()) return fault;
    if (codePoints.size() != kColumns) {
      fault.what = "needs " + std::to_string(kColumns) + " characters, has " +
                   std::to_string(codePoints.size());
      return fault;
    }
    for (int column = 0; column < kColumns; ++column) {
      char32_t codePoint = codePoints[static_cast<std::size_t>(column)];
      auto byte = toCodePage437(codePoint);
      if (!byte) {
        return Fault{file, row + 1, column + 1,
                     hexCodePoint(codePoint) + " has no code page 437 form"};
      }
      screen[static_cast<std::size_t>((row * kColumns + column) * 2)] = *byte;
    }
  }
  return std::nullopt;
}

std::optional<Fault> readLayer(const std::string& file, const std::vector<std::string>& lines,
                               std::size_t first, int shift, Screen& screen) {
  for (int row = 0; row < kRows; ++row) {
    const std::string& line = lines[first + static_cast<std::size_t>(row)];
    int lineNumber = static_cast<int>(first) + row + 1;
    if (line.size() != kColumns) {
      return Fault{file, lineNumber, 0,
                   "needs " + std::to_string(kColumns) + " hex digits, has " +
                       std::to_string(line.size()) + " characters"};
    }
    for (int column = 0; column < kColumns; ++column) {
      char digit = line[static_cast<std::size_t>(column)];
      int value = digit >= '0' && digit <= '9'   ? digit - '0'
                  : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                  : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                                                 : -1;
      if (value < 0) {
        return Fault{file, lineNumber, column + 1, std::string("'") + digit + "' is no hex digit"};
      }
      auto& attribute = screen[static_cast<std::size_t>((row * kColumns + column) * 2 + 1)];
      attribute = static_cast<std::uint8_t>(attribute | value << shift);
    }
  }
  return std::nullopt;
}

std::optional<Fault> readColours(const std::string& file, Screen& screen) {
  auto content = readWhole(file);
  if (!content) return Fault{file, 0, 0, "cannot be read"};
  auto lines = splitLines(*content);
  bool withBackground = lines.size() > kRows;
  if (lines.size() != kRows && lines.size() != 2 * kRows + 1) {
    return Fault{file, 0, 0,
                 "needs " + std::to_string(kRows) + " lines, or " + std::to_string(kRows) +
                     ", an empty line and " + std::to_string(kRows) + ", has " +
                     std::to_string(lines.size())};
  }
  if (withBackground && !lines[kRows].empty()) {
    return Fault{file, kRows + 1, 0, "must be empty between the two layers"};
  }
  if (auto fault = readLayer(file, lines, 0, 0, screen)) return fault;
  if (withBackground) return readLayer(file, lines, kRows + 1, 4, screen);
  return std::nullopt;
}

bool writeImage(const std::string& path, const Screen& screen) {
  const std::array<std::uint8_t, 7> header = {253, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};
  std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    out.write(reinterpret_cast<const char*>(screen.data()), screen.size());
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_picture ART COLOURS OUTPUT\n";
    return 2;
  }
  Screen screen{};
  auto fault = readArt(argv[1], screen);
  if (!fault) fault = readColours(argv[2], screen);
  if (fault) {
    std::cerr << "make_picture: " << describe(*fault) << '\n';
    return 1;
  }
  if (!writeImage(argv[3], screen)) {
    std::cerr << "make_picture: " << argv[3] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
