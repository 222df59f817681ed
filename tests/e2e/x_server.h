// A virtual X server (Xvfb) of a test's own, and what a test does on it as a
// player would: find a window by its title, read its pixels, press keys
// through the XTEST extension, close the window, and end its program's
// connection or the server itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/x_display.h"

typedef struct _XDisplay Display;

namespace testing_support {

struct WindowImage {
  int width = 0;
  int height = 0;
  int x = 0;  // where the window is on its parent (the root, with no window manager)
  int y = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
};

class XServer {
 public:
  // A screen of width x height at 24 bits; the test fails when Xvfb does not start.
  XServer(int width, int height);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

  // The top-level window with this title, once it is shown.
  std::optional<unsigned long> waitForWindow(std::string_view title,
                                             std::chrono::milliseconds timeout);
  WindowImage capture(unsigned long window);
  // A key pressed and released, by its X keysym (XK_Shift_L, XK_4, ...),
  // while another (a modifier) is held down, if one is named; on return the
  // server has handled the key's events.
  void press(unsigned long keysym, unsigned long held = 0);
  // Asks the window to close, as a window manager's close button does.
  void closeWindow(unsigned long window);
  // Destroys the window from outside, as a crashed window manager or xkill
  // can: the program is not asked.
  void destroyWindow(unsigned long window);
  // Ends the connection of the window's program to the server, as xkill does.
  void killClient(unsigned long window);
  // Ends the X server, as when the desktop's session ends.
  void stop();

 private:
  std::unique_ptr<Child> xvfb_;
  std::string name_;
  ::Display* display_ = nullptr;
};

}  // namespace testing_support
