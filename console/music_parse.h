// The music string notation: notes, rests, octave, length, tempo,
// articulation and mode, turned into timed queue entries.
#pragma once

#include <functional>
#include <string_view>

#include "console/note_queue.h"

namespace console {

enum class Articulation { Normal, Legato, Staccato };

// Set once at start-up and changed only by music strings: what one string
// sets holds for every later string of the run.
struct MusicSettings {
  int tempo = 120;  // quarter notes per minute
  int length = 4;   // 1 whole note ... 64 sixty-fourth
  int octave = 4;
  Articulation articulation = Articulation::Normal;
  bool background = false;
};

// Parses the string left to right, updating the settings and handing each
// note, rest and gap to queue as soon as it is read, so a fault late in the
// string comes after the earlier entries were queued. Faults raise error 5.
void parseMusic(std::string_view music, MusicSettings& settings,
                const std::function<void(const QueueEntry&)>& queue);

// The frequency in Hz of a semitone (0 = C ... 11 = B) in an octave 0-6:
// the octave-6 table value halved 6 - octave times, an exact half rounded up.
int noteFrequency(int octave, int semitone);

}  // namespace console
