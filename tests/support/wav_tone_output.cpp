/*
 * Records runs of tones with the clock times they began and stopped, turns the record into 16-bit
 * samples and a WAV file, and reads such a file back. Nothing is rendered while tones arrive:
 * render works through the runs afresh on each call, and writeWav puts a header before its result.
 * Writer and reader share one fixed 44-byte header layout, so a change to one needs the same in
 * the other.
 */
#include "tests/support/wav_tone_output.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/common/square_wave.h"
#include "platform/sdl_audio/sound_device.h"

namespace testing_support {

namespace {

using platform::common::kSampleRate;
using platform::common::sampleAt;
using platform::sdl_audio::kBufferSamples;

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t getLittleEndian(const std::string& in, std::size_t at, int bytes) {
  if (at + static_cast<std::size_t>(bytes) > in.size()) throw std::runtime_error("WAV: truncated");
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    // Goes through unsigned char, since a plain char holding 0xFF may be -1 and would set all the
    // higher bits. Bytes 34 12 give 0x1234.
    value |=
        static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
        << (8 * i);
  }
  return value;
}

}  // namespace

void WavToneOutput::startRun(platform::Nanos start) { runs_.push_back({start, {}, std::nullopt}); }

void WavToneOutput::append(const platform::Tone& tone) {
  // Tones with no run begun start one now. After a stop they still join the stopped run, and
  // render cuts them off at stoppedAt.
  if (runs_.empty()) startRun(clock_.now());
  runs_.back().tones.push_back(tone);
}

void WavToneOutput::stop() {
  if (!runs_.empty() && !runs_.back().stoppedAt) runs_.back().stoppedAt = clock_.now();
}

std::vector<std::int16_t> WavToneOutput::render() const {
  std::vector<std::int16_t> samples;
  for (const Run& run : runs_) {
    auto first = static_cast<std::size_t>(sampleAt(run.start));
    // Sample 0 is time 0, so this fills a gap before the run with silence, or cuts the earlier run
    // where it reaches past this start.
    samples.resize(first, 0);
    platform::common::SquareWave wave;
    wave.startRun(run.start);
    std::int64_t ticks = 0;
    for (const platform::Tone& tone : run.tones) {
      wave.append(tone);
      ticks += tone.ticks;
    }
    std::int64_t length = platform::common::sampleOfTick(ticks);
    // Tones of 1000 samples stopped after 300 give 300. A stop before the start gives a negative
    // length, which becomes 0 below.
    if (run.stoppedAt) length = std::min(length, sampleAt(*run.stoppedAt) - sampleAt(run.start));
    samples.resize(first + static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
    // In the device's buffer size, as its audio callback asks for them.
    for (std::size_t at = first; at < samples.size(); at += kBufferSamples) {
      wave.render(samples.data() + at, std::min(kBufferSamples, samples.size() - at));
    }
  }
  return samples;
}

void WavToneOutput::writeWav(const std::string& path) const {
  std::vector<std::int16_t> samples = render();
  auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out the first 8 bytes: three samples give 6 data bytes, a size of 42 and
  // a file of 50.
  putLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  putLittleEndian(out, 16, 4);
  putLittleEndian(out, 1, 2);  // PCM
  putLittleEndian(out, 1, 2);  // mono
  putLittleEndian(out, static_cast<std::uint32_t>(kSampleRate), 4);
  putLittleEndian(out, static_cast<std::uint32_t>(kSampleRate * 2), 4);
  putLittleEndian(out, 2, 2);   // bytes per frame
  putLittleEndian(out, 16, 2);  // bits per sample
  out += "data";
  putLittleEndian(out, dataBytes, 4);
  for (std::int16_t s : samples) putLittleEndian(out, static_cast<std::uint16_t>(s), 2);
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // A failed open or write also shows here, as the stream stays in its failed state.
  if (!file.flush()) throw std::runtime_error("WAV: cannot write " + path);
}

WavFile readWav(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("WAV: cannot open " + path);
  std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (in.compare(0, 4, "RIFF") != 0 || in.compare(8, 8, "WAVEfmt ") != 0 ||
      in.compare(36, 4, "data") != 0) {
    throw std::runtime_error("WAV: not a plain PCM file");
  }
  WavFile wav;
  wav.format = static_cast<int>(getLittleEndian(in, 20, 2));
  wav.channels = static_cast<int>(getLittleEndian(in, 22, 2));
  wav.sampleRate = static_cast<int>(getLittleEndian(in, 24, 4));
  wav.bitsPerSample = static_cast<int>(getLittleEndian(in, 34, 2));
  std::uint32_t dataBytes = getLittleEndian(in, 40, 4);
  // Both sizes must agree with the real length, so a file cut short or with more chunks after the
  // data is refused.
  if (getLittleEndian(in, 4, 4) != 36 + dataBytes || in.size() != 44 + dataBytes) {
    throw std::runtime_error("WAV: chunk sizes do not match the file");
  }
  for (std::size_t at = 44; at + 1 < in.size(); at += 2) {
    wav.samples.push_back(static_cast<std::int16_t>(getLittleEndian(in, at, 2)));
  }
  return wav;
}

}  // namespace testing_support
