/*
 * Holds the text screen as a grid of character and attribute cells, with a cursor and a print
 * region. Printed text goes through printItem and putChar, where lineEnd scrolls only the region;
 * writeConsole ignores the region and scrolls the whole screen. Both may leave the cursor one past
 * the last column, which delays the wrap until another character comes. Changes are also recorded
 * as a drawing count, a list of scrolls and a cleared flag, so code that alters cells has to keep
 * these in step.
 */
#include "console/text_screen.h"

#include <algorithm>

#include "console/run_time_error.h"

namespace console {

using platform::kColumns;
using platform::kRows;

// A start on row 25 is taken as row 24, the region (rows 1-24) scrolling up
// by one row first.
TextScreen::TextScreen(platform::Position start) {
  // The grid is filled before the cursor is placed because a start on the bottom row scrolls it at
  // once.
  cells_.fill({' ', 7});
  placeCursor(std::clamp(start.row, 1, kRows), std::clamp(start.column, 1, kColumns + 1));
  if (row_ == kRows) {
    scrollUp(top_, bottom_);
    placeCursor(bottom_, column_);
  }
}

platform::Cell TextScreen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
}

std::string TextScreen::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(cell(row, c).ch);
  // On a blank row the search returns npos, and adding 1 wraps it to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

platform::CursorView TextScreen::cursorView() const {
  return {row_, column_, cursorVisible_, insertShape_, entry_};
}

void TextScreen::setCursorShown(bool visible, bool insertShape) {
  cursorVisible_ = visible;
  insertShape_ = insertShape;
  if (!visible) entry_ = {};
}

void TextScreen::blankRows(int first, int last) {
  ++drawings_;
  for (int r = first; r <= last; ++r) {
    for (int c = 1; c <= kColumns; ++c) at(r, c) = {' ', attribute_};
  }
}

void TextScreen::scrollUp(int top, int bottom) {
  auto begin = cells_.begin() + (top - 1) * kColumns;
  // Copying front to back reads each row before it is overwritten. With top equal to bottom
  // nothing is copied and the row is just blanked.
  std::copy(begin + kColumns, cells_.begin() + bottom * kColumns, begin);
  blankRows(bottom, bottom);
  scrolls_.push_back({top, bottom});
}

// What scrolled before is gone from every row.
void TextScreen::wholeScreenCleared() {
  cleared_ = true;
  scrolls_.clear();
}

void TextScreen::namePicture(std::string_view fileName) {
  std::size_t slash = fileName.find_last_of('/');
  picture_ = std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

void TextScreen::clearScreen() {
  blankRows(1, kRows);
  wholeScreenCleared();
  placeCursor(top_, 1);
}

void TextScreen::clearRegionAndBottomRow() {
  blankRows(top_, bottom_);
  blankRows(kRows, kRows);
  // The region and the bottom row together cover the screen when the region is rows 1-24 or 1-25;
  // otherwise rows outside stay, and earlier scrolls still matter to them.
  if (top_ == 1 && bottom_ >= kRows - 1) wholeScreenCleared();
  placeCursor(top_, 1);
}

void TextScreen::clearRegion() {
  blankRows(top_, bottom_);
  if (top_ == 1 && bottom_ == kRows) wholeScreenCleared();
  placeCursor(top_, 1);
}

void TextScreen::setForeground(int colour, Where where) {
  if (colour < 0 || colour > 31) throw RunTimeError(5, where);
  foreground_ = colour;
  // Foreground 16-31 sets the top bit over colours 0-15. Foreground 20 on background 1 gives 16 +
  // 4 + 128 = 148.
  attribute_ = static_cast<std::uint8_t>((background_ % 8) * 16 + foreground_ % 16 +
                                         (foreground_ >= 16 ? 128 : 0));
}

void TextScreen::moveCursor(int row, int column, Where where) {
  // The bottom row can be addressed even when the region excludes it.
  bool rowOk = (row >= top_ && row <= bottom_) || row == kRows;
  if (!rowOk || column < 1 || column > kColumns) throw RunTimeError(5, where);
  placeCursor(row, column);
}

void TextScreen::setPrintRegion(int top, int bottom, Where where) {
  if (top < 1 || top > bottom || bottom > kRows) throw RunTimeError(5, where);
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
bool TextScreen::lineEnd() {
  if (row_ != bottom_ && row_ != kRows) {
    placeCursor(row_ + 1, 1);
    return false;
  }
  // Reached from the bottom row too, so with region 1-24 a line end on row 25 puts the cursor on
  // row 24. The result tells whether a scroll took place.
  scrollUp(top_, bottom_);
  placeCursor(bottom_, 1);
  return true;
}

void TextScreen::putChar(std::uint8_t ch) {
  // Wrapping here, not after the last column is filled, lets a full-width line stay put until more
  // text follows.
  if (column_ > kColumns) lineEnd();
  ++drawings_;
  at(row_, column_) = {ch, attribute_};
  ++column_;
}

void TextScreen::printItem(std::string_view text) {
  int left = kColumns + 1 - column_;
  // An item that does not fit moves whole to a new line: at column 78 three characters fit and a
  // fourth forces the move. From column 1 a longer item is split by putChar instead.
  if (static_cast<int>(text.size()) > left && column_ != 1) lineEnd();
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
}

void TextScreen::printText(std::string_view text, bool endLine) {
  printItem(text);
  if (endLine) lineEnd();
}

std::string TextScreen::formatInteger(std::int16_t value) {
  std::string text = value < 0 ? "-" : " ";
  // Widening to int before negating keeps -32768 representable. 5 becomes " 5 " and -5 becomes "-5
  // ".
  text += std::to_string(value < 0 ? -static_cast<int>(value) : static_cast<int>(value));
  text += ' ';
  return text;
}

void TextScreen::printInteger(std::int16_t value, bool endLine) {
  printText(formatInteger(value), endLine);
}

std::string TextScreen::repeatChar(int count, std::string_view text, Where where) {
  if (text.empty() || count < 0) throw RunTimeError(5, where);
  return std::string(static_cast<std::size_t>(count), text.front());
}

void TextScreen::writeConsole(std::string_view text) {
  // Down one row, the whole screen scrolling at the bottom; the region plays no part.
  auto lineFeed = [this] {
    if (row_ == kRows) {
      scrollUp(1, kRows);
    } else {
      // The column is kept, so a new line at the left edge needs a carriage return as well.
      ++row_;
    }
  };
  for (char c : text) {
    if (c == '\r') {
      column_ = 1;
    } else if (c == '\n') {
      lineFeed();
    } else {
      if (column_ > kColumns) {
        column_ = 1;
        lineFeed();
      }
      ++drawings_;
      at(row_, column_) = {static_cast<std::uint8_t>(c), attribute_};
      ++column_;
    }
  }
}

// A picture: a 7-byte header (marker, memory area, start, length, each
// 16-bit little-endian after the marker) and character/attribute pairs.
// Only the colour text screen's area is accepted, and only data that stays
// within its 4000 bytes; anything else is refused as a bad file. Bytes past
// the data the header names are ignored.
void TextScreen::showScreenImage(std::string_view image, Where where) {
  constexpr unsigned kTextScreenArea = 0xB800;
  constexpr std::size_t kHeaderBytes = 7;
  constexpr std::size_t kScreenBytes = kRows * kColumns * 2;
  if (image.size() < kHeaderBytes) throw RunTimeError(54, where);
  auto byteAt = [&](std::size_t at) { return static_cast<std::uint8_t>(image[at]); };
  auto field = [&](std::size_t at) {
    return static_cast<unsigned>(byteAt(at)) | static_cast<unsigned>(byteAt(at + 1)) << 8;
  };
  std::size_t start = field(3);
  std::size_t length = field(5);
  // Every check comes before the first cell is written, so a refused picture leaves the screen as
  // it was. The sum cannot wrap, since both fields are at most 65535.
  if (field(1) != kTextScreenArea || start + length > kScreenBytes ||
      image.size() < kHeaderBytes + length) {
    throw RunTimeError(54, where);
  }
  ++drawings_;
  for (std::size_t k = 0; k < length; ++k) {
    // Even offsets hold characters and odd ones attributes, and a picture may start on either.
    // Offset 161 is the attribute of cell 80, row 2 column 1.
    platform::Cell& target = cells_[(start + k) / 2];
    ((start + k) % 2 == 0 ? target.ch : target.attr) = byteAt(kHeaderBytes + k);
  }
}

}  // namespace console
