// A PulseAudio server of its own on a private socket with a null sink, for
// the benchmark and the recorded bells: it can be frozen with SIGSTOP, tell
// whether a program plays on it, and record what it plays off the sink's
// monitor with parec. Needs only the C++ library and POSIX, like the benchmark.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class NullSink {
 public:
  // The pulseaudio binary; none when it is not installed.
  static std::optional<std::string> binary();

  // sinkModule is the null sink's module line, with its arguments.
  explicit NullSink(const std::string& pulseaudio,
                    const std::string& sinkModule = "module-null-sink");
  ~NullSink();
  NullSink(const NullSink&) = delete;
  NullSink& operator=(const NullSink&) = delete;

  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  // For PULSE_SERVER.
  std::string address() const { return "unix:" + socket_; }
  void freeze();
  void thaw();

  // Whether a program has a stream open on the sink (the recorder's is not one).
  bool playing() const;
  // Starts recording the sink's monitor as 48 kHz 16-bit mono; false when
  // parec (pulseaudio-utils) is missing or does not start.
  bool record();
  // Samples recorded so far.
  std::size_t recorded() const;
  // The recorded samples from one count of recorded() to a later one.
  std::vector<std::int16_t> samples(std::size_t from, std::size_t to) const;

 private:
  std::string dir_;
  std::string socket_;
  pid_t pid_ = -1;
  pid_t recorder_ = -1;
  bool ready_ = false;
};

// The stretches of the PC bell's tone (800 Hz, a half period of 30 samples at
// 48 kHz) in a recording at 48 kHz, in milliseconds: runs of half waves of the
// bell's length, each beginning where the one before ended. The one short
// half wave where a second bell's wave starts afresh (as the PC's speaker
// does at each beep) belongs to the stretch, and is counted; a tone of
// another pitch or silence ends it. Two bells heard back to back whole are one
// stretch of 501 ms; a bell cut short or broken gives more than one, or a
// shorter one.
struct BellStretches {
  std::vector<double> ms;
  int restarts = 0;  // fresh starts of the wave within the stretches
  // Exactly two bells back to back, each whole: one stretch of 490-502 ms.
  bool twoWholeBells() const {
    return ms.size() == 1 && ms[0] >= 490 && ms[0] <= 502 && restarts <= 1;
  }
  std::string describe() const;
};
BellStretches bellStretches(const std::vector<std::int16_t>& samples);

// One sound of a recording of 16-bit mono samples at 48 kHz: how long it
// lasts and its pitch. The game's square wave stands far from zero wherever
// it sounds, and 5 ms of silence part two sounds (a note's gap, or a hole).
struct Sound {
  double milliseconds;
  double hertz;
};
std::vector<Sound> soundsOf(const std::vector<std::int16_t>& samples);
// Whether a sample stands far from zero, as the game's square wave does.
bool sounds(std::int16_t sample);
std::string describe(const std::vector<Sound>& sounds);

}  // namespace testing_support
