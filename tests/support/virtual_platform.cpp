/*
 * Plays scripted keys against a virtual clock and records the frames and tones it is handed. Timed
 * and idle batches wait in separate queues; waitForKeys draws on both and moves the clock straight
 * to the next key or deadline instead of sleeping. The time of day is derived from that same
 * clock.
 */
#include "tests/support/virtual_platform.h"

#include <algorithm>

namespace testing_support {

std::vector<Key> keysOf(std::string_view text) {
  using platform::KeyKind;
  std::vector<Key> keys;
  for (char c : text) {
    switch (c) {
      case '\r':
      case '\n':
        keys.push_back({KeyKind::Enter, 0});
        break;
      case '\b':
        keys.push_back({KeyKind::Backspace, 0});
        break;
      case '\t':
        keys.push_back({KeyKind::Tab, 0});
        break;
      case '\x1b':
        keys.push_back({KeyKind::Escape, 0});
        break;
      case '\x03':
        keys.push_back({KeyKind::Break, 0});
        break;
      default:
        keys.push_back(platform::characterKey(static_cast<std::uint8_t>(c)));
    }
  }
  return keys;
}

void VirtualPlatform::pressAt(Nanos at, std::vector<Key> keys) {
  // upper_bound puts a batch after those with an equal time, so they keep call order; waitForKeys
  // looks only at the front and needs the queue sorted.
  auto pos = std::upper_bound(timed_.begin(), timed_.end(), at,
                              [](Nanos t, const Batch& b) { return t < *b.at; });
  timed_.insert(pos, Batch{at, std::move(keys)});
}

void VirtualPlatform::pressWhenIdle(std::vector<Key> keys) {
  whenIdle_.push_back(Batch{std::nullopt, std::move(keys)});
}

void VirtualPlatform::present(const platform::Cells& cells, const platform::CursorView& cursor,
                              const platform::ScreenHistory& history) {
  lastFrame = cells;
  lastCursor = cursor;
  cleared = history.cleared;
  ++presents;
}

std::vector<Key> VirtualPlatform::waitForKeys(std::optional<Nanos> deadline) {
  auto takeTimed = [this] {
    std::vector<Key> keys;
    while (!timed_.empty() && *timed_.front().at <= now_) {
      keys.insert(keys.end(), timed_.front().keys.begin(), timed_.front().keys.end());
      timed_.pop_front();
    }
    return keys;
  };
  if (auto keys = takeTimed(); !keys.empty()) return keys;
  // An idle batch is handed over without moving the clock.
  if (!deadline && !whenIdle_.empty()) {
    auto keys = std::move(whenIdle_.front().keys);
    whenIdle_.pop_front();
    return keys;
  }
  std::optional<Nanos> next;
  if (!timed_.empty()) next = *timed_.front().at;
  // A key due exactly at the deadline still wins; max keeps a deadline already past from turning
  // the clock back.
  if (deadline && (!next || *next > *deadline)) {
    now_ = std::max(now_, *deadline);
    return {};
  }
  // Reached only with no deadline and both queues empty.
  if (!next) throw ScriptExhausted();
  now_ = *next;
  return takeTimed();
}

platform::TimeOfDay VirtualPlatform::timeOfDay() {
  constexpr Nanos kDay = 24 * 3600 * kSecond;
  // Wraps at midnight: a 23:59:59 start plus 2.5 s gives 00:00:01.50.
  Nanos sinceMidnight = (timeOfDayAtStart_ + now_) % kDay;
  Nanos hundredths = sinceMidnight / (kSecond / 100);
  platform::TimeOfDay t;
  t.hundredths = static_cast<int>(hundredths % 100);
  Nanos seconds = hundredths / 100;
  t.seconds = static_cast<int>(seconds % 60);
  t.minutes = static_cast<int>(seconds / 60 % 60);
  t.hours = static_cast<int>(seconds / 3600);
  return t;
}

void VirtualPlatform::append(const platform::Tone& tone) {
  // A tone with no run yet opens one at the current time.
  if (runs.empty()) startRun(now_);
  runs.back().tones.push_back(tone);
}

}  // namespace testing_support
