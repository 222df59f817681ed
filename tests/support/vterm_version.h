// Which libvterm the tests are built with.
#pragma once

#include <vterm.h>

// libvterm 0.2 began to hand strings over in pieces (VTermStringFragment):
// an OSC's number apart from its text, and the title or an OSC's text in as
// many calls as the writes cut it into. 0.1 (Debian 12) hands each string
// over whole; Debian 13 has 0.3.
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
#define VTERM_STRINGS_IN_PIECES 1
#else
#define VTERM_STRINGS_IN_PIECES 0
#endif
