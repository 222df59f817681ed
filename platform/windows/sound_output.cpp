#include "platform/windows/sound_output.h"

namespace platform::windows {

namespace {

// No device, or muted: nothing is heard, and the console's bell rings.
class Silence final : public SoundOutput {
 public:
  void startRun() override {}
  void append(const Tone&) override {}
  void stop() override {}
  bool heard() const override { return false; }
  void bell() override {}
};

}  // namespace

std::unique_ptr<SoundOutput> openSoundOutput(Clock&, bool, int) {
  return std::make_unique<Silence>();
}

}  // namespace platform::windows
