#include "platform/terminal/vt_renderer.h"

#include <algorithm>
#include <array>

#include "platform/common/cp437.h"
#include "platform/common/pc_palette.h"
#include "platform/terminal/ascii_glyphs.h"

namespace platform::terminal {

namespace {

// PC colour numbers count blue, green, red; ANSI counts red, green, blue.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

void appendRgb(std::string& out, Rgb colour) {
  out += std::to_string(colour.r) + ';' + std::to_string(colour.g) + ';' + std::to_string(colour.b);
}

// Exact colours go in two sequences of at most seven parameters: mlterm
// acts on only the first ten of a sequence, and drops both colours of a
// longer one.
void appendSgr(std::string& out, std::uint8_t attr, bool exact) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  out += "\x1b[0;";
  if (exact) {
    out += "38;2;";
    appendRgb(out, kPcPalette[static_cast<std::size_t>(fg)]);
    out += "m\x1b[48;2;";
    appendRgb(out, kPcPalette[static_cast<std::size_t>(bg)]);
  } else {
    out += std::to_string(fg < 8 ? 30 + kAnsiOfPc[fg] : 90 + kAnsiOfPc[fg - 8]);
    out += ';';
    out += std::to_string(40 + kAnsiOfPc[bg]);
  }
  if (attr & 0x80) out += ";5";
  out += 'm';
}

void appendMove(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

std::string wrapWords(std::string_view text, int width) {
  std::string out;
  std::size_t lineLength = 0;
  std::size_t limit = width > 0 ? static_cast<std::size_t>(width) : std::string_view::npos;
  while (!text.empty()) {
    std::size_t end = text.find(' ');
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (lineLength > 0 && lineLength + 1 + word.size() > limit) {
      out += "\r\n";
      lineLength = 0;
    } else if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out += word;
    lineLength += word.size();
    // The terminal itself breaks a word too long for a line; count on from there.
    if (limit != std::string_view::npos && lineLength > limit) lineLength %= limit;
  }
  return out;
}

void VtRenderer::drawOver() {
  invalidate();
  shown_ = Cells{};
  overShown_ = true;
}

void VtRenderer::setTerminalSize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
}

// Spaces in black, since not every terminal erases in the colour in force
// (terminfo's bce): a light theme would frame the game otherwise.
void VtRenderer::paintBeyondGrid(std::string& out) {
  if (!options_.exactColours || (columns_ <= kColumns && rows_ <= kRows)) return;
  hideCursor(out);
  out += "\x1b[0;48;2;0;0;0m";
  attr_.reset();
  for (int row = 1; row <= rows_; ++row) {
    int from = row <= kRows ? kColumns + 1 : 1;
    if (from > columns_) continue;
    appendMove(out, row, from);
    out.append(static_cast<std::size_t>(columns_ - from + 1), ' ');
  }
  // At the last column the terminal waits to wrap: only a move is safe.
  atRow_ = 0;
  atColumn_ = 0;
}

void VtRenderer::hideCursor(std::string& out) {
  if (cursorVisible_ == false) return;
  out += "\x1b[?25l";
  cursorVisible_ = false;
}

// The terminal's own scroll, a line feed at the bottom of a band of rows, so
// that what it showed there moves with the game's cells; the new row is blank
// in the terminal's own colours, as a fresh line of the shell's would be.
void VtRenderer::appendScroll(std::string& out, const Scroll& scroll) {
  hideCursor(out);
  out += "\x1b[0m\x1b[" + std::to_string(scroll.top) + ';' + std::to_string(scroll.bottom) + 'r';
  appendMove(out, scroll.bottom, 1);
  out += "\n\x1b[r";  // the margins back to the whole terminal, which homes the cursor
  attr_.reset();
  atRow_ = 1;
  atColumn_ = 1;
  auto begin = shown_->begin() + (scroll.top - 1) * kColumns;
  auto end = shown_->begin() + scroll.bottom * kColumns;
  std::copy(begin + kColumns, end, begin);
  std::fill(end - kColumns, end, Cell{});
}

std::string VtRenderer::render(const Cells& cells, const CursorView& cursor,
                               const ScreenHistory& history) {
  std::string out;
  if (!modesOn_ && !options_.modesOn.empty()) {
    out += options_.modesOn;
    modesOn_ = true;
  }
  // The game's first whole clear: from now on the terminal is the game's.
  if (overShown_ && history.cleared) invalidate();
  if (overShown_) {
    for (const Scroll& scroll : history.scrolls) appendScroll(out, scroll);
  }
  bool whole = !shown_;
  if (whole) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    attr_.reset();
    atRow_ = 1;
    atColumn_ = 1;
    paintBeyondGrid(out);
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      std::size_t i = static_cast<std::size_t>((row - 1) * kColumns + column - 1);
      const Cell& cell = cells[i];
      if (!whole && (*shown_)[i] == cell) continue;
      // The cursor would flicker across the screen while cells are drawn.
      hideCursor(out);
      if (atRow_ != row || atColumn_ != column) appendMove(out, row, column);
      if (attr_ != cell.attr) {
        appendSgr(out, cell.attr, options_.exactColours);
        attr_ = cell.attr;
      }
      if (options_.asciiGlyphs) {
        out += asciiStandIn(cell.ch);
      } else {
        common::appendUtf8(out, common::cp437ToUnicode(cell.ch));
      }
      atRow_ = row;
      // After column 80 the terminal waits to wrap; only a move is safe.
      atColumn_ = column < kColumns ? column + 1 : 0;
    }
  }
  shown_ = cells;
  shows_ = Shows::Grid;
  cursorAt_ = {cursor.row, cursor.column};

  if (cursor.visible) {
    int row = std::clamp(cursor.row, 1, kRows);
    int column = std::clamp(cursor.column, 1, kColumns);
    if (options_.cursorShapes && insertShape_ != cursor.insertShape) {
      out += cursor.insertShape ? "\x1b[1 q" : "\x1b[3 q";  // block, underline
      insertShape_ = cursor.insertShape;
      shapeChanged_ = true;
    }
    if (atRow_ != row || atColumn_ != column) {
      appendMove(out, row, column);
      atRow_ = row;
      atColumn_ = column;
    }
    if (cursorVisible_ != true) {
      out += "\x1b[?25h";
      cursorVisible_ = true;
    }
  } else {
    hideCursor(out);
  }
  return out;
}

std::string VtRenderer::tooSmall(int columns, int rows) {
  invalidate();
  shows_ = Shows::Message;
  cursorVisible_ = false;
  return "\x1b[0m\x1b[?25l\x1b[H\x1b[2J" +
         wrapWords("This game needs a terminal of at least 80 columns by 25 rows; this one has " +
                       std::to_string(columns) + " columns by " + std::to_string(rows) +
                       " rows. Please make it larger, or press Ctrl+C to quit.",
                   columns);
}

std::string VtRenderer::finishSequence() const {
  std::string out = "\x1b[0m";
  if (modesOn_) out += options_.modesOff;
  if (shapeChanged_) out += "\x1b[0 q";
  out += "\x1b[?25h";
  if (shows_ == Shows::Grid && overShown_) {
    // On a fresh line at the game's cursor, not below the grid: the rows
    // under the game's last line are still the terminal's own.
    appendMove(out, std::clamp(cursorAt_.row, 1, kRows), std::clamp(cursorAt_.column, 1, kColumns));
    if (cursorAt_.column > 1) out += "\r\n";
  } else if (shows_ == Shows::Grid) {
    out += "\x1b[25;1H\r\n";
  }
  if (shows_ == Shows::Message) out += "\r\n";
  return out;
}

std::string VtRenderer::finish() {
  std::string out = finishSequence();
  invalidate();
  shows_ = Shows::Nothing;
  shapeChanged_ = false;
  modesOn_ = false;
  return out;
}

void VtRenderer::invalidate() {
  overShown_ = false;
  shown_.reset();
  attr_.reset();
  cursorVisible_.reset();
  insertShape_.reset();
  atRow_ = 0;
  atColumn_ = 0;
}

}  // namespace platform::terminal
