// A PNG file of 8-bit RGB pixels, for pictures of the window written by the
// renderer itself (the README's screenshot).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// pixels are 0xRRGGBB, row by row; false when the file cannot be written.
bool writePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels);

// The pixels of a PNG that writePng wrote (8-bit RGB, one IDAT chunk, no
// row filters); empty when the file is not of that form.
std::vector<std::uint32_t> readOwnPng(const std::string& path, int& width, int& height);

}  // namespace testing_support
