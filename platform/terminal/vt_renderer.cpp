#include "platform/terminal/vt_renderer.h"

#include <algorithm>
#include <array>

#include "platform/terminal/cp437.h"

namespace platform::terminal {

namespace {

// PC colour numbers count blue, green, red; ANSI counts red, green, blue.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

void appendSgr(std::string& out, std::uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  out += "\x1b[0;";
  out += std::to_string(fg < 8 ? 30 + kAnsiOfPc[fg] : 90 + kAnsiOfPc[fg - 8]);
  out += ';';
  out += std::to_string(40 + kAnsiOfPc[bg]);
  if (attr & 0x80) out += ";5";
  out += 'm';
}

void appendMove(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

std::string VtRenderer::render(const Cells& cells, const CursorView& cursor) {
  std::string out;
  if (!keypadOn_ && !options_.keypadOn.empty()) {
    out += options_.keypadOn;
    keypadOn_ = true;
  }
  bool whole = !shown_;
  if (whole) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    attr_.reset();
    atRow_ = 1;
    atColumn_ = 1;
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      std::size_t i = static_cast<std::size_t>((row - 1) * kColumns + column - 1);
      const Cell& cell = cells[i];
      if (!whole && (*shown_)[i] == cell) continue;
      // The cursor would flicker across the screen while cells are drawn.
      if (cursorVisible_ != false) {
        out += "\x1b[?25l";
        cursorVisible_ = false;
      }
      if (atRow_ != row || atColumn_ != column) appendMove(out, row, column);
      if (attr_ != cell.attr) {
        appendSgr(out, cell.attr);
        attr_ = cell.attr;
      }
      appendUtf8(out, cp437ToUnicode(cell.ch));
      atRow_ = row;
      // After column 80 the terminal waits to wrap; only a move is safe.
      atColumn_ = column < kColumns ? column + 1 : 0;
    }
  }
  shown_ = cells;
  shows_ = Shows::Grid;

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
  } else if (cursorVisible_ != false) {
    out += "\x1b[?25l";
    cursorVisible_ = false;
  }
  return out;
}

std::string VtRenderer::tooSmall(int columns, int rows) {
  invalidate();
  shows_ = Shows::Message;
  cursorVisible_ = false;
  return "\x1b[0m\x1b[?25l\x1b[H\x1b[2JThis game needs a terminal of at least 80 columns by 25 "
         "rows; "
         "this one has " +
         std::to_string(columns) + " columns by " + std::to_string(rows) +
         " rows. Please make it larger, or press Ctrl+C to quit.";
}

std::string VtRenderer::finishSequence() const {
  std::string out = "\x1b[0m";
  if (keypadOn_) out += options_.keypadOff;
  if (shapeChanged_) out += "\x1b[0 q";
  out += "\x1b[?25h";
  if (shows_ == Shows::Grid) out += "\x1b[25;1H\r\n";
  if (shows_ == Shows::Message) out += "\r\n";
  return out;
}

std::string VtRenderer::finish() {
  std::string out = finishSequence();
  invalidate();
  shows_ = Shows::Nothing;
  shapeChanged_ = false;
  keypadOn_ = false;
  return out;
}

void VtRenderer::invalidate() {
  shown_.reset();
  attr_.reset();
  cursorVisible_.reset();
  insertShape_.reset();
  atRow_ = 0;
  atColumn_ = 0;
}

}  // namespace platform::terminal
