// Builds the window's font table: the 8x16 glyphs of all 256 code page 437
// codes, as the VGA's text mode draws them, written as a C++ source file.
//
// usage: make_font OUTPUT.cpp ROM.bin SHA256
//
// The glyphs are the 8x16 font table of a VGA BIOS ROM image: 4,096 bytes,
// 16 a code, one a scan line from the top, bit 7 the leftmost pixel, with
// code 0 blank. The build takes the image of Debian's vgabios package (the
// LGPL VGABios, LGPL-2.1) and names the table's SHA-256: the tool finds the
// one table in the image with that checksum and fails when there is none,
// so a changed package stops the build instead of drawing other glyphs.
// The ninth column of the line-drawing codes is the renderer's business.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/common/cp437.h"

namespace {

constexpr std::size_t kHeight = 16;
constexpr std::size_t kTableBytes = 256 * kHeight;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "make_font: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open " + path);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  if (in.bad()) fail("cannot read " + path);
  return data;
}

// SHA-256 (FIPS 180-4) of a few kilobytes, as lower-case hex.
std::string sha256(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint32_t kRound[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
      0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
      0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
      0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
      0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
      0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
      0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
      0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
      0xc67178f2};
  std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::vector<std::uint8_t> message(data, data + size);
  message.push_back(0x80);
  while (message.size() % 64 != 56) message.push_back(0);
  std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
  for (int shift = 56; shift >= 0; shift -= 8)
    message.push_back(static_cast<std::uint8_t>(bits >> shift));
  auto rotate = [](std::uint32_t x, int n) { return x >> n | x << (32 - n); };
  for (std::size_t block = 0; block < message.size(); block += 64) {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
      const std::uint8_t* p = &message[block + static_cast<std::size_t>(4 * t)];
      w[t] = static_cast<std::uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    }
    for (int t = 16; t < 64; ++t) {
      std::uint32_t s0 = rotate(w[t - 15], 7) ^ rotate(w[t - 15], 18) ^ w[t - 15] >> 3;
      std::uint32_t s1 = rotate(w[t - 2], 17) ^ rotate(w[t - 2], 19) ^ w[t - 2] >> 10;
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t v[8];
    std::copy(h, h + 8, v);
    for (int t = 0; t < 64; ++t) {
      std::uint32_t s1 = rotate(v[4], 6) ^ rotate(v[4], 11) ^ rotate(v[4], 25);
      std::uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
      std::uint32_t t1 = v[7] + s1 + choose + kRound[t] + w[t];
      std::uint32_t s0 = rotate(v[0], 2) ^ rotate(v[0], 13) ^ rotate(v[0], 22);
      std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      std::copy_backward(v, v + 7, v + 8);
      v[4] += t1;
      v[0] = t1 + s0 + majority;
    }
    for (int k = 0; k < 8; ++k) h[k] += v[k];
  }
  std::string hex;
  char digits[9];
  for (std::uint32_t word : h) {
    std::snprintf(digits, sizeof digits, "%08x", word);
    hex += digits;
  }
  return hex;
}

// The offset of the table with the checksum: it starts with code 0's 16
// blank scan lines.
std::size_t findTable(const std::vector<std::uint8_t>& rom, const std::string& checksum,
                      const std::string& path) {
  for (std::size_t at = 0; at + kTableBytes <= rom.size(); ++at) {
    bool blank = true;
    for (std::size_t k = 0; k < kHeight && blank; ++k) blank = rom[at + k] == 0;
    if (blank && sha256(&rom[at], kTableBytes) == checksum) return at;
  }
  fail(path + " holds no 8x16 font table with the SHA-256 " + checksum +
       ": the vgabios package has changed; check its glyphs and write the new checksum in "
       "platform/common/CMakeLists.txt");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) fail("usage: make_font OUTPUT.cpp ROM.bin SHA256");
  if (sha256(reinterpret_cast<const std::uint8_t*>("abc"), 3) !=
      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") {
    fail("the SHA-256 of this build is broken");
  }
  std::vector<std::uint8_t> rom = readFile(argv[2]);
  std::size_t at = findTable(rom, argv[3], argv[2]);

  std::string out =
      "// Generated by tools/make_font.cpp from the 8x16 font table of the VGA BIOS\n"
      "// image of Debian's vgabios package (the LGPL VGABios, LGPL-2.1; see\n"
      "// LICENSE). Do not edit.\n"
      "#include \"platform/common/font.h\"\n\n"
      "namespace platform::common {\n\n"
      "const std::array<Glyph, 256> kFont = {{\n";
  for (std::size_t code = 0; code < 256; ++code) {
    char line[160];
    int n = std::snprintf(line, sizeof line, "    {");
    for (std::size_t row = 0; row < kHeight; ++row) {
      n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "0x%02X%s",
                         rom[at + code * kHeight + row], row + 1 < kHeight ? ", " : "");
    }
    char32_t character = platform::common::cp437ToUnicode(static_cast<std::uint8_t>(code));
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "},  // %zu U+%04X\n", code,
                  static_cast<unsigned>(character));
    out += line;
  }
  out += "}};\n\n}  // namespace platform::common\n";

  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  if (!file.flush()) fail(std::string("cannot write ") + argv[1]);
  return 0;
}
