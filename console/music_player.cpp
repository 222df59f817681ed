#include "console/music_player.h"

#include <algorithm>

#include "console/console.h"
#include "console/run_time_error.h"

namespace console {

MusicPlayer::MusicPlayer(Console& console) : console_(console) {}

void MusicPlayer::playMusic(std::string_view music) {
  bool queuedNote = false;
  parseMusic(music, settings_, [&](const QueueEntry& entry) {
    queue(entry);
    queuedNote = queuedNote || entry.note;
  });
  if (queuedNote) startPlaying();
  // Foreground music returns once at most one note entry waits and the entry
  // playing is in its last tick: the tune's last note plays on after the call.
  if (!settings_.background) sleepUntil(queue_.foregroundDoneAt(console_.now()));
}

bool MusicPlayer::isPlaying() { return !queue_.idle(console_.now()); }

void MusicPlayer::waitUntilIdle() { sleepUntil(queue_.idleAt(console_.now())); }

void MusicPlayer::stop() {
  queue_.clear();
  console_.platform.tone.stop();
}

void MusicPlayer::queue(const QueueEntry& entry) {
  // A full queue starts playback, or waits until the next entry begins and
  // so makes room; the entries already queued stay as they are.
  while (queue_.entriesWaiting(console_.now()) >= NoteQueue::kCapacity) {
    if (queue_.idle(console_.now())) {
      startPlaying();
    } else {
      sleepUntil(queue_.nextStartAt(console_.now()));
    }
  }
  if (queue_.push(entry, console_.now())) console_.platform.tone.append(entry.tone());
}

void MusicPlayer::startPlaying() {
  std::vector<QueueEntry> run = queue_.start(console_.now());
  if (run.empty()) return;
  console_.platform.tone.startRun();
  for (const QueueEntry& entry : run) console_.platform.tone.append(entry.tone());
}

void MusicPlayer::sleepUntil(platform::Nanos deadline) {
  if (console_.now() >= deadline) return;
  stopOnBreak();
  while (console_.now() < deadline) {
    console_.wait(deadline);
    stopOnBreak();
  }
}

void MusicPlayer::stopOnBreak() {
  const auto& keys = console_.typeAhead;
  if (std::any_of(keys.begin(), keys.end(),
                  [](const platform::Key& key) { return key.kind == platform::KeyKind::Break; })) {
    throw BreakStop();
  }
}

}  // namespace console
