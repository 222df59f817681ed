#include "platform/web/web_session.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/common/blink.h"
#include "platform/common/pc_bell.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/square_wave.h"

// The page's side of each call lives in web/page.js.
EM_JS(void, jsDrawRows, (const std::uint32_t* rgba, int firstRow, int rowCount),
      { vornakesterPage.drawRows(rgba, firstRow, rowCount); });
EM_ASYNC_JS(void, jsWaitForEvent, (double milliseconds),
            { await vornakesterPage.waitForEvent(milliseconds); });
EM_JS(void, jsStartRun, (), { vornakesterPage.startRun(); });
EM_JS(void, jsPlaySamples, (const std::int16_t* samples, int count, double startSample),
      { vornakesterPage.playSamples(samples, count, startSample); });
EM_JS(void, jsStopSound, (), { vornakesterPage.stopSound(); });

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

void WebSession::present(const Cells& cells, const CursorView& cursor, const ScreenHistory&) {
  cells_ = cells;
  cursor_ = cursor;
  blinkingText_ = std::any_of(cells.begin(), cells.end(), [](Cell c) { return c.attr & 0x80; });
  draw();
}

// A bell that comes while the one before still sounds starts when it ends.
void WebSession::bell() {
  Nanos sounded = runTicks_ * kPitPerTick / kPitClock * 1'000'000'000 +
                  runTicks_ * kPitPerTick % kPitClock * 1'000'000'000 / kPitClock;
  if (clock_.now() >= runStart_ + sounded) startRun();
  append(common::kPcBell);
}

// The page shows the report on the screen; there is no other output.
void WebSession::reportLine(std::string_view) {}

std::vector<Key> WebSession::waitForKeys(std::optional<Nanos> deadline) {
  for (;;) {
    draw();
    Nanos now = clock_.now();
    if (!arrived_.empty() || (deadline && now >= *deadline)) return std::exchange(arrived_, {});
    // Asleep in the browser until a key, the deadline or the next blink.
    std::optional<Nanos> wake = deadline;
    if (cursor_.visible || blinkingText_) {
      Nanos blink = common::nextBlinkChange(now, cursor_.visible);
      wake = wake ? std::min(*wake, blink) : blink;
    }
    // Whole milliseconds, rounded up: a timer a little early would wake the
    // game just before the change it waits for.
    jsWaitForEvent(
        wake ? static_cast<double>((std::max<Nanos>(0, *wake - now) + 999'999) / 1'000'000) : -1.0);
  }
}

// Each tone is rendered by the desktop's square wave, from its own first
// sample, and placed at the sample where its first tick falls in the run.
void WebSession::startRun() {
  runStart_ = clock_.now();
  runTicks_ = 0;
  jsStartRun();
}

void WebSession::append(const Tone& tone) {
  std::int64_t first = terminal::sampleOfTick(runTicks_);
  runTicks_ += tone.ticks;
  if (!tone.sounding || tone.divisor == 0) return;
  std::vector<std::int16_t> samples(
      static_cast<std::size_t>(terminal::sampleOfTick(runTicks_) - first));
  if (samples.empty()) return;
  terminal::SquareWave wave;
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
  return takesKey(key);
}

std::string WebSession::screenText() const {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      terminal::appendUtf8(text, terminal::cp437ToUnicode(
                                     cells_[static_cast<std::size_t>(row * kColumns + column)].ch));
    }
    text += '\n';
  }
  return text;
}

common::Pixels WebSession::referencePixels() {
  return common::renderScreen(cells_, cursor_, common::blinkPhaseAt(clock_.now()));
}

// Puts the text rows that look different now on the canvas, and only
// those: a blinking cursor redraws its own row.
void WebSession::draw() {
  if (!screen_.update(cells_, cursor_, common::blinkPhaseAt(clock_.now()))) return;
  const common::Pixels& pixels = screen_.pixels();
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
