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
#include <vector>

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// The glyph of each code page 437 byte as a Unicode code point. Byte 0 has
// no glyph of its own and is never produced.
constexpr std::array<char32_t, 256> kCodePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

std::optional<std::uint8_t> toCodePage437(char32_t codePoint) {
  if (codePoint == 0) return std::nullopt;
  for (std::size_t byte = 1; byte < kCodePage437.size(); ++byte) {
    if (kCodePage437[byte] == codePoint) return static_cast<std::uint8_t>(byte);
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
std::vector<char32_t> decodeUtf8(const std::string& line, Fault& fault) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < line.size()) {
    auto lead = static_cast<unsigned char>(line[i]);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    char32_t codePoint = extra == 0   ? lead
                         : extra == 1 ? lead & 0x1Fu
                         : extra == 2 ? lead & 0x0Fu
                                      : lead & 0x07u;
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < line.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto next = static_cast<unsigned char>(line[i + static_cast<std::size_t>(k)]);
      ok = (next & 0xC0) == 0x80;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    constexpr std::array<char32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
    if (ok && extra > 0) ok = codePoint >= kSmallest[static_cast<std::size_t>(extra)];
    if (!ok || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      fault.column = static_cast<int>(out.size()) + 1;
      fault.what = "malformed UTF-8";
      return {};
    }
    out.push_back(codePoint);
    i += static_cast<std::size_t>(extra) + 1;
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
    auto codePoints = decodeUtf8(lines[static_cast<std::size_t>(row)], fault);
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
