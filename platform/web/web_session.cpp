#include "platform/web/web_session.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/common/blink.h"
#include "platform/common/cp437.h"
#include "platform/common/square_wave.h"

// The page's side of each call lives in web/page.js.
EM_JS(void, jsDrawRows, (const std::uint32_t* rgba, int firstRow, int rowCount),
      { vornakesterPage.drawRows(rgba, firstRow, rowCount); });
EM_ASYNC_JS(void, jsWaitForEvent, (double milliseconds, bool forKey),
            { await vornakesterPage.waitForEvent(milliseconds, forKey); });
EM_JS(void, jsStartRun, (), { vornakesterPage.startRun(); });
EM_JS(void, jsPlaySamples, (const std::int16_t* samples, int count, double startSample),
      { vornakesterPage.playSamples(samples, count, startSample); });
EM_JS(void, jsStopSound, (), { vornakesterPage.stopSound(); });
EM_JS(void, jsPlainLine, (int kind, const char* text),
      { vornakesterPage.plainLine(kind, UTF8ToString(text)); });

namespace platform::web {

namespace {

using common::kScreenHeight;
using common::kScreenWidth;

// 0xRRGGBB as the canvas's RGBA bytes, read as one little-endian word.
std::uint32_t canvasPixel(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

}  // namespace

WebSession::WebSession()
    : shown_(static_cast<std::size_t>(kScreenWidth * kScreenHeight), 0xFFFFFFFF),
      canvas_(shown_.size(), 0) {}

// The page shows the report on the screen; there is no other output.
void WebSession::reportLine(std::string_view) {}

void WebSession::takeEvents(std::vector<Key>& keys) {
  keys.insert(keys.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
}

// Asleep in the browser's event loop; a key arrives through keyDown. The
// page lets the sound rest only while the game waits for a key.
void WebSession::sleep(std::optional<int> milliseconds, std::vector<Key>&) {
  jsWaitForEvent(milliseconds ? static_cast<double>(*milliseconds) : -1.0, waitingForKey_);
}

void WebSession::present(const Cells& cells, const CursorView& cursor,
                         const ScreenHistory& history) {
  plain_.present(cells, cursor, history);
  PixelFrontEnd::present(cells, cursor, history);
}

void WebSession::bell(Nanos start) {
  sendPlainLines(plain_.atBell());
  PixelFrontEnd::bell(start);
}

std::vector<Key> WebSession::waitForKeys(std::optional<Nanos> deadline) {
  waitingForKey_ = !deadline;
  if (!deadline) sendPlainLines(plain_.atKeyWait());
  std::vector<Key> keys = PixelFrontEnd::waitForKeys(deadline);
  plain_.keysArrived(keys);
  return keys;
}

void WebSession::gameEnded() { sendPlainLines(plain_.atEnd()); }

// The kinds in the order of PlainLine::Kind, as web/page.js reads them.
void WebSession::sendPlainLines(const std::vector<common::PlainLine>& lines) {
  for (const common::PlainLine& line : lines) {
    std::string text;
    for (char ch : line.text) {
      common::appendUtf8(text, common::cp437ToUnicode(static_cast<std::uint8_t>(ch)));
    }
    jsPlainLine(static_cast<int>(line.kind), text.c_str());
  }
}

// Each tone is rendered by the desktop's square wave, from its own first
// sample, and placed at the sample where its first tick falls in the run.
// The page starts a run when it is told; a run that starts where the one
// before ends (a bell after a bell) goes on in that one, as its next ticks.
void WebSession::startRun(Nanos start) {
  if (runTicks_ > 0 && start == runStart_ + tickNanos(runTicks_)) return;
  runStart_ = start;
  runTicks_ = 0;
  jsStartRun();
}

void WebSession::append(const Tone& tone) {
  std::int64_t first = common::sampleOfTick(runTicks_);
  runTicks_ += tone.ticks;
  if (!tone.sounding || tone.divisor == 0) return;
  std::vector<std::int16_t> samples(
      static_cast<std::size_t>(common::sampleOfTick(runTicks_) - first));
  if (samples.empty()) return;
  common::SquareWave wave;
  wave.append(tone);
  wave.render(samples.data(), samples.size());
  jsPlaySamples(samples.data(), static_cast<int>(samples.size()), static_cast<double>(first));
}

void WebSession::stop() {
  runTicks_ = 0;
  jsStopSound();
}

bool WebSession::keyDown(const DomKeyDown& event) {
  auto key = keyForDomKeyDown(event);
  if (key) arrived_.push_back(*key);
  return takesKey(event, key);
}

std::string WebSession::screenText() const {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      common::appendUtf8(text, common::cp437ToUnicode(
                                   cells()[static_cast<std::size_t>(row * kColumns + column)].ch));
    }
    text += '\n';
  }
  return text;
}

common::Pixels WebSession::referencePixels() {
  return common::renderScreen(cells(), cursor(), common::blinkPhaseAt(clock_.now()));
}

// Puts the text rows that look different now on the canvas, and only
// those: a blinking cursor redraws its own row.
void WebSession::draw() {
  if (!updatePixels()) return;
  const common::Pixels& pixels = screen().pixels();
  constexpr auto kBand = static_cast<std::size_t>(kScreenWidth * common::kCellHeight);
  int firstRow = kRows;
  int lastRow = -1;
  for (int row = 0; row < kRows; ++row) {
    auto begin = pixels.begin() + static_cast<std::ptrdiff_t>(row * kBand);
    auto shown = shown_.begin() + static_cast<std::ptrdiff_t>(row * kBand);
    if (std::equal(begin, begin + kBand, shown)) continue;
    std::copy(begin, begin + kBand, shown);
    std::transform(begin, begin + kBand, canvas_.begin() + (shown - shown_.begin()), canvasPixel);
    firstRow = std::min(firstRow, row);
    lastRow = row;
  }
  if (lastRow >= firstRow) {
    jsDrawRows(canvas_.data(), firstRow * common::kCellHeight,
               (lastRow - firstRow + 1) * common::kCellHeight);
  }
}

}  // namespace platform::web
