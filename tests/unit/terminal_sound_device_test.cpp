// The sound device through SDL's disk driver, which writes every sample the
// device plays to a file: the tones must come out as the exact square wave.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/terminal/sound_device.h"
#include "platform/terminal/square_wave.h"

namespace {

using platform::terminal::kAmplitude;
using platform::terminal::sampleOfTick;

constexpr std::uint16_t kTicks = 58;
constexpr std::uint16_t kDivisor = 1193;  // about 1000 Hz: a half period is 24 samples

// Runs in a child, since SDL's driver is chosen through the environment.
int playToFile(const std::string& path) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  auto device = platform::terminal::openSoundDevice();
  int watch = inotify_init1(IN_CLOEXEC);
  if (inotify_add_watch(watch, path.c_str(), IN_MODIFY) < 0) return 2;  // no device opened
  device->startRun();
  device->append({kTicks, kDivisor, true});
  device->append({kTicks, 0, false});
  // The tone, the silence after it and a few buffers of slack.
  const off_t enough = 2 * (sampleOfTick(2 * kTicks) + 8192);
  struct stat file {};
  while (stat(path.c_str(), &file) == 0 && file.st_size < enough) {
    char events[4096];
    if (read(watch, events, sizeof events) <= 0) return 3;
  }
  device.reset();
  return 0;
}

TEST(SoundDevice, PlaysTonesAsTheExactSquareWave) {
  char folder[] = "/tmp/vornakester-sound-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/played.raw";
  pid_t pid = fork();
  if (pid == 0) _exit(playToFile(path));
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  std::remove(path.c_str());
  rmdir(folder);

  // Silence until the callback after startRun, then the tone from its first sample.
  std::size_t start = 0;
  while (start < samples.size() && samples[start] == 0) ++start;
  const std::size_t length = static_cast<std::size_t>(sampleOfTick(kTicks));
  ASSERT_GE(samples.size(), start + length + 1000) << "too little was played";
  for (std::size_t i = 0; i < length; ++i) {
    std::int16_t expected = (i / 24) % 2 == 0 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    ASSERT_EQ(samples[start + i], expected) << "sample " << i << " of the tone";
  }
  for (std::size_t i = start + length; i < samples.size(); ++i)
    ASSERT_EQ(samples[i], 0) << "sample " << i - start - length << " after the tone";
}

}  // namespace
