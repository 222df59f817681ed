// The console services as one object: the text screen, the type-ahead queue,
// the music player and the random source, over the platform seam.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "console/music_player.h"
#include "console/random_source.h"
#include "console/text_screen.h"
#include "platform/platform.h"

namespace console {

class Console {
 public:
  explicit Console(platform::Platform& platform);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  platform::Platform& platform;
  TextScreen screen;
  // Keys typed and not yet read; they stay queued across screens.
  std::deque<platform::Key> typeAhead;
  MusicPlayer music;
  RandomSource random;

  // The one way the game waits: present the screen, then sleep until the
  // deadline or until keys arrive. Arriving keys join the type-ahead queue
  // (a modifier pressed alone does not); returns how many were pressed.
  std::size_t wait(std::optional<platform::Nanos> deadline);
  // Moves keys the platform already holds into the queue, without sleeping.
  std::size_t collectPendingKeys();
  void present();
  // The console bell: waits until the music has finished, then rings after
  // the frame. Once rung it is silent until the game next has to sleep for
  // keys: the keys that arrived together (a paste the editor refuses) ring
  // it once.
  void bell();
  platform::Nanos now() { return platform.clock.now(); }

 private:
  std::size_t queue(const std::vector<platform::Key>& keys);
  bool bellRung_ = false;
};

}  // namespace console
