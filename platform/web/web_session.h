// The web front end: the PC's colour text display on the page's canvas, keys
// from its keyboard events, the browser's clocks and Web Audio. Every wait
// sleeps in the browser's event loop through Asyncify. Built only with
// emscripten (web/CMakeLists.txt).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/common/pixel_screen.h"
#include "platform/platform.h"
#include "platform/terminal/system_clock.h"
#include "platform/web/dom_keys.h"

namespace platform::web {

class WebSession final : public Display, public Keyboard, public ToneOutput {
 public:
  // storeFailed is called when the browser's store did not take the files
  // the game changed; it raises the game's error for that.
  explicit WebSession(std::function<void()> storeFailed);

  Platform platform() { return {*this, *this, clock_, *this, true}; }

  void present(const Cells& cells, const CursorView& cursor) override;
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
  void storeChangedFiles();

  std::function<void()> storeFailed_;
  terminal::SystemClock clock_;
  common::PixelScreen screen_;
  std::vector<std::uint32_t> canvas_;  // RGBA bytes as the canvas takes them
  Cells cells_{};
  CursorView cursor_{};
  bool blinkingText_ = false;
  std::vector<Key> arrived_;
  std::int64_t runTicks_ = 0;  // ticks appended since the run started
};

}  // namespace platform::web
