// Turns frames of the text screen into ECMA-48/xterm output: each frame is
// diffed against what the terminal shows, so a present writes only changes.
// Pure: frames in, bytes out; the session writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace platform::terminal {

struct RendererOptions {
  // Without cursor shapes no DECSCUSR is sent (the Linux console prints it).
  bool cursorShapes = true;
  // The PC palette's own colours in 24-bit form, in place of the terminal's 16.
  bool exactColours = false;
  // Plain ASCII stand-ins for the glyphs (see ascii_glyphs.h).
  bool asciiGlyphs = false;
  // The terminal's modes while the game holds it (keypad-transmit, the
  // kitty keyboard flags, the title, the cursor's colour): switched on with
  // the first frame, and again with the first after a finish; off at every
  // finish.
  std::string modesOn;
  std::string modesOff;
};

// Lines of at most width columns, broken between words (a word longer than
// a line is broken where the line ends); width 0 is unknown: one line.
std::string wrapWords(std::string_view text, int width);

class VtRenderer {
 public:
  explicit VtRenderer(RendererOptions options = {}) : options_(std::move(options)) {}

  // The bytes that make the terminal show this frame and cursor. The first
  // frame, and the first after invalidate(), clears the terminal and draws
  // every cell at the top left; after drawOver(), the first frame after the
  // game's first whole clear does.
  std::string render(const Cells& cells, const CursorView& cursor,
                     const ScreenHistory& history = {});
  // The terminal goes on showing what it showed, its cursor where the game's
  // starts: until the game first clears the whole screen, cells still as they
  // started (Cell{}) are not drawn, and its scrolls scroll the terminal's rows.
  void drawOver();
  // Shown in place of the grid while the terminal is smaller than 80x25.
  std::string tooSmall(int columns, int rows);
  // Hands the terminal back to the shell: colours reset, the cursor shown in
  // its default shape, and a fresh line below what was drawn. What the
  // terminal shows is then unknown, as after invalidate().
  std::string finish();
  // What finish() would send now (kept ready for the signal handlers).
  std::string finishSequence() const;
  // The terminal's contents are unknown: the next frame is drawn whole.
  void invalidate();
  // The terminal's size (0: unknown). With exact colours a whole frame
  // paints the cells beyond the grid in the PC's black.
  void setTerminalSize(int columns, int rows);

 private:
  enum class Shows : std::uint8_t { Nothing, Grid, Message };

  void hideCursor(std::string& out);
  void appendScroll(std::string& out, const Scroll& scroll);
  void paintBeyondGrid(std::string& out);

  RendererOptions options_;
  bool modesOn_ = false;  // since the last finish
  int columns_ = 0;       // of the terminal
  int rows_ = 0;
  Shows shows_ = Shows::Nothing;
  bool overShown_ = false;  // drawing over what the terminal showed before
  Position cursorAt_{};     // the game's cursor in the last frame
  std::optional<Cells> shown_;
  std::optional<std::uint8_t> attr_;  // the SGR attribute in force
  std::optional<bool> cursorVisible_;
  std::optional<bool> insertShape_;
  bool shapeChanged_ = false;  // since the last finish
  int atRow_ = 0;              // where the terminal's cursor is; 0: unknown
  int atColumn_ = 0;
};

}  // namespace platform::terminal
