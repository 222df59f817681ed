#include "platform/windows/sound_output.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/common/pc_bell.h"
#include "platform/common/square_wave.h"

namespace platform::windows {

namespace {

using common::kSampleRate;
using common::sampleAt;
using common::SquareWave;

// Buffers of 2048 samples (42.7 ms at 48 kHz), four of them queued: long
// enough to be refilled in time on a loaded machine.
constexpr std::size_t kBufferSamples = 2048;
constexpr std::size_t kBuffers = 4;
// A device that opened later than this behind the run skips ahead to the
// game's clock, which keeps the time.
constexpr std::int64_t kLateSamples = 2 * static_cast<std::int64_t>(kBufferSamples);

// At a volume of 0: nothing is heard, and the console's bell rings.
class Silence final : public SoundOutput {
 public:
  void startRun(Nanos) override {}
  void append(const Tone&) override {}
  void stop() override {}
  bool heard() const override { return false; }
  void bell(Nanos) override {}
  void setMuted(bool) override {}
  bool muted() const override { return true; }
};

// The square wave through winmm's waveOut, on a thread of its own. The device
// is opened when the first tone is due and closed again once everything has
// played, so a waiting game holds no audio device and wakes no thread.
class WaveOutSound final : public SoundOutput {
 public:
  WaveOutSound(Clock& clock, int volume, bool muted)
      : clock_(clock), volume_(volume), muted_(muted) {}

  ~WaveOutSound() override {
    {
      std::lock_guard held(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void startRun(Nanos start) override {
    std::lock_guard held(lock_);
    music_.startRun(start);
    runStart_ = start;
    rendered_ = 0;
  }

  void append(const Tone& tone) override {
    {
      std::lock_guard held(lock_);
      if (muted_) return;
      music_.append(tone);
      startThread();
    }
    wake_.notify_all();
  }

  void stop() override {
    {
      std::lock_guard held(lock_);
      music_.stop();
      silenceNow_ = true;
    }
    wake_.notify_all();
  }

  // Whether the system lists an output device, asked the first time (the
  // first bell), until an open of it fails.
  bool heard() const override {
    std::lock_guard held(lock_);
    if (muted_) return false;
    if (!deviceThere_) deviceThere_ = waveOutGetNumDevs() > 0;
    return *deviceThere_;
  }

  void setMuted(bool muted) override {
    {
      std::lock_guard held(lock_);
      muted_ = muted;
      if (!muted) return;
      music_.stop();
      bell_.stop();
      silenceNow_ = true;
    }
    wake_.notify_all();
  }

  bool muted() const override {
    std::lock_guard held(lock_);
    return muted_;
  }

  // From start, when the console says it sounds (after the bell that still
  // sounds), over whatever else plays.
  void bell(Nanos start) override {
    {
      std::lock_guard held(lock_);
      if (muted_) return;
      if (!bell_.hasTones()) bell_.startRun(start);
      bell_.append(common::kPcBell);
      startThread();
    }
    wake_.notify_all();
  }

 private:
  void startThread() {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }

  bool hasTones() const { return music_.hasTones() || bell_.hasTones(); }

  void run() {
    std::unique_lock held(lock_);
    for (;;) {
      wake_.wait(held, [&] { return quit_ || hasTones(); });
      if (quit_) return;
      held.unlock();
      bool opened = play();
      held.lock();
      if (!opened) {
        // No device: the tones are dropped, and the console's bell rings.
        deviceThere_ = false;
        music_.stop();
        bell_.stop();
      }
    }
  }

  // Opens the device and plays until nothing is left; false when no device
  // opens.
  bool play() {
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = static_cast<DWORD>(kSampleRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      CloseHandle(done);
      return false;
    }
    std::array<std::array<std::int16_t, kBufferSamples>, kBuffers> samples{};
    std::array<WAVEHDR, kBuffers> headers{};
    for (std::size_t i = 0; i < kBuffers; ++i) {
      headers[i].lpData = reinterpret_cast<LPSTR>(samples[i].data());
      headers[i].dwBufferLength = static_cast<DWORD>(kBufferSamples * sizeof(std::int16_t));
      waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR));
      headers[i].dwFlags |= WHDR_DONE;
    }
    {
      // The run started before the device was there: what is long past is
      // skipped, so the tones stay with the game's clock.
      std::lock_guard held(lock_);
      std::int64_t late = sampleAt(clock_.now() - runStart_) - rendered_;
      if (late > kLateSamples) {
        music_.skip(late);
        rendered_ += late;
      }
    }
    for (;;) {
      bool queued = false;
      bool finished = false;
      {
        std::lock_guard held(lock_);
        if (silenceNow_) {
          silenceNow_ = false;
          waveOutReset(device);
        }
        finished = quit_ || !hasTones();
        for (std::size_t i = 0; !finished && i < kBuffers; ++i) {
          if ((headers[i].dwFlags & WHDR_DONE) == 0) continue;
          fill(samples[i]);
          headers[i].dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
          waveOutWrite(device, &headers[i], sizeof(WAVEHDR));
        }
      }
      for (const WAVEHDR& header : headers) queued |= (header.dwFlags & WHDR_DONE) == 0;
      if (finished && !queued) break;
      if (finished && quit_) waveOutReset(device);
      WaitForSingleObject(done, INFINITE);
    }
    for (WAVEHDR& header : headers) waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR));
    waveOutClose(device);
    CloseHandle(done);
    return true;
  }

  // The music and the bell over it, at the volume, with the lock held.
  void fill(std::array<std::int16_t, kBufferSamples>& out) {
    std::array<std::int16_t, kBufferSamples> bell{};
    music_.render(out.data(), out.size());
    bell_.render(bell.data(), bell.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      int mixed = (out[i] + bell[i]) * volume_ / 100;
      out[i] = static_cast<std::int16_t>(std::clamp(mixed, -32768, 32767));
    }
    rendered_ += static_cast<std::int64_t>(out.size());
  }

  Clock& clock_;
  int volume_;
  bool muted_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
  SquareWave music_;
  SquareWave bell_;
  Nanos runStart_ = 0;
  std::int64_t rendered_ = 0;
  mutable std::optional<bool> deviceThere_;
  bool silenceNow_ = false;
  bool quit_ = false;
};

}  // namespace

// Nothing of the system's audio is touched before the first tone or bell
// that is heard. At a volume of 0 nothing ever is.
std::unique_ptr<SoundOutput> openSoundOutput(Clock& clock, const common::SoundOptions& sound) {
  if (sound.volume <= 0) return std::make_unique<Silence>();
  return std::make_unique<WaveOutSound>(clock, std::min(sound.volume, 100), sound.muted);
}

}  // namespace platform::windows
