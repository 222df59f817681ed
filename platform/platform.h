// The seam between the game and the machine it runs on. The game sees only
// these five interfaces: each front end and the test backend implement the
// display, keyboard, clock and tone output (Platform), and the game's files
// (Storage) are given to the game beside them.
// Rows and columns are 1-based, as the game counts them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Monotonic time in nanoseconds.
using Nanos = std::int64_t;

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

// The entry the line editor edits while it waits for a key: where its first
// character goes (right after the prompt, column 81 being the next row's
// first) and how many characters it holds, in reading order from there.
// Row 0: no entry.
struct EntryView {
  int row = 0;
  int column = 0;
  int length = 0;
};

struct CursorView {
  int row = 1;
  int column = 1;  // 81 is drawn in column 80
  bool visible = false;
  bool insertShape = false;
  EntryView entry{};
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

// What the cells alone do not tell: a display that shows the game over what
// it showed before (a terminal), and one that tells what is new (plain
// lines). A screen starts with every cell Cell{}; until the game first clears
// the whole screen, such cells are left showing what was there, and every
// scroll moves that along with the game's own cells.
struct ScreenHistory {
  bool cleared = false;         // the whole screen has been cleared at least once
  std::vector<Scroll> scrolls;  // since the previous present (those before a whole clear dropped)
  std::string picture;          // the file name of the picture shown last since then, if any
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the whole screen; may block while the terminal is too small.
  virtual void present(const Cells& cells, const CursorView& cursor,
                       const ScreenHistory& history) = 0;
  // Rings one bell after the frame presented last, sounding from start on
  // the clock for kBellTicks: now, or, for a bell rung while the one before
  // still sounds, exactly when that one ends (the console keeps no more than
  // a few of them waiting). A display that plays it as a tone starts the
  // tone's run at start.
  virtual void bell(Nanos start) = 0;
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

// One tick is 2048 / 1,193,180 s = 102,400,000,000 / 59,659 ns (the fraction
// reduced, so the products below stay far inside 64 bits).
constexpr std::int64_t kTickNanosNumerator = 102'400'000'000;
constexpr std::int64_t kTickNanosDenominator = 59'659;

// The start of tick n of a run, in nanoseconds from the run's start:
// ceil(n * 2048e9 / 1193180), exact for any n, so long runs do not drift.
// The one conversion the game and every front end use.
constexpr Nanos tickNanos(std::int64_t n) {
  std::int64_t whole = n / kTickNanosDenominator;
  std::int64_t rest = n % kTickNanosDenominator;
  return whole * kTickNanosNumerator +
         (rest * kTickNanosNumerator + kTickNanosDenominator - 1) / kTickNanosDenominator;
}

// The number of whole ticks that have begun by elapsed nanoseconds: the
// largest n with tickNanos(n) <= elapsed.
constexpr std::int64_t ticksAt(Nanos elapsed) {
  if (elapsed < 0) return 0;
  std::int64_t whole = elapsed / kTickNanosNumerator;
  std::int64_t rest = elapsed % kTickNanosNumerator;
  return whole * kTickNanosDenominator + rest * kTickNanosDenominator / kTickNanosNumerator;
}

// How long the console bell sounds, in those ticks: a quarter of a second.
constexpr std::uint16_t kBellTicks = 146;

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // A new run of back-to-back tones starts at start on the clock (now, or
  // for a bell the end of the one before); appended tones follow each other
  // without gaps. A run replaces what still sounds from its start on, and one
  // that starts exactly where the run before ends follows it without a
  // break. The device only renders: the game keeps the time.
  virtual void startRun(Nanos start) = 0;
  virtual void append(const Tone& tone) = 0;
  // Silence at once and drop whatever is still to be played.
  virtual void stop() = 0;
};

// Why a file could not be used, in the kinds the game tells apart.
enum class FileFault : std::uint8_t {
  None,
  NotFound,       // the file is not there, its folder is
  PathNotFound,   // a folder of the path is not there
  AccessDenied,   // no access, or not a regular file of the game's (a folder, a pipe, ...)
  Locked,         // held by another program, or the medium is write-protected
  NoRoomForFile,  // the folder or the disk has no room for one more file
  DiskFull,       // the data does not fit
  NotReady,       // the device is not there
  DeviceFault,    // the medium failed to write
  IoError,        // any other failure of the device
};

// The files of the game: the save file and the pictures, by name relative to
// the game's folder. Only regular files are used: anything else under a name
// is refused as AccessDenied, without waiting for it. Nothing here blocks for
// longer than the store takes to answer.
class Storage {
 public:
  virtual ~Storage() = default;
  // The start of the file at path: at most limit bytes into bytes, fewer only
  // where the file ends first. Nothing past limit is read, however long (or
  // endless) the file. Always what the store holds at the moment of the call.
  virtual FileFault readStart(const std::string& path, std::size_t limit, std::string& bytes) = 0;
  // The same for a picture of the game named name: taken from the game's
  // folder, or from the installed pictures where it is missing there.
  virtual FileFault readPicture(const std::string& name, std::size_t limit, std::string& bytes) = 0;
  // Makes sure a file is at path: a missing one is created empty, an existing
  // one is left exactly as it is (bytes and times). The file must be readable
  // and writable: one without any read or any write permission is refused
  // (AccessDenied). A symbolic link to a missing file is left as it is:
  // nothing is created where it points (a later replace puts the file itself
  // in the link's place).
  virtual FileFault ensureExists(const std::string& path) = 0;
  // Replaces the file at path with bytes, atomically: after a failure, and
  // after the program was killed at any moment of it, path holds the old
  // bytes or the new ones, never a mix. The file must be there (NotFound)
  // and be a writable regular file (AccessDenied); a symbolic link at path,
  // to a file or to nothing, is replaced by the file itself, and whatever it
  // pointed to is left alone. The new file keeps the old one's permissions.
  virtual FileFault replace(const std::string& path, std::string_view bytes) = 0;
  // Removes what replaces that were cut short (the program killed outright)
  // left beside path. Best effort: nothing is reported.
  virtual void removeStaleTemporaryFiles(const std::string& path) = 0;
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
