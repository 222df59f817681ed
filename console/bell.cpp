#include "console/bell.h"

namespace console {

void Bell::beep() {
  music_.waitUntilIdle();
  if (!keyWait_.mayRingBell()) return;
  keyWait_.present();
  display_.bell();
}

}  // namespace console
