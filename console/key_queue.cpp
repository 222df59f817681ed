/*
 * Keeps typed keys in order of arrival: push appends and pop takes the front, while takeBreak may
 * reach past older keys.
 */
#include "console/key_queue.h"

#include <algorithm>

namespace console {

void KeyQueue::push(const std::vector<platform::Key>& keys) {
  for (const platform::Key& key : keys) {
    if (key.kind != platform::KeyKind::Modifier) keys_.push_back(key);
  }
}

std::optional<platform::Key> KeyQueue::pop() {
  if (keys_.empty()) return std::nullopt;
  platform::Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyQueue::clear() { keys_.clear(); }

bool KeyQueue::takeBreak() {
  auto found = std::find_if(keys_.begin(), keys_.end(), [](const platform::Key& key) {
    return key.kind == platform::KeyKind::Break;
  });
  if (found == keys_.end()) return false;
  // With A, Break, B queued, A and B stay in order; a second break would remain.
  keys_.erase(found);
  return true;
}

}  // namespace console
