/*
 * Writes RGB pixels as a minimal PNG and reads such a file back. writePng lays the rows out as raw
 * bytes, compresses them with zlib and wraps them in three chunks; readOwnPng goes the other way
 * using fixed offsets instead of walking the chunks. The two therefore have to change together: a
 * chunk added before IDAT, or a row filter, would break the reader.
 */
#include "tests/support/png_file.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string_view>

namespace testing_support {

namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";

// Most significant byte first, as PNG wants: 800 (0x320) becomes 00 00 03 20.
void putWord(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>(value >> shift & 0xFF));
}

// The inverse of putWord. The caller must make sure that four bytes exist at the offset. The cast
// to unsigned char stops a byte such as 0x89 from being sign-extended over the higher bits.
std::uint32_t word(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Length, type, data and the CRC of type and data.
void putChunk(std::string& out, std::string_view type, std::string_view data) {
  putWord(out, static_cast<std::uint32_t>(data.size()));
  std::string body(type);
  body += data;
  out += body;
  putWord(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

}  // namespace

bool writePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels) {
  std::string header;
  putWord(header, static_cast<std::uint32_t>(width));
  putWord(header, static_cast<std::uint32_t>(height));
  // The explicit length is needed because the literal contains zero bytes. With the two words
  // above, the header comes to 13 bytes.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace
  std::string rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back('\0');  // no filter
    for (int x = 0; x < width; ++x) {
      // pixels must hold at least width * height entries; this is not checked here.
      std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      rows += {static_cast<char>(p >> 16 & 0xFF), static_cast<char>(p >> 8 & 0xFF),
               static_cast<char>(p & 0xFF)};
    }
  }
  // size goes into compress2 as the room available and comes out as the bytes used, hence the
  // resize afterwards.
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  packed.resize(size);
  std::string out(kSignature);
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", "");
  std::ofstream file(path, std::ios::binary);
  file << out;
  // A failed open or write leaves the stream in a failed state, so this one test covers both.
  return static_cast<bool>(file.flush());
}

std::vector<std::uint32_t> readOwnPng(const std::string& path, int& width, int& height) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Signature, IHDR (8 + 13 + 4), then the IDAT chunk.
  if (bytes.size() < 41 || bytes.compare(0, 8, kSignature) != 0) return {};
  // The width follows the signature (8), the chunk length (4) and the type (4), so it is at 16.
  // The IDAT length is at 8 + 25 = 33, its type at 37 and its data at 41. Both outputs are already
  // set if a later check returns empty.
  width = static_cast<int>(word(bytes, 16));
  height = static_cast<int>(word(bytes, 20));
  std::uint32_t length = word(bytes, 33);
  if (bytes.compare(37, 4, "IDAT") != 0 || bytes.size() < 41 + length) return {};
  // Each row takes one filter byte and three bytes per pixel: a 2 x 2 picture needs 2 * 7 = 14
  // bytes. Data that unpacks to any other size is rejected below.
  std::string rows(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)),
                   '\0');
  uLongf size = static_cast<uLongf>(rows.size());
  if (uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                 reinterpret_cast<const Bytef*>(bytes.data() + 41), length) != Z_OK ||
      size != rows.size()) {
    return {};
  }
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    // The final + 1 steps over the filter byte; at width 2, row 1 has its pixels from byte 8 on.
    const char* row =
        rows.data() + static_cast<std::size_t>(y) * (1 + 3 * static_cast<std::size_t>(width)) + 1;
    for (int x = 0; x < width; ++x) {
      auto channel = [&](int i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(row[3 * x + i]));
      };
      pixels.push_back(channel(0) << 16 | channel(1) << 8 | channel(2));
    }
  }
  return pixels;
}

}  // namespace testing_support
