#include "console/line_input.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "console/number_parse.h"
#include "console/run_time_error.h"
#include "console/text_parse.h"

namespace console {

namespace {

using platform::Key;
using platform::KeyKind;

constexpr std::size_t kMaxEntry = 255;
constexpr std::size_t kTabStop = 8;

bool isWordCharacter(std::uint8_t ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// One line of entry, edited in place on the screen from the cursor onwards.
// The editor remembers where it drew each character of the entry, so that it
// never reads the screen back: what was there before stays visible until it
// is typed over, and is not part of the entry.
class LineEditor {
 public:
  LineEditor(TextScreen& screen, KeyQueue& keys, KeyWait& keyWait, Bell& bell)
      : screen_(screen),
        keys_(keys),
        keyWait_(keyWait),
        bell_(bell),
        origin_{screen_.row(), screen_.column()} {}

  // Edits until Enter and leaves the cursor on the row it was on then.
  std::string run() {
    for (;;) {
      Key key = nextKey();
      if (key.kind == KeyKind::Enter) return entry_;
      handle(key);
      placeCursor(cursorAt(index_));
    }
  }

 private:
  // A screen cell; row 0 for a cell that has scrolled off the region.
  struct Position {
    int row = 0;
    int column = 0;
  };

  // The cursor is drawn only while the editor waits for a key.
  Key nextKey() {
    while (keys_.empty()) {
      screen_.setCursorShown(true, insert_);
      Position start = visible(origin_);
      screen_.setEntryShown({start.row, start.column, static_cast<int>(entry_.size())});
      keyWait_.wait(std::nullopt);
      screen_.setCursorShown(false, false);
    }
    return *keys_.pop();
  }

  void handle(Key key) {
    switch (key.kind) {
      case KeyKind::Character:
        type(key.ch);
        break;
      case KeyKind::Backspace:
        if (index_ > 0) {
          --index_;
          erase(index_, index_ + 1);
        } else if (!entry_.empty()) {
          erase(0, 1);
        }
        break;
      case KeyKind::Delete:
        if (index_ < entry_.size()) erase(index_, index_ + 1);
        break;
      case KeyKind::Left:
        insert_ = false;
        if (index_ > 0) --index_;
        break;
      case KeyKind::Right:
        insert_ = false;
        if (index_ < entry_.size()) {
          ++index_;
        } else {
          type(' ');
        }
        break;
      case KeyKind::Home:
        insert_ = false;
        index_ = 0;
        break;
      case KeyKind::End:
        insert_ = false;
        index_ = entry_.size();
        break;
      case KeyKind::CtrlLeft:
        insert_ = false;
        index_ = previousWordStart();
        break;
      case KeyKind::CtrlRight:
        insert_ = false;
        index_ = nextWordStart();
        break;
      case KeyKind::CtrlEnd:
        insert_ = false;
        erase(index_, entry_.size());
        break;
      case KeyKind::Escape:
        insert_ = false;
        erase(0, entry_.size());
        index_ = 0;
        break;
      case KeyKind::Insert:
        insert_ = !insert_;
        break;
      case KeyKind::Tab:
        do {
          if (!type(' ')) break;
        } while (index_ % kTabStop != 0);
        break;
      case KeyKind::Up:
      case KeyKind::Down:
        bell_.beep();
        break;
      case KeyKind::Break:
        keys_.clear();
        placeCursor(endCursor());
        throw BreakStop();
      case KeyKind::Enter:
      case KeyKind::Other:
      case KeyKind::Modifier:  // never queued
        break;
    }
  }

  // A character at the cursor: over the one there in overwrite mode, before
  // it in insert mode, appended at the end. False when the entry is full.
  bool type(std::uint8_t ch) {
    if (!insert_ && index_ < entry_.size()) {
      entry_[index_] = static_cast<char>(ch);
      draw(index_);
    } else if (entry_.size() >= kMaxEntry) {
      bell_.beep();
      return false;
    } else {
      entry_.insert(index_, 1, static_cast<char>(ch));
      append(static_cast<std::uint8_t>(entry_.back()));
      for (std::size_t k = index_; k + 1 < entry_.size(); ++k) draw(k);
    }
    ++index_;
    return true;
  }

  // Removes characters [from, to), redraws the tail in its new place and
  // blanks the cells it no longer covers.
  void erase(std::size_t from, std::size_t to) {
    if (from >= to) return;
    entry_.erase(from, to - from);
    for (std::size_t k = from; k < entry_.size(); ++k) draw(k);
    for (std::size_t k = entry_.size(); k < cells_.size(); ++k) drawAt(cells_[k], ' ');
    cells_.resize(entry_.size());
  }

  // Draws the last character of the entry in a new cell after the others,
  // through the print step, so that it wraps and scrolls like printed text.
  void append(std::uint8_t ch) {
    Position at = endCursor();
    screen_.placeCursor(at.row, at.column);
    if (at.column > platform::kColumns && screen_.lineEnd()) regionScrolled();
    cells_.push_back({screen_.row(), screen_.column()});
    screen_.putChar(ch);
  }

  void draw(std::size_t index) { drawAt(cells_[index], static_cast<std::uint8_t>(entry_[index])); }

  void drawAt(Position at, std::uint8_t ch) {
    if (at.row == 0) return;
    screen_.placeCursor(at.row, at.column);
    screen_.putChar(ch);
  }

  // The region's rows moved up by one: so did every cell of the entry in
  // them, and those on its top row are gone.
  void regionScrolled() {
    int top = screen_.regionTop();
    int bottom = screen_.regionBottom();
    auto follow = [&](Position& p) {
      if (p.row == top) {
        p.row = 0;
      } else if (p.row > top && p.row <= bottom) {
        --p.row;
      }
    };
    follow(origin_);
    for (Position& p : cells_) follow(p);
  }

  // Where the cursor stands for an index: on its character, or after the
  // entry's last one (column 81 when that is in column 80).
  Position cursorAt(std::size_t index) const {
    if (index < cells_.size()) return visible(cells_[index]);
    return endCursor();
  }

  Position endCursor() const {
    if (cells_.empty()) return visible(origin_);
    Position last = cells_.back();
    if (last.row == 0) return visible(last);
    return {last.row, last.column + 1};
  }

  // A cell scrolled off the region is shown at the region's start.
  Position visible(Position p) const {
    if (p.row == 0) return {screen_.regionTop(), 1};
    return p;
  }

  void placeCursor(Position at) { screen_.placeCursor(at.row, at.column); }

  std::size_t previousWordStart() const {
    std::size_t k = index_;
    while (k > 0 && !isWordCharacter(static_cast<std::uint8_t>(entry_[k - 1]))) --k;
    while (k > 0 && isWordCharacter(static_cast<std::uint8_t>(entry_[k - 1]))) --k;
    return k;
  }

  std::size_t nextWordStart() const {
    std::size_t k = index_;
    while (k < entry_.size() && isWordCharacter(static_cast<std::uint8_t>(entry_[k]))) ++k;
    while (k < entry_.size() && !isWordCharacter(static_cast<std::uint8_t>(entry_[k]))) ++k;
    return k;
  }

  TextScreen& screen_;
  KeyQueue& keys_;
  KeyWait& keyWait_;
  Bell& bell_;
  std::string entry_;
  std::vector<Position> cells_;  // where each character of the entry is drawn
  Position origin_;              // the cursor before the first character
  std::size_t index_ = 0;
  bool insert_ = false;
};

// Leaves one blank row below the refused entry; the prompt follows below.
void showRefusal(TextScreen& screen, Refusal refusal) {
  screen.lineEnd();
  if (refusal == Refusal::Overflow) screen.printText(errorText(6), true);
  if (refusal == Refusal::TypeMismatch) screen.printText(errorText(13), true);
  screen.printText("Redo from start", true);
}

}  // namespace

// The prompt is printed character by character: no item rule, nothing added.
std::string LineInput::readLine(std::string_view prompt) {
  for (char c : prompt) screen_.putChar(static_cast<std::uint8_t>(c));
  std::string line = LineEditor(screen_, keys_, keyWait_, bell_).run();
  screen_.lineEnd();
  return line;
}

std::int16_t LineInput::readInteger(std::string_view prompt) {
  for (;;) {
    IntegerEntry entry = parseInteger(readLine(prompt));
    if (entry.value) return *entry.value;
    showRefusal(screen_, entry.refusal);
  }
}

std::string LineInput::readText(std::string_view prompt) {
  for (;;) {
    if (auto text = parseText(readLine(prompt))) return *text;
    showRefusal(screen_, Refusal::RedoFromStart);
  }
}

std::string toUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string toLower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

}  // namespace console
