// The keys a front end has taken in and the game has not yet: kept in order
// until the keyboard's wait hands them over. A modifier pressed alone is
// queued as a Modifier key, which ends the wait and which the game drops.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform::terminal {

class PendingKeys {
 public:
  void add(const std::vector<Key>& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  void addModifierPress() { keys_.push_back({KeyKind::Modifier, 0}); }

  bool empty() const { return keys_.empty(); }
  std::vector<Key> takeAll() { return std::exchange(keys_, {}); }
  // Whether Ctrl+C is among them; it leaves the queue.
  bool takeBreak() {
    auto end = std::remove(keys_.begin(), keys_.end(), Key{KeyKind::Break, 0});
    bool pressed = end != keys_.end();
    keys_.erase(end, keys_.end());
    return pressed;
  }

 private:
  std::vector<Key> keys_;
};

}  // namespace platform::terminal
