// Tone output on the player's sound device through SDL2's audio callback.
// SDL is loaded and the device opened, closed and reopened on a thread of its
// own, started when the first tone is due, so the game never waits for the
// sound system, however slow or stuck it is, and a game that plays nothing
// never loads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/common/front_end.h"
#include "platform/platform.h"

namespace platform::sdl_audio {

// Samples per buffer the device asks for: 16 ms at 48 kHz. A tone is heard
// about a buffer after its key, so the buffer is short; with a busy loop on
// every core it is still refilled in time (with 512 samples, one tune in
// five or ten came out with a hole, with 256 most).
constexpr std::size_t kBufferSamples = 768;
// How far behind the game's clock the device may fall before the rendering
// skips ahead (a buffer asked for late, a stall): 85 ms, as how late a
// loaded machine runs the callback does not shrink with the buffer, and each
// skip leaves a hole in what plays.
constexpr std::int64_t kLateSamples = 4096;

// Fills a buffer of the device with the next samples, on the audio thread.
using RenderSamples = std::function<void(std::int16_t* out, std::size_t count)>;

// The audio system as the sound device drives it. Every call comes from the
// device's own thread, which may stay in it as long as the system blocks.
class AudioSystem {
 public:
  virtual ~AudioSystem() = default;
  // Starts the system and opens its default output, which from then on calls
  // render for every buffer. False when no device opens.
  virtual bool open(RenderSamples render) = 0;
  // True when the open device has gone (unplugged, or its server ended).
  virtual bool lost() = 0;
  // Closes the device and shuts the system down until the next open.
  virtual void close() = 0;
};

// SDL2's audio, as the environment chooses its driver, from SDL loaded at
// its first open (none there: no device opens).
std::unique_ptr<AudioSystem> sdlAudioSystem();

// SDL keeps the counts of its started subsystems, which its audio and video
// share, without a lock of its own. Every SDL call of the device's thread
// holds this lock, and so must a front end's every start and stop of an SDL
// subsystem that may overlap the device's thread. A front end that shuts SDL
// down for good keeps holding it, so that a device's thread left behind in a
// stuck sound system never touches SDL again.
std::timed_mutex& sdlLock();

class SoundDevice : public ToneOutput {
 public:
  // True when a tone sent now is heard: not muted, and the last try (at the
  // last run) found a device. False before the first try, and where there is
  // no SDL, no sound server or no card.
  virtual bool heard() = 0;
  // Muting silences what plays at once and lets go of the device; the game's
  // timing, which comes from the clock alone, is the same either way.
  virtual void setMuted(bool muted) = 0;
  virtual bool muted() = 0;
};

// Returns at once. The device opens in the background when the first run
// starts; a run asked for before it is ready plays whole once it plays,
// however late it came up. While nothing is to be played the device is
// closed, so a waiting game has no audio wake-ups; the next run opens it
// again, and so also replaces a device that was lost. Never fails: without a
// device the tones are dropped.
std::unique_ptr<SoundDevice> openSoundDevice(
    Clock& clock, common::SoundOptions options = {},
    std::unique_ptr<AudioSystem> system = sdlAudioSystem());

}  // namespace platform::sdl_audio
