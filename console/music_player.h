// Music strings: the notation parsed into timed tone entries, the 38-entry
// note queue, and the foreground and background modes. The queue's state at
// any moment follows from when playback started and how long each entry
// lasts, read off the monotonic clock; the tone output only renders it.
#pragma once

#include <string_view>

#include "console/key_wait.h"
#include "console/music_parse.h"
#include "console/note_queue.h"
#include "platform/platform.h"

namespace console {

class MusicPlayer {
 public:
  MusicPlayer(KeyWait& keyWait, platform::ToneOutput& tone) : keyWait_(keyWait), tone_(tone) {}
  // Parses and queues the whole string, starts playback, and in foreground
  // mode waits until the music has (nearly) played. Faults raise error 5.
  void playMusic(std::string_view music);
  // True from the start of playback until the tick at which the last queued
  // entry runs out.
  bool isPlaying();
  // Sleeps until the last queued entry has run out (used by the bell).
  void waitUntilIdle();
  // Tone off, queue dropped (shutdown).
  void stop();

 private:
  void queue(const QueueEntry& entry);
  void startPlaying();

  KeyWait& keyWait_;
  platform::ToneOutput& tone_;
  MusicSettings settings_;
  NoteQueue queue_;
};

}  // namespace console
