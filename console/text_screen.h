// The 80x25 colour text screen: cells, cursor, colours and the print region
// in which printed text scrolls. Pure logic; the key wait presents it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace console {

// Operations that can fail take the caller's source location, so that the
// error report names the place in the game that made the bad call.
class TextScreen {
 public:
  using Where = std::source_location;

  // The cursor starts where the display's cursor stood.
  explicit TextScreen(platform::Position start = {});

  void clearScreen();
  void clearRegionAndBottomRow();
  void clearRegion();
  void setForeground(int colour, Where where = Where::current());
  void moveCursor(int row, int column, Where where = Where::current());
  void setPrintRegion(int top, int bottom, Where where = Where::current());
  void setPrintRegionWholeScreen();
  // Prints by the item rule: an item that does not fit in the rest of the row
  // starts on the next one, unless the cursor is already in column 1.
  void printText(std::string_view text, bool endLine);
  void printInteger(std::int16_t value, bool endLine);
  static std::string repeatChar(int count, std::string_view text, Where where = Where::current());
  // The most of a picture file that can reach the screen: the header and
  // the whole screen's characters and attributes.
  static constexpr std::size_t kScreenImageBytes = 7 + platform::kRows * platform::kColumns * 2;
  // Copies a picture, the bytes of a picture file, onto the screen; cursor,
  // colours and region stay.
  void showScreenImage(std::string_view image, Where where = Where::current());
  // The picture on the screen came from the file of this name (what a plain
  // display announces in its place).
  void namePicture(std::string_view fileName);

  // The two primitive steps every print is made of, used by the line editor.
  // lineEnd returns true when the region scrolled (or, a single row, was blanked).
  bool lineEnd();
  void putChar(std::uint8_t ch);
  // Places the cursor without validation (rows 1-25, columns 1-81).
  void placeCursor(int row, int column);
  // Plain console output for the error report: CR, LF and characters at the
  // cursor, scrolling the whole screen at the bottom row.
  void writeConsole(std::string_view text);

  void setCursorShown(bool visible, bool insertShape);
  // The line editor's entry while it waits; hiding the cursor forgets it.
  void setEntryShown(platform::EntryView entry) { entry_ = entry; }

  int row() const { return row_; }
  int column() const { return column_; }
  int regionTop() const { return top_; }
  int regionBottom() const { return bottom_; }
  std::uint8_t attribute() const { return attribute_; }
  const platform::Cells& cells() const { return cells_; }
  platform::Cell cell(int row, int column) const;
  // The characters of a row with trailing blanks removed.
  std::string rowText(int row) const;
  platform::CursorView cursorView() const;
  // Whether the whole screen has been cleared yet, the scrolls and the
  // picture since the last call: what a display drawing over its old
  // contents, or writing only what is new, needs.
  platform::ScreenHistory takeHistory() {
    return {cleared_, std::exchange(scrolls_, {}), std::exchange(picture_, {})};
  }
  // Counts every drawing on the screen (a character, a blanked row, a
  // picture), so that a change shows as a different count.
  std::uint64_t drawings() const { return drawings_; }

  static std::string formatInteger(std::int16_t value);

 private:
  platform::Cell& at(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * platform::kColumns + column - 1)];
  }
  void blankRows(int first, int last);
  void wholeScreenCleared();
  // Moves rows top + 1 to bottom up one row and blanks the bottom row (a
  // single row is only blanked).
  void scrollUp(int top, int bottom);
  void printItem(std::string_view text);

  platform::Cells cells_{};
  int row_ = 1;
  int column_ = 1;
  int top_ = 1;
  int bottom_ = 24;
  int foreground_ = 7;
  int background_ = 0;
  std::uint8_t attribute_ = 7;
  bool cursorVisible_ = false;
  bool insertShape_ = false;
  bool cleared_ = false;
  platform::EntryView entry_{};
  std::uint64_t drawings_ = 0;
  std::vector<platform::Scroll> scrolls_;  // since takeHistory, those before a whole clear dropped
  std::string picture_;                    // since takeHistory
};

}  // namespace console
