/*
 * Counts how often the screen fits each way, takes the smaller count but at least 1, and halves
 * the leftover space into margins.
 */
#include "platform/common/screen_scale.h"

#include <algorithm>

namespace platform::common {

int wholeScale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

PixelArea centredScreen(int width, int height) {
  int scale = wholeScale(width, height);
  return {(width - kScreenWidth * scale) / 2, (height - kScreenHeight * scale) / 2,
          kScreenWidth * scale, kScreenHeight * scale};
}

}  // namespace platform::common
