// The screen as plain lines in reading order, for a screen reader, a braille
// display or a transcript: each time the game waits for a key or pauses (an
// animation's frame, a tune, a bell), the rows that changed since, top to
// bottom, and the entry being typed as one line kept open for its echo. No
// colour, no places on the screen. Pure: the lines follow from the cells and
// from what changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::common {

// One piece of plain output. Texts are code page 437 bytes.
struct PlainLine {
  enum class Kind {
    Line,          // a whole line
    Entry,         // the prompt and entry, left open: what is typed follows it
    EntryAppend,   // characters typed at the open entry's end
    EntryRewrite,  // the open entry line again, whole, after an edit before its end
    EntryEnd,      // the open entry line is finished
  };
  Kind kind = Kind::Line;
  std::string text;
  // EntryRewrite: how many characters of the line as it stood lie past its
  // new end, for a terminal that blanks them by writing blanks.
  int shorterBy = 0;
  bool operator==(const PlainLine&) const = default;
};

// What the lines written so far leave behind.
struct PlainMemory {
  Cells cells{};  // the screen as of the last key wait
  struct OpenEntry {
    int row = 0;   // 0: scrolled off the screen
    int rows = 1;  // how many rows the line covers
    std::string text;
    bool cursorAtEnd = true;
  };
  std::optional<OpenEntry> entry;
};

// What the game showed since the last key wait, gathered from its presents.
struct PlainFrame {
  Cells cells{};
  CursorView cursor{};
  std::vector<Scroll> scrolls;  // in order
  std::string picture;          // the last picture's file name, if one was shown
  bool entryEnded = false;      // an Enter arrived, which ends any open entry
  // The characters typed before that Enter, when nothing but characters was:
  // what the entry gained at its end, should its row be gone by the wait.
  std::string typedBeforeEnter;
};

struct PlainLines {
  std::vector<PlainLine> lines;
  PlainMemory memory;
};

// The lines for a wait: the open entry brought up to date or finished, the
// changed rows that are not blank (a picture instead announced by one line,
// a drawing of blocks and lines by one line with its words, a lone rule not
// at all; a row whose words only moved is not read again, and one that grew
// at its end is read from what it gained), then the new entry, if one waits.
PlainLines plainLines(const PlainMemory& last, const PlainFrame& now);

// The one line that stands for a picture file's picture.
std::string pictureLine(const std::string& fileName);
// The one line that stands for a drawing the game makes of blocks and lines,
// with the words written in it, in reading order.
std::string drawingLine(const std::string& words);

// Gathers a front end's presents and keys and makes the lines when the game
// waits for a key or ends.
class PlainLineScreen {
 public:
  void present(const Cells& cells, const CursorView& cursor, const ScreenHistory& history);
  // Every key the keyboard hands to the game.
  void keysArrived(const std::vector<Key>& keys);
  // The game is about to sleep until a key; what it shows since last time.
  std::vector<PlainLine> atKeyWait();
  // The game is about to sleep for a while without a key wait (an
  // animation's frame, a tune), so what it shows is written now, as it first
  // appears; but an entry being edited stays open.
  std::vector<PlainLine> atPause();
  // A bell rings after the frame presented last, so after its lines, as at
  // a pause; an entry being edited has its bell rung within it.
  std::vector<PlainLine> atBell() { return atPause(); }
  // The game is over: the last changes, and no line left open.
  std::vector<PlainLine> atEnd();
  // The output went elsewhere (the terminal back to the shell): the open
  // entry line is finished now, and is written again whole at the next wait.
  std::vector<PlainLine> interrupt();

 private:
  PlainMemory memory_;
  PlainFrame frame_;
  bool onlyCharactersTyped_ = true;  // since the last key wait
};

}  // namespace platform::common
