#include "platform/common/blink.h"

namespace platform::common {

namespace {

constexpr Nanos kSecond = 1'000'000'000;
constexpr Nanos kFramesPerSecond = 70;

// Split by seconds so that neither product can overflow.
Nanos frameAt(Nanos now) {
  return now / kSecond * kFramesPerSecond + now % kSecond * kFramesPerSecond / kSecond;
}

// The first moment of a frame.
Nanos frameStart(Nanos frame) {
  Nanos rest = frame % kFramesPerSecond;
  return frame / kFramesPerSecond * kSecond +
         (rest * kSecond + kFramesPerSecond - 1) / kFramesPerSecond;
}

}  // namespace

BlinkPhase blinkPhaseAt(Nanos now) {
  Nanos frame = frameAt(now);
  return {frame / 16 % 2 == 0, frame / 8 % 2 == 0};
}

Nanos nextBlinkChange(Nanos now, bool cursor) {
  Nanos period = cursor ? 8 : 16;
  return frameStart((frameAt(now) / period + 1) * period);
}

}  // namespace platform::common
