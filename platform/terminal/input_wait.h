// The one way a front end on a POSIX system sleeps: until input on any of
// its descriptors, a signal, or a deadline on the monotonic clock.
#pragma once

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <optional>
#include <span>

#include "platform/platform.h"

namespace platform::terminal {

// The earlier of two deadlines; none is never.
inline std::optional<Nanos> earlier(std::optional<Nanos> a, std::optional<Nanos> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// Sleeps until a descriptor of fds is ready (its revents say how), a signal
// arrives or clock reaches wake (none: no time limit). Returns how many are
// ready: 0 when the time ran out, -1 when a signal or an error cut it short.
inline int sleepUntilReady(std::span<pollfd> fds, std::optional<Nanos> wake, Clock& clock) {
  timespec timeout{};
  if (wake) {
    Nanos left = std::max<Nanos>(0, *wake - clock.now());
    timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
  }
  return ppoll(fds.data(), fds.size(), wake ? &timeout : nullptr, nullptr);
}

}  // namespace platform::terminal
