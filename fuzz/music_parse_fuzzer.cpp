// Feeds arbitrary music strings, from arbitrary settings, to the music-string
// parser and checks what must hold for every string: a fault is error 5 and
// nothing else, the settings stay in their ranges, every entry lasts at least
// a tick and no longer than the longest note, every sounding note has a pitch
// of the table, a gap only follows a sounding note, and blanks or letter
// case anywhere change nothing.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/music_parse.h"
#include "console/run_time_error.h"
#include "fuzz/property.h"

namespace {

using console::MusicSettings;
using console::QueueEntry;

void check(bool holds, const char* property, std::string_view music) {
  if (!holds) fuzz::failOn(property, "music", music);
}

struct Outcome {
  MusicSettings settings;
  std::vector<QueueEntry> entries;
  std::optional<int> error;
  bool operator==(const Outcome& other) const {
    const MusicSettings& a = settings;
    const MusicSettings& b = other.settings;
    return a.tempo == b.tempo && a.length == b.length && a.octave == b.octave &&
           a.articulation == b.articulation && a.background == b.background &&
           entries == other.entries && error == other.error;
  }
};

Outcome parse(std::string_view music, const MusicSettings& from) {
  Outcome outcome{from, {}, std::nullopt};
  try {
    console::parseMusic(music, outcome.settings,
                        [&](const QueueEntry& entry) { outcome.entries.push_back(entry); });
  } catch (const console::RunTimeError& error) {
    outcome.error = error.number();
  }
  return outcome;
}

// The divisors of the 84 notes of the notation.
const std::set<std::uint16_t>& noteDivisors() {
  static const std::set<std::uint16_t> divisors = [] {
    std::set<std::uint16_t> all;
    for (int octave = 0; octave <= 6; ++octave) {
      for (int semitone = 0; semitone < 12; ++semitone) {
        all.insert(static_cast<std::uint16_t>(platform::kPitClock /
                                              console::noteFrequency(octave, semitone)));
      }
    }
    return all;
  }();
  return divisors;
}

// The start settings, chosen by the first two input bytes: every value the
// notation can reach is a possible start, since one string's settings hold
// for the next.
MusicSettings settingsFrom(std::uint8_t a, std::uint8_t b) {
  MusicSettings settings;
  settings.tempo = 32 + a % 224;
  settings.length = 1 + b % 64;
  settings.octave = (a + b) % 7;
  settings.articulation = static_cast<console::Articulation>(b % 3);
  settings.background = (a & 1) != 0;
  return settings;
}

std::string spread(std::string_view music) {
  std::string result;
  for (char c : music) {
    result += c;
    result += (result.size() % 4 == 1) ? '\t' : ' ';
  }
  return result;
}

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  MusicSettings from = settingsFrom(data[0], data[1]);
  std::string_view music(reinterpret_cast<const char*>(data + 2), size - 2);
  Outcome outcome = parse(music, from);

  check(!outcome.error || *outcome.error == 5, "a fault is error 5", music);
  const MusicSettings& s = outcome.settings;
  check(s.tempo >= 32 && s.tempo <= 255 && s.length >= 1 && s.length <= 64 && s.octave >= 0 &&
            s.octave <= 6,
        "the settings stay in their ranges", music);
  check(outcome.entries.size() <= 2 * music.size(), "at most two entries a character", music);

  // Without dots a note lasts at most a whole note at tempo 32: 3000 units.
  bool dotted = music.find('.') != std::string_view::npos;
  bool afterSoundingNote = false;
  for (const QueueEntry& entry : outcome.entries) {
    check(entry.ticks >= 1, "every entry lasts at least a tick", music);
    check(dotted || entry.ticks <= 4500, "an undotted entry lasts at most a whole note", music);
    if (entry.note) {
      check(!entry.sounding() || noteDivisors().count(entry.divisor) == 1,
            "a sounding note has a pitch of the table", music);
    } else {
      check(afterSoundingNote && !entry.sounding(), "a gap is silent and follows a note", music);
    }
    afterSoundingNote = entry.note && entry.sounding();
  }

  check(parse(spread(music), from) == outcome, "blanks anywhere change nothing", music);
  check(parse(lower(music), from) == outcome, "letter case changes nothing", music);
  return 0;
}
