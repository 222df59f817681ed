#include "console/music_parse.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "console/run_time_error.h"

namespace console {

namespace {

constexpr std::array<int, 12> kOctaveSix = {4186, 4435, 4699, 4978, 5274, 5588,
                                            5920, 6272, 6645, 7040, 7459, 7902};
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};  // A to G
constexpr std::uint32_t kUnitsPerMinute = 96000;  // a note lasts this div (tempo x length) units
constexpr std::uint32_t kMaxUnits = 65535;
constexpr int kLowestFrequency = 37;

// Every fault in a music string is the same error.
[[noreturn]] void fault() { throw RunTimeError(5); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the string with blanks and tabs skipped wherever they stand, also
// between the digits of a number, and lower case read as upper case.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<char> peek() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (pos_ == text_.size()) return std::nullopt;
    char c = text_[pos_];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  void skip() { ++pos_; }
  bool take(char c) {
    if (peek() != c) return false;
    skip();
    return true;
  }

  // A run of digits, or none when the next character is not a digit. A ";"
  // right after the digits belongs to the number. Four digits at most, five
  // only when the fifth ends the string.
  std::optional<std::uint32_t> number() {
    std::optional<char> c = peek();
    if (!c || !isDigit(*c)) return std::nullopt;
    std::uint32_t value = 0;
    int digits = 0;
    for (; c && isDigit(*c); c = peek()) {
      skip();
      if (++digits == 5 && peek()) fault();
      value = value * 10 + static_cast<std::uint32_t>(*c - '0');
    }
    take(';');
    return value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::uint16_t unitsToTicks(std::uint32_t units) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(units + units / 2, 65535));
}

class Parser {
 public:
  Parser(std::string_view music, MusicSettings& settings,
         const std::function<void(const QueueEntry&)>& queue)
      : in_(music), settings_(settings), queue_(queue) {}

  void run() {
    while (std::optional<char> c = in_.peek()) {
      in_.skip();
      command(*c);
    }
  }

 private:
  void command(char c) {
    switch (c) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
        letterNote(c);
        break;
      case 'N': {
        int n = required(0, 84);
        std::uint32_t units = duration(noteLength());
        if (n == 0) {
          rest(units);
        } else {
          note((n - 1) / 12, (n - 1) % 12, units);
        }
        break;
      }
      case 'O':
        settings_.octave = required(0, 6);
        break;
      case '<':
        settings_.octave = std::max(settings_.octave - 1, 0);
        break;
      case '>':
        settings_.octave = std::min(settings_.octave + 1, 6);
        break;
      case 'L':
        settings_.length = required(1, 64);
        break;
      case 'T':
        // A tempo above 255 is refused as well; the game's tunes never ask for one.
        settings_.tempo = required(32, 255);
        break;
      case 'P': {
        int length = required(0, 64);
        if (length == 0) {
          dots(0);  // P0 queues nothing; its dots are read and ignored
        } else {
          rest(duration(length));
        }
        break;
      }
      case 'M':
        modeLetter();
        break;
      default:
        fault();
    }
  }

  void letterNote(char letter) {
    int semitone = kLetterSemitone[static_cast<std::size_t>(letter - 'A')];
    if (in_.take('#') || in_.take('+')) {
      if (letter == 'B' || letter == 'E') fault();
      ++semitone;
    } else if (in_.take('-')) {
      if (letter == 'C' || letter == 'F') fault();
      --semitone;
    }
    note(settings_.octave, semitone, duration(noteLength()));
  }

  void modeLetter() {
    std::optional<char> m = in_.peek();
    if (!m) fault();
    in_.skip();
    switch (*m) {
      case 'N':
        settings_.articulation = Articulation::Normal;
        break;
      case 'L':
        settings_.articulation = Articulation::Legato;
        break;
      case 'S':
        settings_.articulation = Articulation::Staccato;
        break;
      case 'F':
        settings_.background = false;
        break;
      case 'B':
        settings_.background = true;
        break;
      default:
        fault();
    }
  }

  int required(std::uint32_t low, std::uint32_t high) {
    std::optional<std::uint32_t> n = in_.number();
    if (!n || *n < low || *n > high) fault();
    return static_cast<int>(*n);
  }

  // A note's own length: 1 to 64, or none or 0 for the default length.
  int noteLength() {
    std::optional<std::uint32_t> n = in_.number();
    if (n && *n > 64) fault();
    return n && *n > 0 ? static_cast<int>(*n) : settings_.length;
  }

  // The units of a note or rest of this length, with the dots that follow:
  // each dot adds half of what the one before it added.
  std::uint32_t duration(int length) {
    std::uint32_t d = kUnitsPerMinute / static_cast<std::uint32_t>(settings_.tempo * length);
    return dots(d);
  }
  std::uint32_t dots(std::uint32_t units) {
    std::uint32_t total = units;
    for (std::uint32_t add = units; in_.take('.');) {
      add /= 2;
      total += add;
      if (total > kMaxUnits) fault();
    }
    return total;
  }

  void note(int octave, int semitone, std::uint32_t d) {
    int frequency = noteFrequency(octave, semitone);
    if (frequency < kLowestFrequency) fault();
    auto divisor = static_cast<std::uint16_t>(platform::kPitClock / frequency);
    std::uint32_t sound = d;
    std::uint32_t gap = 0;
    switch (settings_.articulation) {
      case Articulation::Normal:
        sound = 7 * d / 8;
        gap = d / 8;
        break;
      case Articulation::Staccato:
        sound = 3 * d / 4;
        gap = d / 4;
        break;
      case Articulation::Legato:
        break;
    }
    queue_({true, unitsToTicks(std::max<std::uint32_t>(sound, 1)), divisor});
    if (gap != 0) queue_({false, unitsToTicks(gap), kSilentDivisor});
  }

  void rest(std::uint32_t d) { queue_({true, unitsToTicks(d), kSilentDivisor}); }

  Reader in_;
  MusicSettings& settings_;
  const std::function<void(const QueueEntry&)>& queue_;
};

}  // namespace

int noteFrequency(int octave, int semitone) {
  int shift = 6 - octave;
  int value = kOctaveSix[static_cast<std::size_t>(semitone)];
  if (shift == 0) return value;
  return (value >> shift) + ((value >> (shift - 1)) & 1);
}

void parseMusic(std::string_view music, MusicSettings& settings,
                const std::function<void(const QueueEntry&)>& queue) {
  Parser(music, settings, queue).run();
}

}  // namespace console
