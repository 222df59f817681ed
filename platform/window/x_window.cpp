#include "platform/window/x_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace platform::window {

namespace {

// SDL 2.26 can wake its event wait through a window it has just destroyed;
// on X that request fails with BadWindow, and Xlib's default handler ends the
// program with status 1 as the window closes. Such an error about a window
// that is gone is ignored; so is drawing into the game's window once someone
// else has destroyed it, which is noted so that the game ends as on a close.
// Every other X error goes to the handler before.
XErrorHandler gOtherXErrors = nullptr;
::Display* gDisplay = nullptr;
Window gGameWindow = 0;
bool gGameWindowGone = false;

int onXError(::Display* display, XErrorEvent* error) {
  bool ours = gGameWindow != 0 && error->resourceid == gGameWindow;
  if (ours && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    gGameWindowGone = true;
    return 0;
  }
  if (error->error_code == BadWindow) return 0;
  return gOtherXErrors ? gOtherXErrors(display, error) : 0;
}

// The X server ended, or closed the game's connection (xkill): Xlib can do
// nothing more on it, and ends the program with status 1 and a line of its
// own if this returns. The game ends here as when its window is destroyed:
// with a line to say why, the save file as it was and status 0. The game
// writes its save between waits, never while an X call is under way.
[[noreturn]] int onXConnectionLost(::Display* display) {
  std::fprintf(stderr, "vornakester: the connection to the display %s was lost\n",
               DisplayString(display));
  std::fflush(stderr);
  _exit(0);
}

}  // namespace

void catchXErrors() { gOtherXErrors = XSetErrorHandler(onXError); }

void endOnLostXConnection() { XSetIOErrorHandler(onXConnectionLost); }

void watchGameWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  gDisplay = info.info.x11.display;
  gGameWindow = info.info.x11.window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void noteXEvent(const SDL_SysWMmsg& message) {
  const XEvent& event = message.msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == gGameWindow)
    gGameWindowGone = true;
}

bool gameWindowGone() { return gGameWindowGone; }

// _NET_SUPPORTING_WM_CHECK names a window that names itself too, as a
// manager that has ended leaves the root's property behind.
bool windowManagerTakesFullScreen() {
  if (!gDisplay) return true;
  Atom check = XInternAtom(gDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  auto checkWindowOf = [&](Window window) -> Window {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(gDisplay, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) == Success &&
        data && format == 32 && count == 1) {
      named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return named;
  };
  Window manager = checkWindowOf(DefaultRootWindow(gDisplay));
  return manager != 0 && checkWindowOf(manager) == manager;
}

void limitToXWindowSize(int& width, int& height) {
  XWindowAttributes real{};
  if (gDisplay && gGameWindow && XGetWindowAttributes(gDisplay, gGameWindow, &real)) {
    width = std::min(width, real.width);
    height = std::min(height, real.height);
  }
}

}  // namespace platform::window
