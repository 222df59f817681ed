// The game's sound on a real PulseAudio server that restarts under it, as a
// desktop's does (pulseaudio -k, then a fresh server for the next client):
// each tune is heard whole on the device opened for it, in a recording of the
// server's output, however long the fresh server takes to ask for samples.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/game_fixture.h"
#include "tests/support/null_sink.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using SoundServer = GameTest;

constexpr const char* kPulseAudio = "/usr/bin/pulseaudio";

// A program started with standard output to a file; SIGTERM ends it.
class Program {
 public:
  Program(std::vector<std::string> argv, const std::vector<std::string>& env,
          const std::string& output) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> environment = env;
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, args[0], &files, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Program() { stop(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  bool started() const { return pid_ > 0; }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// What a shell command prints.
std::string outputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    usleep(20'000);
  }
  return true;
}

// A PulseAudio server of its own, with its default configuration (no sound
// card here: its null sink) in a runtime folder of its own, so that
// `pulseaudio -k` there ends no other server. Clients name its socket, so
// that none autospawns a server elsewhere.
class PulseServer {
 public:
  PulseServer() : folder_("vornakester-pulse") {}
  ~PulseServer() { kill(); }

  std::vector<std::string> clientEnv() const {
    return {"PULSE_SERVER=unix:" + folder_.path() + "/pulse/native",
            "PULSE_COOKIE=" + folder_.path() + "/.config/pulse/cookie"};
  }
  // Started in the background as an autospawn does, back once it takes
  // clients; a log of its stream events begins with it.
  bool start() {
    run(std::string(kPulseAudio) + " --start --exit-idle-time=-1", true);
    if (!waitUntil([&] { return run("pactl info").find("Server Name") != std::string::npos; }))
      return false;
    events_ = folder_.path() + "/events-" + std::to_string(++starts_);
    subscriber_ = std::make_unique<Program>(
        std::vector<std::string>{"/usr/bin/stdbuf", "-oL", "/usr/bin/pactl", "subscribe"},
        clientEnv(), events_);
    return waitUntil([&] { return run("pactl list short clients").find("pactl") != std::string::npos; });
  }
  // pulseaudio -k, as a desktop's restart begins.
  bool kill() {
    subscriber_.reset();
    run(std::string(kPulseAudio) + " -k", true);
    return waitUntil([&] { return run("pactl info").empty(); });
  }
  // Streams that have begun, and those that have ended, since the server started.
  int streams(const char* event) const {
    std::ifstream in(events_);
    std::string line;
    int count = 0;
    while (std::getline(in, line))
      count += line.find(std::string("'") + event + "' on sink-input") != std::string::npos;
    return count;
  }
  // Waits until more than `after` streams have begun and all have ended.
  bool allEnded(int after) const {
    return waitUntil([&] {
      int begun = streams("new");
      return begun > after && streams("remove") == begun;
    });
  }
  int recorders() const {
    std::string list = run("pactl list short source-outputs");
    return static_cast<int>(std::count(list.begin(), list.end(), '\n'));
  }

 private:
  std::string run(const std::string& command, bool asServer = false) const {
    const std::string& folder = folder_.path();
    std::string line = "env HOME='" + folder + "' XDG_RUNTIME_DIR='" + folder +
                       "' XDG_CONFIG_HOME='" + folder + "'";
    if (!asServer)
      for (const std::string& variable : clientEnv()) line += " '" + variable + "'";
    return outputOf(line + " " + command + " 2>/dev/null");
  }

  TempFolder folder_;
  std::string events_;
  int starts_ = 0;
  std::unique_ptr<Program> subscriber_;
};

// The samples of a recording of 16-bit mono samples.
std::vector<std::int16_t> samplesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::int16_t sample;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

// A dial after the first, at the tempo the first left: the first tune's nine
// notes of 105 ticks, the second's fifteen of 39, then the bell of 146 ticks
// (ticks of 2048 / 1,193,180 s).
std::vector<Sound> laterDial() {
  constexpr double kTick = 2048.0 / 1193180 * 1000;
  std::vector<Sound> dial;
  for (double hertz : {466, 466, 932, 466, 932, 466, 932, 466, 494}) dial.push_back({105 * kTick, hertz});
  for (int i = 0; i < 15; ++i) dial.push_back({39 * kTick, i == 14 ? 440.0 : i % 2 ? 932.0 : 466.0});
  dial.push_back({146 * kTick, 800});
  return dial;
}

::testing::AssertionResult isTheWholeDial(const std::vector<Sound>& heard) {
  std::vector<Sound> dial = laterDial();
  bool same = heard.size() == dial.size();
  for (std::size_t i = 0; same && i < dial.size(); ++i) {
    same = std::abs(heard[i].milliseconds - dial[i].milliseconds) < 3 &&
           std::abs(heard[i].hertz - dial[i].hertz) < dial[i].hertz * 0.03;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "heard " << describe(heard) << "\nnot the dial "
                                       << describe(dial);
}

constexpr int kRestarts = 3;

TEST_F(SoundServer, EachTuneIsHeardWholeOnItsOwnDeviceAfterTheServerRestarts) {
  if (access(kPulseAudio, X_OK) != 0) GTEST_SKIP() << "pulseaudio is not installed";
  PulseServer server;
  ASSERT_TRUE(server.start());
  PtyOptions options = gameOptions();
  options.audioDriver = "pulseaudio";
  options.environment = server.clientEnv();
  auto term = startGame(options);
  ASSERT_TRUE(reachWelcome(*term));
  term->send("1\r");
  ASSERT_TRUE(waitForPrompt(*term, 18, "Choice (1-7):  "));
  // The first dial sets the tempo that the later ones keep. Once it is
  // connected its device is open (or the intro's, which it joined): when that
  // has closed, the hang-up's bell opens a device of its own.
  term->send("1\r");
  ASSERT_TRUE(term->waitForText(6, 1, "Connected to Eleeto Grammar School"));
  ASSERT_TRUE(server.allEnded(0));
  int begun = server.streams("new");
  term->send("2\r");  // hang up, with the bell
  ASSERT_TRUE(waitForPrompt(*term, 18, "Choice (1-7):  "));

  for (int restart = 1; restart <= kRestarts; ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart));
    // The bell has played and its device has gone; then the server goes too.
    ASSERT_TRUE(server.allEnded(begun));
    ASSERT_TRUE(server.kill());
    ASSERT_TRUE(server.start());
    std::string recording = file("recording-" + std::to_string(restart) + ".raw").string();
    Program recorder({"/usr/bin/parec", "--raw", "--format=s16le", "--rate=48000", "--channels=1",
                      "--latency-msec=10", "--device=@DEFAULT_MONITOR@"},
                     server.clientEnv(), recording);
    ASSERT_TRUE(recorder.started());
    ASSERT_TRUE(waitUntil([&] { return server.recorders() == 1; }));
    term->send("1\r");
    ASSERT_TRUE(term->waitForText(6, 1, "Connected to Eleeto Grammar School"));
    ASSERT_TRUE(server.allEnded(0));
    recorder.stop();
    EXPECT_TRUE(isTheWholeDial(soundsOf(samplesOf(recording))));
    begun = server.streams("new");
    term->send("2\r");
    ASSERT_TRUE(waitForPrompt(*term, 18, "Choice (1-7):  "));
  }
}

}  // namespace
