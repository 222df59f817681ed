// An OSC ("ESC ] number ; text") as libvterm hands it over, given to a
// handler as its number and its whole text.
#pragma once

#include <vterm.h>

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/support/vterm_version.h"

namespace testing_support {

using OscHandler = int (*)(int command, std::string_view text, void* user);

#if VTERM_STRINGS_IN_PIECES
// The number apart and the text in pieces: gathered in text, which the
// caller keeps between the calls, and handled with the last piece.
inline int handleOsc(int command, VTermStringFragment piece, std::string& text, OscHandler handle,
                     void* user) {
  if (piece.initial) text.clear();
  text.append(piece.str, piece.len);
  return piece.final ? handle(command, text, user) : 1;
}
#else
// Whole, "12;text": the number, then the text after the first semicolon.
inline int handleOsc(std::string_view whole, OscHandler handle, void* user) {
  int command = -1;
  auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), command);
  if (error != std::errc{}) return 0;
  whole.remove_prefix(static_cast<std::size_t>(end - whole.data()));
  if (whole.starts_with(';')) whole.remove_prefix(1);
  return handle(command, whole, user);
}
#endif

}  // namespace testing_support
