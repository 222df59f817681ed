// Tone output on the player's sound device through SDL2's audio callback.
// The device is opened, closed and reopened on a thread of its own, so the
// game never waits for the sound system, however slow or stuck it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/platform.h"

namespace platform::terminal {

// Samples per buffer the device asks for: 42.7 ms at 48 kHz. The callback
// renders about two buffers ahead of what is heard, well within the 187 ms by
// which a dial's second tune is appended before the first one ends, and a
// buffer is long enough to be refilled in time on a loaded machine (512
// samples were not; 4096 would render up to 170 ms ahead).
constexpr std::size_t kBufferSamples = 2048;
// How far the rendering may fall behind the game's clock before it skips
// ahead: a run's first buffer is asked for up to a buffer after the run
// starts (a device that has just opened gives a buffer of silence first),
// and the callback's timing wavers by a few milliseconds besides.
constexpr std::int64_t kLateSamples = 2 * static_cast<std::int64_t>(kBufferSamples);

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

// SDL2's audio, as the environment chooses its driver. SDL's hints and the
// silencing of its messages are set on the calling thread, before the
// device's thread starts.
std::unique_ptr<AudioSystem> sdlAudioSystem();

// SDL keeps the counts of its started subsystems, which its audio and video
// share, without a lock of its own. Every SDL call of the device's thread
// holds this lock, and so must a front end's every start and stop of an SDL
// subsystem that may overlap the device's thread. A front end that shuts SDL
// down for good keeps holding it, so that a device's thread left behind in a
// stuck sound system never touches SDL again.
std::timed_mutex& sdlLock();

// Returns at once. The device opens in the background; a run asked for before
// it is ready plays from where the clock has got to. While nothing is to be
// played the device is closed, so a waiting game has no audio wake-ups; the
// next run opens it again, and so also replaces a device that was lost.
// Never fails: without a device the tones are dropped, and the game's timing,
// which comes from clock alone, is unchanged.
std::unique_ptr<ToneOutput> openSoundDevice(Clock& clock,
                                            std::unique_ptr<AudioSystem> system = sdlAudioSystem());

}  // namespace platform::terminal
