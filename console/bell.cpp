#include "console/bell.h"

namespace console {

void Bell::beep() {
  music_.waitUntilIdle();
  keyWait_.present();
  display_.bell();
}

}  // namespace console
