#include "platform/terminal/terminal_display.h"

#include <utility>

#include "platform/terminal/terminal_guard.h"

namespace platform::terminal {

TerminalDisplay::TerminalDisplay(TerminalDevice& device) : device_(device) { readSize(); }

void TerminalDisplay::useRenderer(RendererOptions options) {
  renderer_ = VtRenderer(std::move(options));
  renderer_.setTerminalSize(size_.columns, size_.rows);
}

void TerminalDisplay::keep(const Cells& cells, const CursorView& cursor) {
  frame_ = cells;
  cursor_ = cursor;
  hasFrame_ = true;
}

void TerminalDisplay::drawFrame(const ScreenHistory& history) {
  if (redraw_) renderer_.invalidate();  // resized or resumed since the last frame
  redraw_ = false;
  draw(history);
}

void TerminalDisplay::redrawIfLost() {
  if (redraw_ && hasFrame_) {
    renderer_.invalidate();
    draw();
  }
  redraw_ = false;
}

void TerminalDisplay::terminalChanged() {
  readSize();
  redraw_ = true;
}

void TerminalDisplay::resized() {
  TerminalSize before = size_;
  readSize();
  if (size_.columns != before.columns || size_.rows != before.rows) redraw_ = true;
}

bool TerminalDisplay::fits() const {
  return (size_.columns == 0 || size_.columns >= kColumns) &&
         (size_.rows == 0 || size_.rows >= kRows);
}

void TerminalDisplay::showTooSmall() {
  std::string message = renderer_.tooSmall(size_.columns, size_.rows);
  guard::setFinishSequence(renderer_.finishSequence());
  device_.write(message);
  redraw_ = false;
}

void TerminalDisplay::showAgain() {
  redraw_ = false;
  if (hasFrame_) {
    renderer_.invalidate();
    draw();
  }
}

void TerminalDisplay::handBack() {
  device_.write(renderer_.finish());
  guard::setFinishSequence(renderer_.finishSequence());
}

void TerminalDisplay::setClosingNote(std::string_view note) {
  closingNote_ = note;
  guard::setClosingNote(wrapWords(closingNote_, size_.columns));
}

void TerminalDisplay::readSize() {
  device_.readSize(size_);
  renderer_.setTerminalSize(size_.columns, size_.rows);
  if (!closingNote_.empty()) guard::setClosingNote(wrapWords(closingNote_, size_.columns));
}

// The way out is set before the frame goes out: a signal can cut the
// write short, and the finish must then still end the game's screen.
void TerminalDisplay::draw(const ScreenHistory& history) {
  std::string bytes = renderer_.render(frame_, cursor_, history);
  guard::setFinishSequence(renderer_.finishSequence());
  device_.write(bytes);
}

}  // namespace platform::terminal
