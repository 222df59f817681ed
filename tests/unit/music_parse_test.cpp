/*
 * Checks how music strings become queue entries, with durations in ticks and pitches as clock
 * divisors. The parser hands each entry to a callback as soon as it is made and keeps tempo,
 * length, octave and articulation in settings owned by the caller. Most tests parse with fresh
 * settings; the last passes one object through several strings to show what carries over.
 */
#include "console/music_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/run_time_error.h"

namespace {

using console::MusicSettings;
using console::QueueEntry;

// Entries collected before a fault are lost when the parser throws, so the test that counts them
// calls parseMusic directly.
std::vector<QueueEntry> parse(std::string_view music, MusicSettings& settings) {
  std::vector<QueueEntry> entries;
  console::parseMusic(music, settings, [&](const QueueEntry& e) { entries.push_back(e); });
  return entries;
}

// Fresh settings mean T120, L4, octave 4 and normal articulation; the expected values below build
// on these.
std::vector<QueueEntry> parse(std::string_view music) {
  MusicSettings fresh;
  return parse(music, fresh);
}

// The quotient is about 1139.6 and is cut, not rounded.
constexpr std::uint16_t kC4 = 1139;  // 1,193,180 div 1047 Hz
QueueEntry sound(std::uint16_t ticks, std::uint16_t divisor = kC4) {
  return {true, ticks, divisor};
}
// A rest is flagged true like a sounding note, though silent; only the gap after a note is flagged
// false.
QueueEntry rest(std::uint16_t ticks) { return {true, ticks, console::kSilentDivisor}; }
QueueEntry gap(std::uint16_t ticks) { return {false, ticks, console::kSilentDivisor}; }

struct DurationCase {
  const char* music;
  std::vector<QueueEntry> entries;
};

TEST(MusicParse, DurationsInTicks) {
  // Sound and gap are cut to whole units and then to whole ticks, each on its own, so they can
  // fall short of the full length. For "c", 175 units give 262.5 ticks and 25 give 37.5, so 262 +
  // 37 = 299 of 300. A length of 0 means the current length after a note, but makes a pause
  // vanish.
  const DurationCase cases[] = {
      // T120 L4: d = 200 units = 300 ticks; normal articulation splits 7/8 and 1/8.
      {"p4", {rest(300)}},
      {"c", {sound(262), gap(37)}},
      {"mlc", {sound(300)}},
      {"msc", {sound(225), gap(75)}},
      {"c8", {sound(130), gap(18)}},
      {"l8c", {sound(130), gap(18)}},
      {"c0", {sound(262), gap(37)}},
      // d = 30 units: s = 26 units = 39 ticks, g = 3 units = 4 ticks.
      {"t100l32c", {sound(39), gap(4)}},
      {"t100l32p32", {rest(45)}},
      // Dots: 200 + 100 = 300 units, then + 50.
      {"mla4.", {sound(450, 677)}},
      {"mla4..", {sound(525, 677)}},
      {"p4.", {rest(450)}},
      // d = 5 units: s = 4, g = 0, so no gap entry.
      {"t255l64c", {sound(6)}},
      {"t32l1mlc", {sound(4500)}},
      {"n0", {rest(300)}},
      {"n0;8", {rest(150)}},
      {"p0", {}},
      {"p0..c", {sound(262), gap(37)}},
      {"", {}},
      // Blanks and tabs anywhere, also inside numbers; case does not matter;
      // ";" after digits; a fifth digit that ends the string.
      {"t1 20 l 4 p 4", {rest(300)}},
      {"T1\t20P4", {rest(300)}},
      {"t120;p4;", {rest(300)}},
      {"P00004", {rest(300)}},
      {"c d", {sound(262), gap(37), sound(262, 1015), gap(37)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.music), c.entries) << c.music;
  }
}

TEST(MusicParse, NoteFrequenciesRoundHalfUp) {
  struct Case {
    int octave, semitone, hertz;
  };
  // C of octave 4 is about 1046.5 Hz and becomes 1047, which the divisors elsewhere in these tests
  // start from.
  const Case cases[] = {
      {0, 0, 65},   {0, 11, 123}, {2, 0, 262},  {2, 9, 440},
      {2, 11, 494}, {4, 0, 1047}, {6, 0, 4186}, {6, 11, 7902},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console::noteFrequency(c.octave, c.semitone), c.hertz)
        << "octave " << c.octave << " semitone " << c.semitone;
  }
}

TEST(MusicParse, DivisorIsClockDivFrequency) {
  struct Case {
    const char* music;
    std::uint16_t divisor;
  };
  // The division drops its remainder: 1,193,180 / 7902 is just under 151 and gives 150.
  const Case cases[] = {
      {"o2c", 4554},  // 262 Hz
      {"o2a", 2711},  // 440 Hz
      {"n1", 18356},  // 65 Hz
      {"n84", 150},   // 7902 Hz
  };
  for (const auto& c : cases) {
    auto entries = parse(c.music);
    // Stops here on an empty result, because front() on an empty vector is undefined.
    ASSERT_FALSE(entries.empty()) << c.music;
    EXPECT_EQ(entries.front().divisor, c.divisor) << c.music;
  }
}

TEST(MusicParse, SpellingsOfTheSamePitch) {
  // The octave steps stop at 0 and 6 without a fault. Note numbers count semitones from 1, so n50
  // is 4 * 12 + 1 + 1, C sharp of octave 4, and using one leaves the current octave as it was.
  const std::pair<const char*, const char*> same[] = {
      {"a-", "g#"},
      {"b-", "a#"},
      {"d-", "c#"},
      {"g-", "f#"},
      {"e-", "d#"},
      {"c+", "c#"},
      {"o0<c", "o0c"},
      {"o6>c", "o6c"},
      {"n1", "o0c"},
      {"n50", "o4c#"},
      {"n84", "o6b"},
      {"o2n50c", "o2n50o2c"},
      {"T100L32O2A+", "t100l32o2a+"},
  };
  for (const auto& [a, b] : same) {
    EXPECT_EQ(parse(a), parse(b)) << a << " vs " << b;
  }
}

TEST(MusicParse, FaultsAreIllegalFunctionCall) {
  // Some of these are close to accepted spellings: "t120;" passes but a second semicolon does not,
  // and five digits pass only at the end of the string.
  const char* faults[] = {
      "o7",     "o 7",  "n85",  "l0", "l65",     "t31",     "t256",    "p",  "p65", "n",
      "o",      "l",    "t",    "tc", "t=120",   "c65",     "c-",      "b#", "b+",  "e#",
      "f-",     "m",    "m?",   "mx", "mbp",     "1",       ",",       ";",  "#",   "c;",
      "t120;;", "c4.#", "c4,d", "x",  "t12345c", "l00004c", "t00120;",
  };
  for (const char* music : faults) {
    // Caught by hand because the error number matters too, not just the type.
    try {
      parse(music);
      ADD_FAILURE() << music << " was accepted";
    } catch (const console::RunTimeError& error) {
      EXPECT_EQ(error.number(), 5) << music;
    }
  }
}

TEST(MusicParse, EntriesBeforeAFaultAreAlreadyQueued) {
  std::vector<QueueEntry> queued;
  MusicSettings settings;
  EXPECT_THROW(
      console::parseMusic("cdx", settings, [&](const QueueEntry& e) { queued.push_back(e); }),
      console::RunTimeError);
  // The c and the d each gave a sound and a gap before the x was reached.
  EXPECT_EQ(queued.size(), 4u);
}

TEST(MusicParse, SettingsCarryOverToLaterStrings) {
  MusicSettings settings;
  EXPECT_TRUE(parse("t100l32o2msmb", settings).empty());
  EXPECT_EQ(settings.tempo, 100);
  EXPECT_EQ(settings.length, 32);
  EXPECT_EQ(settings.octave, 2);
  EXPECT_EQ(settings.articulation, console::Articulation::Staccato);
  EXPECT_TRUE(settings.background);
  // Staccato at T100 L32: d = 30 units, s = 22 (33 ticks), g = 7 (10 ticks), C of octave 2.
  EXPECT_EQ(parse("c", settings), (std::vector<QueueEntry>{sound(33, 4554), gap(10)}));
  parse("mnmf", settings);
  EXPECT_FALSE(settings.background);
  // Only articulation and background changed; tempo 100, length 32 and octave 2 still hold, giving
  // 26 units of sound and 3 of gap.
  EXPECT_EQ(parse("c", settings), (std::vector<QueueEntry>{sound(39, 4554), gap(4)}));
}

}  // namespace
