// The web front end: the PC's colour text display on the page's canvas, keys
// from its keyboard events, the browser's clocks and Web Audio; the game's
// files are web_storage.h's. Every wait sleeps in the
// browser's event loop through Asyncify. Built only with
// emscripten (web/CMakeLists.txt).
#pragma once

#include <string>
#include <vector>

#include "platform/common/pixel_front_end.h"
#include "platform/common/plain_lines.h"
#include "platform/platform.h"
#include "platform/web/dom_keys.h"

namespace platform::web {

class WebSession final : public common::PixelFrontEnd, public ToneOutput {
 public:
  WebSession();

  // The session's services.
  Platform platform() { return {*this, *this, clock_, *this, true}; }

  // The canvas shows the cells alone; the page's log of plain lines for a
  // screen reader needs what changed as well, and when the game waits.
  void present(const Cells& cells, const CursorView& cursor,
               const ScreenHistory& history) override;
  // Its plain lines first; the pixel front end plays the bell.
  void bell(Nanos start) override;
  std::vector<Key> waitForKeys(std::optional<Nanos> deadline) override;
  void reportLine(std::string_view line) override;

  void startRun(Nanos start) override;
  void append(const Tone& tone) override;
  void stop() override;

  // The game is over: its last plain lines go to the page.
  void gameEnded();

  // A keydown from the page; true when the page stops the browser's own
  // action for it.
  bool keyDown(const DomKeyDown& event);

  // The screen as text in UTF-8, one line a row, for the page's test hook.
  std::string screenText() const;
  // The screen as the renderer draws it now, 0xRRGGBB.
  common::Pixels referencePixels();

 private:
  void takeEvents(std::vector<Key>& keys) override;
  void sleep(std::optional<int> milliseconds, std::vector<Key>& keys) override;
  void draw() override;
  ToneOutput& toneOutput() override { return *this; }
  void sendPlainLines(const std::vector<common::PlainLine>& lines);

  common::Pixels shown_;               // the pixels on the canvas, 0xRRGGBB
  std::vector<std::uint32_t> canvas_;  // the same as RGBA bytes, as the canvas takes them
  common::PlainLineScreen plain_;
  std::vector<Key> arrived_;
  Nanos runStart_ = 0;         // when the run started, on the clock
  std::int64_t runTicks_ = 0;  // ticks appended since the run started
  bool waitingForKey_ = false;  // the game waits for a key with no time limit
};

}  // namespace platform::web
