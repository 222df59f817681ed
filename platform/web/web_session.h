// The web front end: the PC's colour text display on the page's canvas, keys
// from its keyboard events, the browser's clocks and Web Audio; the game's
// files are kept by the page (web/page.js). Every wait sleeps in the
// browser's event loop through Asyncify. Built only with
// emscripten (web/CMakeLists.txt).
#pragma once

#include <string>
#include <vector>

#include "platform/common/pixel_screen.h"
#include "platform/platform.h"
#include "platform/terminal/system_clock.h"
#include "platform/web/dom_keys.h"

namespace platform::web {

class WebSession final : public Display, public Keyboard, public ToneOutput {
 public:
  WebSession();

  Platform platform() { return {*this, *this, clock_, *this, true}; }

  // The canvas shows the cells alone, so the screen's history does not
  // matter here.
  void present(const Cells& cells, const CursorView& cursor, const ScreenHistory&) override;
  void bell() override;
  void reportLine(std::string_view line) override;
  std::vector<Key> waitForKeys(std::optional<Nanos> deadline) override;

  void startRun() override;
  void append(const Tone& tone) override;
  void stop() override;

  // A keydown from the page; true when the page stops the browser's own
  // action for it.
  bool keyDown(const DomKeyDown& event);

  // The screen as text in UTF-8, one line a row, for the page's test hook.
  std::string screenText() const;
  const CursorView& cursor() const { return cursor_; }
  // The screen as the renderer draws it now, 0xRRGGBB.
  common::Pixels referencePixels();

 private:
  void draw();

  terminal::SystemClock clock_;
  common::PixelScreen screen_;
  common::Pixels shown_;               // the pixels on the canvas, 0xRRGGBB
  std::vector<std::uint32_t> canvas_;  // the same as RGBA bytes, as the canvas takes them
  Cells cells_{};
  CursorView cursor_{};
  bool blinkingText_ = false;
  std::vector<Key> arrived_;
  Nanos runStart_ = 0;         // when the run started, on the clock
  std::int64_t runTicks_ = 0;  // ticks appended since the run started
};

}  // namespace platform::web
