// What the window needs of X itself, under SDL: Xlib's error handlers, which
// keep state of their own (Xlib calls them with no pointer of ours), the
// game's window destroyed from outside, whether a window manager takes full
// screen, and the size X really gives the window.
#pragma once

#include <SDL.h>

namespace platform::window {

// Before SDL opens its X connection: an X error about a window that is gone
// is ignored; one about drawing into the game's window once someone else has
// destroyed it marks the window gone; every other error goes to the handler
// there was before.
void catchXErrors();

// Once the X connection is open: where the server ends or closes the
// connection (xkill), the program ends with a line saying so and status 0.
void endOnLostXConnection();

// Where SDL's video is X: the game's window, for the two above and for what
// follows, and X's own events, which alone tell of a window destroyed from
// outside, as SDL_SYSWMEVENT. Elsewhere none of these asks X anything.
void watchGameWindow(SDL_Window* window);

// Notes an event of X's own: the game's window destroyed.
void noteXEvent(const SDL_SysWMmsg& message);

// The game's window was destroyed by someone else.
bool gameWindowGone();

// Whether a window manager runs that says it takes full screen requests
// (without X: taken to be so).
bool windowManagerTakesFullScreen();

// The game window's size as X has it, where that is smaller than width by
// height (without a window manager, X keeps the window's size when SDL asks
// for full screen, while SDL takes the screen's size for it).
void limitToXWindowSize(int& width, int& height);

}  // namespace platform::window
