// The type-ahead queue: keys typed and not yet read. They stay queued across
// screens until an entry or a key wait takes them.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace console {

class KeyQueue {
 public:
  // A modifier pressed alone types nothing and is not queued.
  void push(const std::vector<platform::Key>& keys);
  // The oldest key; none when the queue is empty.
  std::optional<platform::Key> pop();
  void clear();
  // Removes the first break key queued and returns true; false when there is none.
  bool takeBreak();

  bool empty() const { return keys_.empty(); }
  const std::deque<platform::Key>& keys() const { return keys_; }

 private:
  std::deque<platform::Key> keys_;
};

}  // namespace console
