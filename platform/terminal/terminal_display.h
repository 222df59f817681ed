// What the terminal shows: the game's last frame through the VT renderer,
// drawn again whole after a resize or a resume, the too-small message in
// its place, and the bell. Knows the terminal's size; never waits.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/plain_lines.h"
#include "platform/platform.h"
#include "platform/terminal/plain_line_renderer.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/vt_renderer.h"

namespace platform::terminal {

class TerminalDisplay {
 public:
  explicit TerminalDisplay(TerminalDevice& device);

  // The renderer chosen once the terminal has answered; until then a plain one.
  void useRenderer(RendererOptions options);
  // Plain lines at each key wait instead of the grid: no frame is drawn, no
  // size matters, nothing is redrawn.
  void usePlainLines(PlainTerminal terminal);
  bool plainLines() const { return plain_.has_value(); }
  // For plain lines: the keys the game is handed, its waits for a key, and
  // its sleeps with no key wait (an animation's frame, a tune).
  void keysArrived(const std::vector<Key>& keys);
  void atKeyWait();
  void atPause();

  // A new frame, kept for every later redraw.
  void keep(const Cells& cells, const CursorView& cursor);
  // Draws the frame kept last: only its changes, or whole where the
  // terminal's contents were lost.
  void drawFrame(const ScreenHistory& history);
  // After a resize or a resume: the last frame drawn whole, if there is one.
  void redrawIfLost();
  // The terminal's contents are unknown and its size may have changed.
  void terminalChanged();
  // A window-size signal: a redraw is due only where the size really changed.
  void resized();
  bool redrawDue() const { return redraw_; }

  TerminalSize size() const { return size_; }
  // A size of 0 means the terminal does not know its size: assume it fits.
  bool fits() const;
  // The too-small message, in place of the grid.
  void showTooSmall();
  // Once the terminal is large enough again: the last frame drawn whole.
  void showAgain();

  void bell();
  // The terminal back to the shell (a stop): colours reset, the cursor shown.
  void handBack();
  // A line for the way out, wrapped between words to the terminal's width
  // (again after every resize).
  void setClosingNote(std::string_view note);
  // What ends the game's screen on the way out.
  std::string finish();

  // Writes to the terminal, for what the session sends outside the grid.
  void write(std::string_view bytes) { device_.write(bytes); }
  // The game starts over what the terminal shows: see VtRenderer::drawOver.
  void drawOver() { renderer_.drawOver(); }

 private:
  void readSize();
  void draw(const ScreenHistory& history = {});

  struct Plain {
    common::PlainLineScreen screen;
    PlainTerminal terminal;
  };
  void writePlain(const std::vector<common::PlainLine>& lines);

  TerminalDevice& device_;
  VtRenderer renderer_;
  std::optional<Plain> plain_;
  TerminalSize size_;
  Cells frame_{};
  CursorView cursor_{};
  bool hasFrame_ = false;
  bool redraw_ = false;
  std::string closingNote_;
};

}  // namespace platform::terminal
