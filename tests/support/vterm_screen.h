// A terminal model for tests: bytes a program writes go in, and the cells,
// colours and cursor a real terminal would show come out (libvterm).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace testing_support {

class VtermScreen {
 public:
  // utf8 false: an 8-bit terminal, each byte one character.
  VtermScreen(int rows, int columns, bool utf8 = true);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  // What the terminal answered to questions in the bytes fed (the cursor
  // position, device attributes) since the last call.
  std::string takeAnswers();
  void resize(int rows, int columns);

  struct Cell {
    char32_t glyph = U' ';  // a blank cell reads as a space
    int foreground = -1;    // palette index 0-15; -1: the terminal's default
    int background = -1;
    bool blink = false;
    bool operator==(const Cell&) const = default;
  };
  // Rows and columns count from 1.
  Cell cell(int row, int column) const;
  // A cell's colours as 24-bit values: direct colours as sent, palette
  // colours as libvterm's palette shows them.
  struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
  };
  struct CellRgb {
    Rgb foreground, background;
    bool direct = false;  // both were sent as 24-bit colours
    bool directBackground = false;
  };
  CellRgb rgb(int row, int column) const;
  // The row as UTF-8, trailing blanks removed.
  std::string rowText(int row) const;
  // All cells row after row, blanks kept, so that text wrapped at the right
  // edge reads on.
  std::string text() const;
  // All text with every run of blanks read as one space, so that a message
  // wrapped between words reads as one line.
  std::string words() const;

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool usedAlternateScreen() const { return usedAlternateScreen_; }
  // Whether the cursor keys send their application forms (ESC O A), as in
  // keypad-transmit mode.
  bool applicationCursorKeys() const;
  int bells() const { return bells_; }
  const std::string& title() const { return title_; }

  // What libvterm does not model itself: the stack of titles (XTWINOPS 22
  // and 23), the foreground and cursor colours (OSC 10 and 12, reset by OSC
  // 110 and 112; empty: the terminal's own) and the kitty keyboard
  // protocol's stack of flags, which the screen answers `CSI ? u` for while
  // speaksKitty is set. Where the answer (the terminal's configured colour)
  // is set, a query of such a colour (`OSC 12 ; ?`) is answered as
  // `OSC 12 ; colour BEL` with the colour last set, or that one after the
  // reset; otherwise not at all.
  const std::vector<std::string>& titleStack() const { return titleStack_; }
  const std::string& cursorColour() const { return cursorColour_; }
  const std::string& foregroundColour() const { return foregroundColour_; }
  const std::vector<int>& kittyFlags() const { return kittyFlags_; }
  bool speaksKitty = false;
  std::string cursorColourAnswer;
  std::string foregroundColourAnswer;

 private:
  static int onTermProp(int prop, const void* value, void* self);
  static int onCsi(const char* leader, const long args[], int count, const char* intermediates,
                   char command, void* self);
  // An OSC's number and its text (after the semicolon), whole.
  static int onOsc(int command, std::string_view text, void* self);
  void readOutput();
  void scanKittyStack(std::string_view bytes);

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  bool usedAlternateScreen_ = false;
  int bells_ = 0;
  std::string title_;
  std::string titleText_;  // the pieces of a title still arriving
  std::string oscText_;    // the pieces of an OSC's text still arriving
  std::vector<std::string> titleStack_;
  std::string cursorColour_;
  std::string foregroundColour_;
  std::vector<int> kittyFlags_;
  std::string scanned_;  // the start of a sequence cut off at the end of the bytes fed
  std::string answers_;  // not yet taken
};

}  // namespace testing_support
