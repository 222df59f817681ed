// The queue of timed tone entries and its playback, as pure logic over the
// monotonic clock: once a run has started, which entry plays at time t, how
// many wait and how many ticks are left all follow from the run's start and
// the entries' lengths. Nothing here sleeps or touches a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace console {

using platform::Nanos;

using platform::tickNanos;
using platform::ticksAt;

// The divisor of a rest or gap: a tone of about 66 kHz, played as silence.
constexpr std::uint16_t kSilentDivisor = 18;

struct QueueEntry {
  bool note = true;  // a note or a rest; false: the gap articulation adds after a note
  std::uint16_t ticks = 0;
  std::uint16_t divisor = kSilentDivisor;  // 1,193,180 div frequency
  bool sounding() const { return divisor != kSilentDivisor; }
  platform::Tone tone() const { return {ticks, divisor, sounding()}; }
  bool operator==(const QueueEntry&) const = default;
};

class NoteQueue {
 public:
  static constexpr std::size_t kCapacity = 38;

  // Appends an entry; the caller makes sure fewer than kCapacity wait.
  // Returns true when it joined the run that is playing (it then follows the
  // last entry back to back), false when it waits for the next run.
  bool push(const QueueEntry& entry, Nanos now);
  // Starts a run at now when the player is idle and entries wait; returns the
  // entries of the new run in order (empty when nothing started).
  std::vector<QueueEntry> start(Nanos now);
  void clear();

  bool idle(Nanos now);
  // Entries queued and not yet begun; the entry playing is not counted.
  std::size_t entriesWaiting(Nanos now);
  // As entriesWaiting, counting note entries only (gaps left out).
  std::size_t notesWaiting(Nanos now);
  // Ticks the playing entry still has to run, the current tick included; 0 when idle.
  std::int64_t ticksLeft(Nanos now);

  // When the next waiting entry begins and so makes room; now when idle.
  Nanos nextStartAt(Nanos now);
  // When the player becomes idle; now when it already is.
  Nanos idleAt(Nanos now);
  // When (notes waiting | ticks left) first drops below 2: the last tick of
  // the first entry after which at most one note entry remains; now when it
  // already has, or when the run starts now with at most one note entry.
  Nanos foregroundDoneAt(Nanos now);

 private:
  struct Scheduled {
    QueueEntry entry;
    std::int64_t startTick = 0;  // within the run; meaningful once it has started
    std::int64_t endTick() const { return startTick + entry.ticks; }
  };
  // Drops the entries that have run out by now; ends the run when none is left.
  void update(Nanos now);
  Nanos atTick(std::int64_t tick) const { return *runStart_ + tickNanos(tick); }

  std::deque<Scheduled> entries_;  // the entry playing (if any), then those waiting
  std::optional<Nanos> runStart_;  // set while a run plays
  std::int64_t runTicks_ = 0;      // where the run's last entry ends
  std::int64_t tick_ = 0;          // the run's current tick, as of the last update
};

}  // namespace console
