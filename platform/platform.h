// The seam between the game and the machine it runs on. The game sees only
// these four interfaces; the terminal backend and the test backend implement
// them. Rows and columns are 1-based, as the game counts them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// One cell of the text screen: a code page 437 character and a PC attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};
using Cells = std::array<Cell, kRows * kColumns>;

struct CursorView {
  int row = 1;
  int column = 1;  // 81 is drawn in column 80
  bool visible = false;
  bool insertShape = false;
};

struct Position {
  int row = 1;
  int column = 1;
  bool operator==(const Position&) const = default;
};

// A band of rows that moved up by one: its top row was lost, its bottom row
// blanked.
struct Scroll {
  int top = 1;
  int bottom = kRows;
  bool operator==(const Scroll&) const = default;
};

// What the cells alone do not tell a display that shows the game over what
// it showed before (a terminal). A screen starts with every cell Cell{}; until
// the game first clears the whole screen, such cells are left showing what
// was there, and every scroll moves that along with the game's own cells.
struct ScreenHistory {
  bool cleared = false;         // the whole screen has been cleared at least once
  std::vector<Scroll> scrolls;  // since the previous present, until cleared
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the whole screen; may block while the terminal is too small.
  virtual void present(const Cells& cells, const CursorView& cursor,
                       const ScreenHistory& history) = 0;
  // Rings one bell after the frame presented last. A bell rung while the one
  // before still sounds starts when that one ends (each lasts kBellTicks);
  // the console keeps no more than a few of them waiting.
  virtual void bell() = 0;
  // A line of the run-time error report, for a standard output that is not
  // the terminal (the terminal itself shows the report on the screen).
  virtual void reportLine(std::string_view line) = 0;
};

enum class KeyKind : std::uint8_t {
  Character,  // ch holds the code page 437 byte
  Enter,
  Backspace,
  Tab,
  Escape,  // Esc and Ctrl+U
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  Insert,
  Delete,
  CtrlLeft,
  CtrlRight,
  CtrlEnd,
  Break,  // Ctrl+C
  Other,  // a key the game does not use (function keys, Page Up, ...)
  // Shift, Ctrl, Alt or a lock key pressed alone (a front end that can see
  // it): a key press that ends a key wait but types nothing, so it is never
  // queued.
  Modifier,
};

struct Key {
  KeyKind kind = KeyKind::Other;
  std::uint8_t ch = 0;
  bool operator==(const Key&) const = default;
};

inline Key characterKey(std::uint8_t ch) { return {KeyKind::Character, ch}; }

// Monotonic time in nanoseconds.
using Nanos = std::int64_t;

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Nanos now() = 0;
  virtual TimeOfDay timeOfDay() = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The one waiting primitive: sleeps until at least one key has arrived or
  // the monotonic clock has reached the deadline (none: no time limit).
  // Returns the keys that arrived, in order; empty when the deadline passed.
  virtual std::vector<Key> waitForKeys(std::optional<Nanos> deadline) = 0;
};

// One entry of the music schedule: a tone of 1,193,180 / divisor Hz, or
// silence, lasting ticks of 2048 / 1,193,180 s.
struct Tone {
  std::uint16_t ticks = 0;
  std::uint16_t divisor = 0;
  bool sounding = false;
  bool operator==(const Tone&) const = default;
};

constexpr std::int64_t kPitClock = 1193180;
constexpr std::int64_t kPitPerTick = 2048;

// How long the console bell sounds, in those ticks: a quarter of a second.
constexpr std::uint16_t kBellTicks = 146;

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // A new run of back-to-back tones starts now; appended tones follow each
  // other without gaps. The device only renders: the game keeps the time.
  virtual void startRun() = 0;
  virtual void append(const Tone& tone) = 0;
  // Silence at once and drop whatever is still to be played.
  virtual void stop() = 0;
};

struct Platform {
  Display& display;
  Keyboard& keyboard;
  Clock& clock;
  ToneOutput& tone;
  // Standard input and standard output are both the terminal.
  bool interactive = true;
  // Where the display's cursor stood when the game started: the screen's
  // cursor starts there (rows 1-25, columns 1-81).
  Position startCursor{};
  // The time of day as the program started, read before anything that can
  // take time (the terminal's answers); the random seed comes from it. None:
  // the clock is read when the seed is taken.
  std::optional<TimeOfDay> startTime{};
};

}  // namespace platform
