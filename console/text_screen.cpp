#include "console/text_screen.h"

#include <algorithm>
#include <array>

#include "console/files.h"
#include "console/run_time_error.h"

namespace console {

using platform::kColumns;
using platform::kRows;

TextScreen::TextScreen() { cells_.fill({' ', 7}); }

platform::Cell TextScreen::cell(int row, int column) const {
  return cells_[(row - 1) * kColumns + column - 1];
}

std::string TextScreen::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(cell(row, c).ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

platform::CursorView TextScreen::cursorView() const {
  return {row_, column_, cursorVisible_, insertShape_};
}

void TextScreen::setCursorShown(bool visible, bool insertShape) {
  cursorVisible_ = visible;
  insertShape_ = insertShape;
}

void TextScreen::blankRows(int first, int last) {
  for (int r = first; r <= last; ++r) {
    for (int c = 1; c <= kColumns; ++c) at(r, c) = {' ', attribute_};
  }
}

void TextScreen::scrollUp(int top, int bottom) {
  auto begin = cells_.begin() + (top - 1) * kColumns;
  std::copy(begin + kColumns, cells_.begin() + bottom * kColumns, begin);
  blankRows(bottom, bottom);
}

void TextScreen::clearScreen() {
  blankRows(1, kRows);
  placeCursor(top_, 1);
}

void TextScreen::clearRegionAndBottomRow() {
  blankRows(top_, bottom_);
  blankRows(kRows, kRows);
  placeCursor(top_, 1);
}

void TextScreen::clearRegion() {
  blankRows(top_, bottom_);
  placeCursor(top_, 1);
}

void TextScreen::setForeground(int colour) {
  if (colour < 0 || colour > 31) throw RunTimeError(5);
  foreground_ = colour;
  attribute_ = static_cast<std::uint8_t>((background_ % 8) * 16 + foreground_ % 16 +
                                         (foreground_ >= 16 ? 128 : 0));
}

void TextScreen::moveCursor(int row, int column) {
  bool rowOk = (row >= top_ && row <= bottom_) || row == kRows;
  if (!rowOk || column < 1 || column > kColumns) throw RunTimeError(5);
  placeCursor(row, column);
}

void TextScreen::setPrintRegion(int top, int bottom) {
  if (top < 1 || top > bottom || bottom > kRows) throw RunTimeError(5);
  top_ = top;
  bottom_ = bottom;
  placeCursor(top, 1);
}

void TextScreen::setPrintRegionWholeScreen() { setPrintRegion(1, kRows); }

void TextScreen::placeCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

// Row 25 scrolls the region wherever the region lies; rows outside it never move.
void TextScreen::lineEnd() {
  if (row_ == bottom_ || row_ == kRows) {
    if (top_ == bottom_) {
      blankRows(bottom_, bottom_);
    } else {
      scrollUp(top_, bottom_);
    }
    placeCursor(bottom_, 1);
  } else {
    placeCursor(row_ + 1, 1);
  }
}

void TextScreen::putChar(std::uint8_t ch) {
  if (column_ > kColumns) lineEnd();
  at(row_, column_) = {ch, attribute_};
  ++column_;
}

void TextScreen::printItem(std::string_view text) {
  int left = kColumns + 1 - column_;
  if (static_cast<int>(text.size()) > left && column_ != 1) lineEnd();
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
}

void TextScreen::printText(std::string_view text, bool endLine) {
  printItem(text);
  if (endLine) lineEnd();
}

std::string TextScreen::formatInteger(std::int16_t value) {
  std::string text = value < 0 ? "-" : " ";
  text += std::to_string(value < 0 ? -static_cast<int>(value) : static_cast<int>(value));
  text += ' ';
  return text;
}

void TextScreen::printInteger(std::int16_t value, bool endLine) {
  printText(formatInteger(value), endLine);
}

std::string TextScreen::repeatChar(int count, std::string_view text) {
  if (text.empty() || count < 0) throw RunTimeError(5);
  return std::string(static_cast<std::size_t>(count), text.front());
}

void TextScreen::beep() {
  if (bellHook_) bellHook_();
}

void TextScreen::writeConsole(std::string_view text) {
  for (char c : text) {
    if (c == '\r') {
      column_ = 1;
    } else if (c == '\n') {
      if (row_ == kRows) {
        scrollUp(1, kRows);
      } else {
        ++row_;
      }
    } else {
      if (column_ > kColumns) {
        column_ = 1;
        if (row_ == kRows) {
          scrollUp(1, kRows);
        } else {
          ++row_;
        }
      }
      at(row_, column_) = {static_cast<std::uint8_t>(c), attribute_};
      ++column_;
    }
  }
}

// A picture: a 7-byte header (marker, memory area, start, length, each
// 16-bit little-endian after the marker) and character/attribute pairs.
// Only the colour text screen's area is accepted, and only data that stays
// within its 4000 bytes; anything else is refused as a bad file.
void TextScreen::loadScreenImage(const std::string& fileName) {
  constexpr int kTextScreenArea = 0xB800;
  constexpr int kScreenBytes = kRows * kColumns * 2;
  FileHandle file = openForReading(fileName);
  std::array<std::uint8_t, 7> header{};
  if (readFully(file, header.data(), header.size(), fileName) < header.size()) {
    file.close();
    throw RunTimeError(54);
  }
  auto field = [&](int at) { return header[static_cast<std::size_t>(at)] | header[static_cast<std::size_t>(at) + 1] << 8; };
  int area = field(1);
  int start = field(3);
  int length = field(5);
  std::array<std::uint8_t, 0x10000> data{};
  std::size_t got = readFully(file, data.data(), static_cast<std::size_t>(length), fileName);
  file.close();
  if (got < static_cast<std::size_t>(length) || area != kTextScreenArea ||
      start + length > kScreenBytes) {
    throw RunTimeError(54);
  }
  for (int k = 0; k < length; ++k) {
    int position = start + k;
    platform::Cell& target = cells_[static_cast<std::size_t>(position / 2)];
    (position % 2 == 0 ? target.ch : target.attr) = data[static_cast<std::size_t>(k)];
  }
}

}  // namespace console
