/*
 * Runs a private PulseAudio daemon, records what its sink plays and measures the tones in the
 * recording. The daemon, its clients and the recording share one temporary folder, whose socket is
 * how the clients find the daemon. record() has to succeed before recorded() and samples() have
 * anything to read. The analysis functions need no daemon: they take 16-bit mono samples and count
 * 48000 of them to the second.
 */
#include "tests/support/null_sink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "tests/support/temp_folder.h"

namespace testing_support {

namespace {

constexpr const char* kParec = "/usr/bin/parec";
constexpr const char* kPactl = "/usr/bin/pactl";

void toDevNull(bool input) {
  int null = open("/dev/null", O_RDWR);
  if (input) dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
}

}  // namespace

std::optional<std::string> NullSink::binary() {
  for (const char* path : {"/usr/bin/pulseaudio", "/bin/pulseaudio"}) {
    if (access(path, X_OK) == 0) return std::string(path);
  }
  return std::nullopt;
}

NullSink::NullSink(const std::string& pulseaudio, const std::string& sinkModule) {
  dir_ = makeTempFolder("vornakester-pulse");
  if (dir_.empty()) return;
  socket_ = dir_ + "/native";
  pid_ = fork();
  if (pid_ == 0) {
    // Home and configuration point into the temporary folder, which keeps the user's own
    // PulseAudio settings and sockets out of the test.
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    toDevNull(true);
    std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
    // With -n no default script is loaded, so the daemon starts with just the two modules named by
    // -L.
    execl(pulseaudio.c_str(), "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
          "--disallow-exit", "--use-pid-file=no", "--system=no", "--disable-shm=yes", "-L",
          sinkModule.c_str(), "-L", protocol.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit leaves the forked copy without running the test program's
    // exit handlers.
    _exit(127);
  }
  auto start = std::chrono::steady_clock::now();
  // The socket's appearance is the sign of readiness. The wait gives up after 5 s, and ready_ then
  // tells which way it went.
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5) &&
         access(socket_.c_str(), F_OK) != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ready_ = access(socket_.c_str(), F_OK) == 0;
}

NullSink::~NullSink() {
  // The recorder is reaped before its server, and the folder goes last, when neither process can
  // write to it.
  if (recorder_ > 0) {
    kill(recorder_, SIGTERM);
    waitpid(recorder_, nullptr, 0);
  }
  if (pid_ > 0) {
    kill(pid_, SIGCONT);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

// A stopped daemon keeps its socket and connections open, so clients meet a server that stalls,
// not one that has gone.
void NullSink::freeze() { kill(pid_, SIGSTOP); }
void NullSink::thaw() { kill(pid_, SIGCONT); }

bool NullSink::playing() const {
  std::string list = dir_ + "/inputs";
  pid_t child = fork();
  if (child == 0) {
    toDevNull(true);
    int out = open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // This must follow toDevNull, which would otherwise point standard output away from the file
    // again.
    dup2(out, 1);
    std::string server = "--server=" + address();
    execl(kPactl, "pactl", server.c_str(), "list", "short", "sink-inputs",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::error_code error;
  // pactl prints a line for each stream, so any output means one exists, even a silent one. On an
  // error file_size returns its largest value, hence the second test.
  return std::filesystem::file_size(list, error) > 0 && !error;
}

bool NullSink::record() {
  if (!ready_ || access(kParec, X_OK) != 0 || access(kPactl, X_OK) != 0) return false;
  std::string file = dir_ + "/recording.raw";
  recorder_ = fork();
  if (recorder_ == 0) {
    toDevNull(true);
    int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    std::string server = "--server=" + address();
    execl(kParec, "parec", server.c_str(), "--device=@DEFAULT_MONITOR@", "--raw", "--format=s16le",
          "--rate=48000", "--channels=1", "--latency-msec=10", static_cast<char*>(nullptr));
    _exit(127);
  }
  // True means that the recorder was forked, not that sound has arrived; recorded() shows when it
  // does.
  return recorder_ > 0;
}

std::size_t NullSink::recorded() const {
  std::error_code error;
  auto size = std::filesystem::file_size(dir_ + "/recording.raw", error);
  return error ? 0 : static_cast<std::size_t>(size / 2);
}

std::vector<std::int16_t> NullSink::samples(std::size_t from, std::size_t to) const {
  // The range excludes to, and an empty or reversed one gives no samples. Whatever lies past the
  // end of the recording is cut off by the resize below.
  std::vector<std::int16_t> result(to > from ? to - from : 0);
  std::ifstream in(dir_ + "/recording.raw", std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from * 2));
  in.read(reinterpret_cast<char*>(result.data()), static_cast<std::streamsize>(result.size() * 2));
  result.resize(static_cast<std::size_t>(in.gcount() / 2));
  return result;
}

BellStretches bellStretches(const std::vector<std::int16_t>& samples) {
  BellStretches found;
  // The half waves: sign (0: silence) and length.
  std::vector<std::pair<int, std::size_t>> halves;
  for (std::size_t i = 0; i < samples.size();) {
    int sign = (samples[i] > 0) - (samples[i] < 0);
    std::size_t j = i + 1;
    while (j < samples.size() && ((samples[j] > 0) - (samples[j] < 0)) == sign) ++j;
    halves.emplace_back(sign, j - i);
    i = j;
  }
  // A half wave of 30 samples is 800 Hz at 48000 a second (48000 / 60); two samples either way are
  // accepted. The bounds check lets the loop below ask about k + 1 at the last half wave.
  auto isBell = [&](std::size_t k) {
    return k < halves.size() && halves[k].first != 0 && halves[k].second >= 28 &&
           halves[k].second <= 32;
  };
  std::size_t inStretch = 0;  // samples of the stretch so far
  int restarts = 0;
  auto end = [&] {
    // Fewer than 120 samples, 2.5 ms, do not count as a bell, and their restarts are dropped with
    // them.
    if (inStretch >= 4 * 30) {
      found.ms.push_back(static_cast<double>(inStretch) / 48.0);
      found.restarts += restarts;
    }
    inStretch = 0;
    restarts = 0;
  };
  for (std::size_t k = 0; k < halves.size(); ++k) {
    if (isBell(k)) {
      inStretch += halves[k].second;
    } else if (inStretch > 0 && halves[k].first != 0 && halves[k].second < 60 && isBell(k + 1)) {
      // An odd half wave between bell ones is a wave begun anew, not the end of the stretch.
      // Lengths 30, 30, 12, 30, 30 make one stretch of 132 samples, 2.75 ms, with one restart.
      inStretch += halves[k].second;
      ++restarts;
    } else {
      end();
    }
  }
  end();
  return found;
}

std::string BellStretches::describe() const {
  std::string text;
  for (double value : ms) {
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", value);
    text += (text.empty() ? "" : " + ") + std::string(number);
  }
  return (text.empty() ? "none" : text + " ms") + ", the wave started afresh " +
         std::to_string(restarts) + " time(s) within";
}

bool sounds(std::int16_t sample) { return std::abs(sample) > 2000; }

std::vector<Sound> soundsOf(const std::vector<std::int16_t>& samples) {
  std::vector<Sound> found;
  // 240 samples, 5 ms: loud samples no further apart than this belong to one sound, so the quiet
  // part of each wave does not split it.
  constexpr std::size_t kGap = 48000 / 200;
  std::size_t i = 0;
  while (i < samples.size()) {
    if (!sounds(samples[i])) {
      ++i;
      continue;
    }
    std::size_t first = i, last = i, crossings = 0;
    for (; i < samples.size() && i - last <= kGap; ++i) {
      if (!sounds(samples[i])) continue;
      // Signs are compared between loud samples only, so small noise around zero adds no
      // crossings.
      if ((samples[i] < 0) != (samples[last] < 0)) ++crossings;
      last = i;
    }
    // The time runs to the last loud sample, leaving out the quiet tail. Two crossings make a
    // wave: 16 of them over 480 samples are 8 waves in 0.01 s, so 800 Hz.
    double seconds = static_cast<double>(last - first) / 48000;
    found.push_back({seconds * 1000, static_cast<double>(crossings) / 2 / seconds});
  }
  return found;
}

std::string describe(const std::vector<Sound>& sounds) {
  std::string text;
  for (const Sound& s : sounds) {
    text += std::to_string(std::lround(s.milliseconds)) + " ms " +
            std::to_string(std::lround(s.hertz)) + " Hz, ";
  }
  return text;
}

}  // namespace testing_support
