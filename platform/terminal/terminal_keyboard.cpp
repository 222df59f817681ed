/*
 * Waits for terminal input or a signal, then sorts what the decoder makes of the bytes: keys and
 * replies are stored, a suspend request goes to jobs_. One pump() makes one wait and at most one
 * read.
 */
#include "platform/terminal/terminal_keyboard.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/terminal/input_wait.h"
#include "platform/terminal/terminal_guard.h"

namespace platform::terminal {

void TerminalKeyboard::pump(std::optional<Nanos> deadline) {
  pollfd fds[2] = {{device_.fd(), POLLIN, 0}, {guard::wakeFd(), POLLIN, 0}};
  int ready = sleepUntilReady(fds, earlier(deadline, decoder_.deadline()), clock_);
  if (ready > 0 && (fds[1].revents & POLLIN)) jobs_.handleSignals();
  if (ready > 0 && fds[0].revents) readInput(fds[0].revents);
  // Asked afresh, as the input just read may have changed it; once it has passed, an empty feed
  // tells the decoder that no more bytes came in time.
  if (auto escape = decoder_.deadline(); escape && clock_.now() >= *escape)
    take(decoder_.feed({}, clock_.now()));
}

void TerminalKeyboard::readInput(short revents) {
  char buffer[4096];
  ssize_t n = read(device_.fd(), buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // Readable but nothing to read, or an error: the terminal has gone.
  if (n <= 0 || (revents & (POLLERR | POLLNVAL))) device_.hangUp();
  take(decoder_.feed({buffer, static_cast<std::size_t>(n)}, clock_.now()));
}

void TerminalKeyboard::take(DecodedInput input) {
  keys_.add(input.keys);
  if (input.modifierPressed) keys_.addModifierPress();
  for (const Reply& reply : input.replies) answers_.add(reply);
  // Comes last, so that keys and replies from the same read are already stored.
  if (input.suspend) jobs_.suspend();
}

}  // namespace platform::terminal
