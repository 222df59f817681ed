// A tone output that keeps every run of the music schedule with the moment it
// started and renders it through the speaker's square-wave renderer, sample
// for sample as the sound device plays it, into a 48 kHz 16-bit mono WAV file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

class WavToneOutput : public platform::ToneOutput {
 public:
  explicit WavToneOutput(platform::Clock& clock) : clock_(clock) {}

  void startRun(platform::Nanos start) override;
  void append(const platform::Tone& tone) override;
  void stop() override;

  // The samples from monotonic time 0 to the end of the last run. A new run
  // cuts off what was left of the one before, as on the device.
  std::vector<std::int16_t> render() const;
  void writeWav(const std::string& path) const;

 private:
  struct Run {
    platform::Nanos start = 0;
    std::vector<platform::Tone> tones;
    std::optional<platform::Nanos> stoppedAt;
  };
  platform::Clock& clock_;
  std::vector<Run> runs_;
};

struct WavFile {
  int format = 0;  // 1: PCM
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  std::vector<std::int16_t> samples;
};

// Reads a 16-bit PCM file as writeWav writes it; throws std::runtime_error
// on anything else.
WavFile readWav(const std::string& path);

}  // namespace testing_support
