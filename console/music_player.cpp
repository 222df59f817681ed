#include "console/music_player.h"

namespace console {

void MusicPlayer::playMusic(std::string_view music) {
  bool queuedNote = false;
  parseMusic(music, settings_, [&](const QueueEntry& entry) {
    queue(entry);
    queuedNote = queuedNote || entry.note;
  });
  if (queuedNote) startPlaying();
  // Foreground music returns once at most one note entry waits and the entry
  // playing is in its last tick: the tune's last note plays on after the call.
  if (!settings_.background) keyWait_.sleepUntil(queue_.foregroundDoneAt(keyWait_.now()));
}

bool MusicPlayer::isPlaying() { return !queue_.idle(keyWait_.now()); }

void MusicPlayer::waitUntilIdle() { keyWait_.sleepUntil(queue_.idleAt(keyWait_.now())); }

void MusicPlayer::stop() {
  queue_.clear();
  tone_.stop();
}

void MusicPlayer::queue(const QueueEntry& entry) {
  // A full queue starts playback, or waits until the next entry begins and
  // so makes room; the entries already queued stay as they are.
  while (queue_.entriesWaiting(keyWait_.now()) >= NoteQueue::kCapacity) {
    if (queue_.idle(keyWait_.now())) {
      startPlaying();
    } else {
      keyWait_.sleepUntil(queue_.nextStartAt(keyWait_.now()));
    }
  }
  if (queue_.push(entry, keyWait_.now())) tone_.append(entry.tone());
}

void MusicPlayer::startPlaying() {
  Nanos now = keyWait_.now();
  std::vector<QueueEntry> run = queue_.start(now);
  if (run.empty()) return;
  tone_.startRun(now);
  for (const QueueEntry& entry : run) tone_.append(entry.tone());
}

}  // namespace console
