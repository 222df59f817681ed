/*
 * Starts a private Xvfb and acts on its windows as an ordinary X client, by window id. The
 * constructor brings the server up before opening the one connection that the other methods share,
 * and waitForWindow yields the ids that they take. X protocol errors are swallowed for the whole
 * process, so a request on a vanished window shows up, if at all, in a return value. Once stop()
 * has run the connection is null, and only name(), stop() and the destructor may still be used.
 */
#include "tests/e2e/x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("XServer: " + what); }

// A window without a UTF-8 _NET_WM_NAME gives an empty title. The length is asked for in 32-bit
// units, so 256 of them cover titles up to 1024 bytes.
std::string titleOf(::Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

}  // namespace

XServer::XServer(int width, int height) {
  name_ = startXvfb(xvfb_, std::to_string(width) + "x" + std::to_string(height));
  if (name_.empty()) fail("Xvfb did not start (is the xvfb package installed?)");
  // Windows come and go while the test looks for one (SDL recreates its
  // window when it changes renderers): a request on a gone window is no fault.
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) fail("cannot connect to " + name_);
  int event, error, major, minor;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) fail("no XTEST");
}

XServer::~XServer() {
  // The connection closes here, in the body, before the member xvfb_ is destroyed and takes the
  // server down.
  if (display_) XCloseDisplay(display_);
}

std::optional<unsigned long> XServer::waitForWindow(std::string_view title,
                                                    std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  // The test comes last, so the windows are looked through once even with a timeout of zero. Only
  // direct children of the root are examined.
  do {
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<unsigned long> found;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A child can vanish after XQueryTree listed it; the attributes hold values only if this
        // call succeeds, so it has to come first.
        if (XGetWindowAttributes(display_, children[i], &attributes) &&
            attributes.map_state == IsViewable && titleOf(display_, children[i]) == title) {
          found = children[i];
        }
      }
      if (children) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < until);
  return std::nullopt;
}

WindowImage XServer::capture(unsigned long window) {
  // The server holds other programs while the window's size and picture
  // are read, so that both are of one moment.
  XGrabServer(display_);
  XWindowAttributes attributes;
  bool there = XGetWindowAttributes(display_, window, &attributes);
  WindowImage image{attributes.width, attributes.height, attributes.x, attributes.y, {}};
  XImage* x = there ? XGetImage(display_, window, 0, 0, static_cast<unsigned>(image.width),
                                static_cast<unsigned>(image.height), AllPlanes, ZPixmap)
                    : nullptr;
  // The grab is released and flushed before either check can throw, since a server still held
  // would stall the program under test.
  XUngrabServer(display_);
  XFlush(display_);
  if (!there) fail("the window has gone");
  if (!x) fail("XGetImage");
  image.pixels.reserve(static_cast<std::size_t>(image.width * image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int xx = 0; xx < image.width; ++xx) {
      image.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(x, xx, y) & 0xFFFFFF));
    }
  }
  XDestroyImage(x);
  return image;
}

void XServer::press(unsigned long keysym, unsigned long held) {
  // A keysym is turned into the key that carries it, without regard to the modifiers it needs: a
  // shifted character comes out right only if the caller names Shift as held.
  auto keyOf = [this](unsigned long sym) {
    KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) fail("no key for keysym " + std::to_string(sym));
    return code;
  };
  // The modifier goes down first and up last, so both events of the main key happen under it. For
  // press(XK_4, XK_Shift_L) the order is Shift down, 4 down, 4 up, Shift up.
  if (held) XTestFakeKeyEvent(display_, keyOf(held), True, CurrentTime);
  XTestFakeKeyEvent(display_, keyOf(keysym), True, CurrentTime);
  XTestFakeKeyEvent(display_, keyOf(keysym), False, CurrentTime);
  if (held) XTestFakeKeyEvent(display_, keyOf(held), False, CurrentTime);
  // Once the server has answered, it has handled the key's events.
  XSync(display_, False);
}

void XServer::closeWindow(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window, which decides
  // what to do. It is only flushed, so the window may well still be there on return.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XServer::destroyWindow(unsigned long window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

void XServer::killClient(unsigned long window) {
  XKillClient(display_, window);
  XSync(display_, False);
}

void XServer::stop() {
  // Xlib ends the process by default when it finds its connection broken, so ours is closed before
  // the server goes. The null pointer then keeps the destructor from closing it again.
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  xvfb_.reset();
}

}  // namespace testing_support
