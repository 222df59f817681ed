/*
 * Sends the game's output to the terminal in one of two forms: as a grid through renderer_, or as
 * plain lines once plain_ is set. A frame is first stored by keep and then sent by drawFrame, so a
 * later redraw needs nothing from the game. redraw_ records that the terminal's contents can't be
 * relied on, and the next grid draw then invalidates the renderer first. Grid output also keeps
 * the guard's finish sequence current, for an exit through a signal.
 */
#include "platform/terminal/terminal_display.h"

#include <utility>

#include "platform/terminal/terminal_guard.h"

namespace platform::terminal {

TerminalDisplay::TerminalDisplay(TerminalDevice& device) : device_(device) { readSize(); }

void TerminalDisplay::useRenderer(RendererOptions options) {
  // Replaces the whole renderer, so anything set on the old one is lost: the size is given again
  // here, and drawOver has to come after this call.
  renderer_ = VtRenderer(std::move(options));
  renderer_.setTerminalSize(size_.columns, size_.rows);
}

void TerminalDisplay::usePlainLines(PlainTerminal terminal) { plain_ = Plain{{}, terminal}; }

void TerminalDisplay::keysArrived(const std::vector<Key>& keys) {
  if (plain_) plain_->screen.keysArrived(keys);
}

void TerminalDisplay::atKeyWait() {
  if (plain_) writePlain(plain_->screen.atKeyWait());
}

void TerminalDisplay::atPause() {
  if (plain_) writePlain(plain_->screen.atPause());
}

// Reads plain_ unchecked, so callers test it first.
void TerminalDisplay::writePlain(const std::vector<common::PlainLine>& lines) {
  if (!lines.empty()) device_.write(plainLineBytes(lines, plain_->terminal));
}

void TerminalDisplay::bell() {
  if (plain_) writePlain(plain_->screen.atBell());
  device_.write("\a");
}

std::string TerminalDisplay::finish() {
  if (plain_) return plainLineBytes(plain_->screen.atEnd(), plain_->terminal);
  return renderer_.finish();
}

void TerminalDisplay::keep(const Cells& cells, const CursorView& cursor) {
  frame_ = cells;
  cursor_ = cursor;
  hasFrame_ = true;
}

void TerminalDisplay::drawFrame(const ScreenHistory& history) {
  if (plain_) {
    // Writes nothing yet: the lines go out at the next key wait, pause or bell.
    plain_->screen.present(frame_, cursor_, history);
    return;
  }
  if (redraw_) renderer_.invalidate();  // resized or resumed since the last frame
  redraw_ = false;
  draw(history);
}

void TerminalDisplay::redrawIfLost() {
  if (plain_) {
    redraw_ = false;
    return;
  }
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
  // Only ever sets the flag, so a redraw already due survives a signal that leaves the size
  // unchanged.
  if (size_.columns != before.columns || size_.rows != before.rows) redraw_ = true;
}

bool TerminalDisplay::fits() const {
  if (plain_) return true;
  return (size_.columns == 0 || size_.columns >= kColumns) &&
         (size_.rows == 0 || size_.rows >= kRows);
}

void TerminalDisplay::showTooSmall() {
  std::string message = renderer_.tooSmall(size_.columns, size_.rows);
  guard::setFinishSequence(renderer_.finishSequence());
  device_.write(message);
  // Otherwise redrawIfLost would draw the grid over the message.
  redraw_ = false;
}

void TerminalDisplay::showAgain() {
  redraw_ = false;
  if (plain_) return;
  if (hasFrame_) {
    renderer_.invalidate();
    draw();
  }
}

// Plain lines: the open entry line is finished for the shell, and written
// again at the game's next wait.
void TerminalDisplay::handBack() {
  if (plain_) {
    writePlain(plain_->screen.interrupt());
    return;
  }
  // Until the next line runs, the guard keeps the last draw's sequence, so a signal in between
  // still finishes the screen.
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
  // Wraps the unwrapped original again. An empty note is skipped, since the guard would store a
  // bare line feed for it.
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
