// The benchmark: drives the real game binary in pseudo-terminals, a libvterm
// screen reading its output, and prints one table of figures measured side by
// side in the same run with two bare programs of its own (a first output, a
// raw-mode echo) as the floor the machine allows.
//   bench GAME PICTURES [FIRST_DIAL_TICKS [WINDOWS_BUILD]]
//   bench hello        the bare program that only writes its first output
//   bench echo         the bare raw-mode echo program
//   bench bells GAME PICTURES [RUNS]
//                      the BBS's two bells recorded on a PulseAudio null sink
//   bench first-sound PICTURES RUNS GAME...
//                      the key to the first sound of a dial, for each game in
//                      turn (a build before a change beside one after it)
// GAME is the binary, PICTURES the folder of its .b files; the game runs in a
// fresh folder with copies of them. WINDOWS_BUILD, a folder that
// scripts/build-windows --tests filled, adds the Windows game's first frame
// under wine beside a bare Windows program's.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/null_sink.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using Env = std::map<std::string, std::optional<std::string>>;  // none: unset

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A child in a pseudo-terminal of 80x25 whose output drives a libvterm screen;
// the screen's replies (the cursor position report) go back to the child.
class Pty {
 public:
  Pty(const std::vector<std::string>& command, const std::string& folder, const Env& env) {
    winsize size{25, 80, 0, 0};
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) fail("forkpty");
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      for (const auto& [name, value] : env) {
        if (value) {
          setenv(name.c_str(), value->c_str(), 1);
        } else {
          unsetenv(name.c_str());
        }
      }
      setenv("TERM", "xterm-256color", 1);
      std::vector<char*> argv;
      for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    vterm_ = vterm_new(25, 80);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(
        vterm_,
        [](const char* bytes, size_t length, void* self) {
          static_cast<Pty*>(self)->send({bytes, length});
        },
        this);
  }
  ~Pty() {
    if (!exited_) {
      kill(pid_, SIGKILL);
      reap(true);
    }
    close(master_);
    vterm_free(vterm_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  std::size_t bytesRead() const { return bytes_; }
  bool exited() const { return exited_; }
  const rusage& usage() const { return usage_; }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads what arrives within the timeout; false when nothing did.
  bool pump(double timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(std::max(0.0, timeoutMs)));
    if (ready <= 0) return false;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      reap(true);
      return false;
    }
    bytes_ += static_cast<std::size_t>(n);
    vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
    return true;
  }

  // Reads until the condition holds; false after the timeout or the end.
  bool waitFor(const std::function<bool()>& condition, double timeoutMs) {
    auto start = Clock::now();
    while (!condition()) {
      double left = timeoutMs - msSince(start);
      if (left <= 0 || exited_) return false;
      pump(left);
    }
    return true;
  }
  bool waitForText(std::string_view text, double timeoutMs) {
    return waitFor([&] { return screenText().find(text) != std::string::npos; }, timeoutMs);
  }
  // Reads until the output has been quiet for a while.
  void drain(double quietMs) {
    while (pump(quietMs)) {
    }
  }

  std::string screenText() const {
    std::string text;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, {row, column}, &cell);
        uint32_t ch = cell.chars[0];
        text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : ch == 0 ? ' ' : '#';
      }
      text += '\n';
    }
    return text;
  }

  // Reads the child's output until condition holds, at most the timeout;
  // false when it still does not.
  bool pumpUntil(const std::function<bool()>& condition, double timeoutMs) {
    auto start = Clock::now();
    while (!condition()) {
      if (msSince(start) > timeoutMs) return false;
      pump(20);
    }
    return true;
  }

  // Waits for the child's end, at most the timeout; false when it still runs.
  bool waitForExit(double timeoutMs) {
    auto start = Clock::now();
    while (!exited_) {
      reap(false);
      if (exited_) break;
      if (msSince(start) > timeoutMs) return false;
      pump(20);
    }
    return true;
  }

 private:
  [[noreturn]] static void fail(const char* what) {
    std::perror(what);
    std::exit(1);
  }
  void reap(bool block) {
    if (exited_) return;
    int status = 0;
    if (wait4(pid_, &status, block ? 0 : WNOHANG, &usage_) == pid_) exited_ = true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  Clock::time_point started_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::size_t bytes_ = 0;
  bool exited_ = false;
  rusage usage_{};
};

// CPU time and context switches of a process's threads, from the scheduler's
// nanosecond counts (the tick counts of /proc/PID/stat are too coarse for
// a game that is mostly asleep).
struct ThreadCounts {
  double cpu = 0;  // seconds
  long switches = 0;
};
struct ProcessSample {
  std::map<std::string, ThreadCounts> threads;  // by thread id
  double cpu = 0;                               // all threads
  long switches = 0;
};

// What the threads did since an earlier sample; a thread that started since
// counts whole. (A thread that ended since counts no more: the idle figures
// are taken once the sound device has been let go.)
ThreadCounts since(const ProcessSample& before, const ProcessSample& after) {
  ThreadCounts done;
  for (const auto& [id, now] : after.threads) {
    auto then = before.threads.find(id);
    ThreadCounts base = then == before.threads.end() ? ThreadCounts{} : then->second;
    done.cpu += now.cpu - base.cpu;
    done.switches += now.switches - base.switches;
  }
  return done;
}

long fieldOf(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
  }
  return 0;
}

ProcessSample sample(pid_t pid) {
  ProcessSample result;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double runNs = 0;
    schedstat >> runNs;
    std::string status = (task.path() / "status").string();
    ThreadCounts counts{runNs / 1e9, fieldOf(status, "voluntary_ctxt_switches:") +
                                         fieldOf(status, "nonvoluntary_ctxt_switches:")};
    result.threads[task.path().filename().string()] = counts;
    result.cpu += counts.cpu;
    result.switches += counts.switches;
  }
  return result;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A scratch folder with the pictures, for one run of the game.
std::string gameFolder(const std::string& pictures) {
  std::string dir = testing_support::makeTempFolder("vornakester-bench");
  if (dir.empty()) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  for (const char* name : {"intro.b", "die.b", "kudos.b"}) {
    std::filesystem::copy_file(pictures + "/" + name, dir + "/" + name);
  }
  return dir;
}

constexpr const char* kFirstFrame = "Vornakester!";
constexpr const char* kIntroPicture = "Press any key";
constexpr const char* kWelcomePrompt = "Choice (1-4):";

using testing_support::NullSink;

Env clientEnv(const NullSink& server) {
  return {{"SDL_AUDIODRIVER", "pulseaudio"}, {"PULSE_SERVER", server.address()}};
}

// An Xvfb of its own, with the display it took; none when it did not start.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (c == '\n' && !number.empty()) display = ":" + number;
  }
  ~XServer() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  pid_t pid = -1;
  std::optional<std::string> display;
};

struct Bench {
  std::string game;
  std::string pictures;
  std::string self;

  // Milliseconds from the start of the process to its first frame, or in
  // plain lines its first line (none when it did not come within the limit).
  std::optional<double> firstFrame(const std::vector<std::string>& command, const Env& env,
                                   double limitMs) {
    std::string dir = gameFolder(pictures);
    std::vector<std::string> args = command;
    // The game plays in the folder it is given, not in the player's own.
    if (args.front() == game) args.insert(args.end(), {"--data-dir", dir});
    std::optional<double> result;
    {
      Pty pty(args, dir, env);
      if (pty.waitForText(kFirstFrame, limitMs)) result = msSince(pty.started());
    }
    std::filesystem::remove_all(dir);
    return result;
  }

  std::string firstFrames(const std::vector<std::string>& command, const Env& env, int runs,
                          double limitMs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      auto ms = firstFrame(command, env, limitMs);
      if (!ms) return "none in " + fixed(limitMs, 0) + " (run " + std::to_string(i + 1) + ")";
      times.push_back(*ms);
    }
    return fixed(median(times), 1);
  }

  // The Windows game's first frame under wine against the bare Windows
  // program's, the two started in turn, in the prefix of the build's tests.
  std::string windowsFirstFrames(const std::string& build, int runs, double limitMs,
                                 std::string& detail) {
    const Env wine = {{"WINEPREFIX", build + "/wine-prefix"}, {"WINEDEBUG", "-all"},
                      {"WINEDLLOVERRIDES", "mscoree,mshtml="}, {"LANG", "C.UTF-8"}};
    std::vector<double> games;
    std::vector<double> bares;
    for (int i = 0; i < runs; ++i) {
      std::string dir = gameFolder(pictures);
      std::optional<double> bare;
      std::optional<double> played;
      {
        Pty pty({"/usr/bin/wine", build + "/bare_frame.exe"}, dir, wine);
        if (pty.waitForText(kFirstFrame, limitMs)) bare = msSince(pty.started());
      }
      {
        Pty pty({"/usr/bin/wine", build + "/Vornakester/vornakester.exe", "--data-dir", "Z:" + dir},
                dir, wine);
        if (pty.waitForText(kFirstFrame, limitMs)) played = msSince(pty.started());
      }
      std::filesystem::remove_all(dir);
      if (!bare || !played)
        return "none in " + fixed(limitMs, 0) + " (run " + std::to_string(i + 1) + ")";
      bares.push_back(*bare);
      games.push_back(*played);
    }
    detail = "bare Windows program " + fixed(median(bares), 1) + " ms";
    return fixed(median(games), 1) + " (" + fixed(median(games) / median(bares), 2) + "x)";
  }

  // The game's first frame against the bare program's, the two started in
  // turn so that both meet the same machine: the ratio of their medians.
  std::string firstFrameRatio(const Env& env, int runs, double limitMs, std::string& detail) {
    std::vector<double> games;
    std::vector<double> bares;
    for (int i = 0; i < runs; ++i) {
      auto bare = firstFrame({self, "hello"}, {}, limitMs);
      auto played = firstFrame({game}, env, limitMs);
      if (!bare || !played)
        return "none in " + fixed(limitMs, 0) + " (run " + std::to_string(i + 1) + ")";
      bares.push_back(*bare);
      games.push_back(*played);
    }
    detail = "game " + fixed(median(games), 1) + ", bare " + fixed(median(bares), 1) + " ms";
    return fixed(median(games) / median(bares), 2) + "x";
  }

  // Median milliseconds from a typed character to the first output after it,
  // at the welcome prompt or at the bare echo program.
  static double echoLatency(Pty& pty, int samples, bool game) {
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
      char key = static_cast<char>('1' + i % 9);
      auto start = Clock::now();
      pty.send({&key, 1});
      if (!pty.pump(2000)) break;
      times.push_back(msSince(start));
      pty.drain(15);
      pty.send(game ? "\x7f" : "\r\n");
      pty.drain(15);
    }
    return median(times);
  }

  // A game started and taken to the welcome prompt; the CPU share of the
  // intro (start to the picture) is measured on the way.
  // The game ends and its folder goes with the object.
  struct Running {
    std::string dir;
    std::unique_ptr<Pty> pty;
    std::optional<double> introCpu;  // percent of one core
    explicit Running(std::string folder) : dir(std::move(folder)) {}
    Running(Running&&) = default;
    ~Running() {
      pty.reset();
      std::error_code ignored;
      if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
  };
  Running startToPrompt(const Env& env) {
    Running run(gameFolder(pictures));
    run.pty =
        std::make_unique<Pty>(std::vector<std::string>{game, "--data-dir", run.dir}, run.dir, env);
    Pty& pty = *run.pty;
    // The picture "intro.b", with its "Press any key", ends the intro.
    bool pictureShown = pty.waitForText(kIntroPicture, 15000);
    if (pictureShown) {
      double wall = msSince(pty.started()) / 1000;
      run.introCpu = 100 * sample(pty.pid()).cpu / wall;
    }
    pty.send(" ");
    if (!pty.waitForText(kWelcomePrompt, 5000)) run.pty.reset();
    if (run.pty) pty.drain(200);
    return run;
  }

  struct Idle {
    double cpu = 0;      // percent of one core, the game
    double wakeups = 0;  // context switches a second, the game's threads
    std::optional<double> serverCpu;
  };
  static constexpr double kSettleMs = 1500;
  // A waiting game and the server beside it while wait passes the time.
  static Idle idleFor(pid_t pid, std::optional<pid_t> server, double seconds,
                      const std::function<void(double ms)>& wait) {
    ProcessSample before = sample(pid);
    ProcessSample serverBefore = server ? sample(*server) : ProcessSample{};
    auto start = Clock::now();
    wait(seconds * 1000);
    double wall = msSince(start) / 1000;
    ThreadCounts game = since(before, sample(pid));
    Idle idle{100 * game.cpu / wall, static_cast<double>(game.switches) / wall, std::nullopt};
    if (server) idle.serverCpu = 100 * since(serverBefore, sample(*server)).cpu / wall;
    return idle;
  }
  static Idle idleAtPrompt(Pty& pty, double seconds, std::optional<pid_t> server) {
    auto readFor = [&pty](double ms) {
      auto start = Clock::now();
      while (msSince(start) < ms) pty.pump(ms - msSince(start));
    };
    // The sound device is let go half a second after the last tune: settle first.
    readFor(kSettleMs);
    return idleFor(pty.pid(), server, seconds, readFor);
  }

  // The game in its window on an X server of its own, taken to the welcome
  // prompt, where its cursor blinks. The reason in error when it cannot be
  // measured.
  std::optional<Idle> windowAtPrompt(double seconds, std::string& error) {
    XServer x;
    if (!x.display) {
      error = "Xvfb did not start";
      return std::nullopt;
    }
    std::string dir = gameFolder(pictures);
    pid_t pid = fork();
    if (pid == 0) {
      setsid();  // no terminal: the window is all there is
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      setenv("DISPLAY", x.display->c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      execl(game.c_str(), game.c_str(), "--window", "--data-dir", dir.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string xdotool = "DISPLAY=" + *x.display + " timeout 10 xdotool ";
    std::optional<Idle> idle;
    if (std::system((xdotool + "search --sync --name '^Vornakester$' >/dev/null 2>&1").c_str()) !=
        0) {
      error = "no window (is xdotool installed?)";
    } else {
      // A modifier is not kept while the intro runs: Shift until the intro's
      // picture has surely taken one; at the prompt it changes nothing.
      bool pressed = true;
      for (int press = 0; press < 12 && pressed; ++press) {
        pressed = std::system((xdotool + "key shift >/dev/null 2>&1").c_str()) == 0;
        usleep(500'000);
      }
      if (pressed) {
        idle = idleFor(pid, x.pid, seconds,
                       [](double ms) { usleep(static_cast<useconds_t>(ms * 1000)); });
      } else {
        error = "xdotool could not press Shift";
      }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(dir);
    return idle;
  }

  // The scripted journey: a new game, a call to the school and hang up, a
  // save, the end. Bytes written to the terminal and the peak memory.
  struct Journey {
    bool completed = false;
    std::size_t bytes = 0;
    long peakKb = 0;
  };
  Journey journey() {
    Journey result;
    Running run = startToPrompt({{"SDL_AUDIODRIVER", "dummy"}});
    if (!run.pty) return result;
    Pty& pty = *run.pty;
    auto step = [&](std::string_view keys, std::string_view until) {
      pty.send(keys);
      return pty.waitForText(until, 10000) && (pty.drain(100), true);
    };
    result.completed = step("1\r", "Choice (1-7):") && step("1\r", "Choice (1-2):") &&
                       step("2\r", "Dial up Bank") && step("6\r", "Your game has been saved!") &&
                       step(" ", "Choice (1-7):") && step("7\r", "Press any key to end") &&
                       (pty.send(" "), pty.waitForExit(5000));
    result.bytes = pty.bytesRead();
    result.peakKb = pty.usage().ru_maxrss;
    return result;
  }
};

// The refusal at the BBS with the 9.6 Baud modem, dialled runs times on a
// recorded PulseAudio null sink, each dial after the sound device was let
// go: the dial's bell and the site's, about 0.1 s apart, must be heard as
// one whole tone of two bells. Prints each run's bell stretches and the count
// of whole ones; exits 1 unless all were.
int recordBells(const std::string& game, const std::string& pictures, int runs) {
  std::optional<std::string> pulseaudio = NullSink::binary();
  if (!pulseaudio) {
    std::fprintf(stderr, "pulseaudio is not installed\n");
    return 2;
  }
  NullSink server(*pulseaudio, "module-null-sink rate=48000 channels=1");
  if (!server.record()) {
    std::fprintf(stderr, "no recording: the server did not start, or parec is missing\n");
    return 2;
  }
  std::string dir = gameFolder(pictures);
  int whole = 0;
  int done = 0;
  {
    Pty pty({game, "--data-dir", dir}, dir, clientEnv(server));
    auto playing = [&] { return server.playing(); };
    auto letGo = [&] { return !server.playing(); };
    bool ready = pty.waitForText(kIntroPicture, 20000) && (pty.send(" "), true) &&
                 pty.waitForText(kWelcomePrompt, 5000) && (pty.send("1\r"), true) &&
                 pty.waitForText("Choice (1-7):", 5000);
    for (int run = 1; ready && run <= runs; ++run) {
      // The device is let go half a second after the last sound: each dial
      // opens it anew.
      if (!pty.pumpUntil(letGo, 10000)) break;
      std::size_t from = server.recorded();
      pty.send("2\r");
      // Both bells have played once the device is let go again.
      if (!pty.waitForText("Press any key to return", 15000) || !pty.pumpUntil(playing, 5000) ||
          !pty.pumpUntil(letGo, 10000))
        break;
      testing_support::BellStretches bells =
          testing_support::bellStretches(server.samples(from, server.recorded()));
      whole += bells.twoWholeBells();
      ++done;
      std::printf("dial %2d: bell tone %s%s\n", run, bells.describe().c_str(),
                  bells.twoWholeBells() ? "" : "  <- not whole");
      std::fflush(stdout);
      pty.send(" ");
      if (!pty.waitForText("Choice (1-7):", 5000)) break;
    }
  }
  std::filesystem::remove_all(dir);
  std::printf("%d of %d dials rang two whole bells (%d asked)\n", whole, done, runs);
  return whole == runs ? 0 : 1;
}

// Busy loops on every core, started at construction and ended with the
// object: a machine that has its hands full.
class BusyLoad {
 public:
  BusyLoad() {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < std::max(1L, cores); ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyLoad() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

 private:
  std::vector<pid_t> pids_;
};

// The dials of the BBS with the 9.6 Baud modem (the tune, then the refusal's
// two bells) on a recorded null sink, each after the sound device was let go:
// from the Enter that dials to the tune's first sample, and each dial's sounds.
struct FirstSounds {
  std::vector<double> ms;  // key to first sample, each dial
  std::vector<std::vector<testing_support::Sound>> dials;
  std::string error;  // why the dials stopped short
};

FirstSounds dialTheBbs(const std::string& game, const std::string& pictures, int runs,
                       bool loaded) {
  FirstSounds result;
  std::optional<std::string> pulseaudio = NullSink::binary();
  if (!pulseaudio) {
    result.error = "pulseaudio not installed";
    return result;
  }
  NullSink server(*pulseaudio, "module-null-sink rate=48000 channels=1");
  if (!server.record()) {
    result.error = "no recording (the server or parec)";
    return result;
  }
  std::string dir = gameFolder(pictures);
  {
    Pty pty({game, "--data-dir", dir}, dir, clientEnv(server));
    auto letGo = [&] { return !server.playing(); };
    bool ready = pty.waitForText(kIntroPicture, 20000) && (pty.send(" "), true) &&
                 pty.waitForText(kWelcomePrompt, 5000) && (pty.send("1\r"), true) &&
                 pty.waitForText("Choice (1-7):", 5000);
    if (!ready) result.error = "the game did not reach its menu";
    std::optional<BusyLoad> load;
    if (loaded) load.emplace();
    // The first dial sets the tempo the later ones keep: it is not counted.
    for (int run = 0; ready && run <= runs; ++run) {
      if (!pty.pumpUntil(letGo, 10000)) {
        result.error = "the device was not let go";
        break;
      }
      pty.send("2");
      pty.drain(50);
      // The recording's clock: the earliest moment each count of samples was
      // seen gives when sample 0 was played, at the latest. Seen every
      // millisecond from a while before the key until the sound is there.
      double origin = 1e300;  // seconds on the steady clock
      auto seconds = [] {
        return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
      };
      auto look = [&] {
        std::size_t count = server.recorded();
        origin = std::min(origin, seconds() - static_cast<double>(count) / 48000);
        return count;
      };
      for (auto start = Clock::now(); msSince(start) < 200;) {
        look();
        pty.pump(1);
      }
      std::size_t from = look();
      double key = seconds();
      pty.send("\r");
      std::optional<std::size_t> first;
      for (auto start = Clock::now(); !first && msSince(start) < 3000;) {
        std::size_t to = look();
        std::vector<std::int16_t> got = server.samples(from, to);
        auto loud = std::find_if(got.begin(), got.end(), testing_support::sounds);
        if (loud != got.end()) first = from + static_cast<std::size_t>(loud - got.begin());
        pty.pump(1);
      }
      // The tune and the bells have played once the device is let go again.
      if (!first || !pty.waitForText("Press any key to return", 15000) || !pty.pumpUntil(letGo, 15000)) {
        result.error = "no sound after dial " + std::to_string(run);
        break;
      }
      if (run > 0) {
        result.ms.push_back((origin + static_cast<double>(*first) / 48000 - key) * 1000);
        result.dials.push_back(testing_support::soundsOf(server.samples(*first, server.recorded())));
      }
      pty.send(" ");
      if (!pty.waitForText("Choice (1-7):", 5000)) {
        result.error = "no menu after dial " + std::to_string(run);
        break;
      }
    }
  }
  std::filesystem::remove_all(dir);
  return result;
}

// Whether two dials sound the same: the same sounds, each within 3 ms and 3 %.
bool sameSounds(const std::vector<testing_support::Sound>& a,
                const std::vector<testing_support::Sound>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::abs(a[i].milliseconds - b[i].milliseconds) >= 3 ||
        std::abs(a[i].hertz - b[i].hertz) >= b[i].hertz * 0.03)
      return false;
  }
  return true;
}

int bareHello() {
  std::fputs(kFirstFrame, stdout);
  std::fflush(stdout);
  pause();
  return 0;
}

int bareEcho() {
  termios modes{};
  tcgetattr(0, &modes);
  cfmakeraw(&modes);
  tcsetattr(0, TCSANOW, &modes);
  char buffer[256];
  for (;;) {
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) return 0;
    if (write(1, buffer, static_cast<std::size_t>(n)) < 0) return 1;
  }
}

void row(const std::string& what, const std::string& game, const std::string& beside) {
  std::printf("| %-62s | %-24s | %-28s |\n", what.c_str(), game.c_str(), beside.c_str());
}

std::string percent(const std::optional<double>& value) {
  return value ? fixed(*value, 2) + " %" : "not measured";
}

// The rows of the key to the first sound, at rest and with a busy loop on
// every core, and whether the loaded dials sound as those at rest.
void firstSoundRows(const std::string& game, const std::string& pictures, int runs,
                    const std::string& label) {
  FirstSounds rest = dialTheBbs(game, pictures, runs, false);
  FirstSounds loaded = dialTheBbs(game, pictures, runs, true);
  auto latency = [](const FirstSounds& dials) {
    if (dials.ms.empty()) return "not measured: " + dials.error;
    auto [least, most] = std::minmax_element(dials.ms.begin(), dials.ms.end());
    return fixed(median(dials.ms), 1) + " (" + fixed(*least, 1) + "-" + fixed(*most, 1) + ")";
  };
  std::string n = std::to_string(runs);
  row("key to first sound, median of " + n + " (ms): " + label, latency(rest),
      "null sink's monitor; goal: under 20");
  row("key to first sound, busy loop on every core (ms): " + label, latency(loaded),
      "median (least-most)");
  if (rest.dials.empty() || loaded.dials.empty()) return;
  // Every dial against the first at rest: a hole anywhere shows as a sound
  // cut in two or a note of another length or pitch.
  const auto& reference = rest.dials.front();
  std::string differed;
  auto alike = [&](const FirstSounds& dials) {
    int same = 0;
    for (const auto& dial : dials.dials) {
      if (sameSounds(dial, reference)) {
        ++same;
      } else if (differed.empty()) {
        differed = testing_support::describe(dial);
      }
    }
    return std::to_string(same) + " of " + std::to_string(dials.dials.size());
  };
  std::string atRest = alike(rest);
  row("dials as the first at rest, busy loop on every core: " + label, alike(loaded),
      atRest + " at rest; each sound within 3 ms, 3 %");
  for (const FirstSounds* dials : {&rest, &loaded})
    if (!dials->error.empty()) std::printf("  the dials stopped: %s\n", dials->error.c_str());
  if (!differed.empty())
    std::printf("  first that differed: %s\n  the first at rest: %s\n", differed.c_str(),
                testing_support::describe(reference).c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "hello") return bareHello();
  if (argc == 2 && std::string_view(argv[1]) == "echo") return bareEcho();
  if (argc >= 4 && std::string_view(argv[1]) == "bells")
    return recordBells(std::filesystem::absolute(argv[2]).string(),
                       std::filesystem::absolute(argv[3]).string(),
                       argc > 4 ? std::atoi(argv[4]) : 20);
  if (argc >= 5 && std::string_view(argv[1]) == "first-sound") {
    // bench first-sound PICTURES RUNS GAME...: the rows for each game in turn.
    std::printf("| %-62s | %-24s | %-28s |\n", "measure", "game", "beside it");
    for (int i = 4; i < argc; ++i)
      firstSoundRows(std::filesystem::absolute(argv[i]).string(),
                     std::filesystem::absolute(argv[2]).string(), std::atoi(argv[3]), argv[i]);
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench GAME PICTURES [FIRST_DIAL_TICKS [WINDOWS_BUILD]]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  Bench bench{std::filesystem::absolute(argv[1]).string(),
              std::filesystem::absolute(argv[2]).string(),
              std::filesystem::canonical("/proc/self/exe").string()};
  std::string firstDial = argc > 3 ? argv[3] : "not measured";
  // No sound server to reach; SDL probes its drivers as on a machine without
  // sound (which this is only when it has no sound card either).
  const Env noDevice = {{"SDL_AUDIODRIVER", std::nullopt}, {"PULSE_SERVER", "unix:/nonexistent"}};
  if (access("/dev/snd", F_OK) == 0)
    std::printf("(this machine has a sound card: \"no sound device\" may open it)\n");
  const Env dummy = {{"SDL_AUDIODRIVER", "dummy"}};
  constexpr int kRuns = 11;
  constexpr double kIdleSeconds = 10;

  std::printf("| %-62s | %-24s | %-28s |\n", "measure", "game", "beside it");
  std::printf("|%s|%s|%s|\n", std::string(64, '-').c_str(), std::string(26, '-').c_str(),
              std::string(30, '-').c_str());
  std::fflush(stdout);

  std::string bare = bench.firstFrames({bench.self, "hello"}, {}, kRuns, 2000);
  row("first frame, median of 11 (ms): no sound device",
      bench.firstFrames({bench.game}, noDevice, kRuns, 2000), "bare program " + bare + " ms");
  std::string ratioDetail;
  std::string ratio = bench.firstFrameRatio(noDevice, kRuns, 2000, ratioDetail);
  row("first frame: game / bare program, in turn, medians of 11", ratio,
      ratioDetail + "; goal: within 1.5x");
  row("first frame (ms): SDL_AUDIODRIVER=dummy",
      bench.firstFrames({bench.game}, dummy, kRuns, 2000), "goal: under 30");
  // In plain lines the first frame is the intro's first line, "Vornakester!".
  row("first line (ms): --screen-reader, SDL_AUDIODRIVER=dummy",
      bench.firstFrames({bench.game, "--screen-reader"}, dummy, kRuns, 2000), "goal: under 100");
  std::optional<std::string> pulseaudio = NullSink::binary();
  std::optional<NullSink> server;
  if (pulseaudio) server.emplace(*pulseaudio);
  if (server && server->ready()) {
    server->freeze();
    row("first frame (ms): PulseAudio server frozen (SIGSTOP)",
        bench.firstFrames({bench.game}, clientEnv(*server), 3, 1500), "median of 3");
    server->thaw();
  } else {
    row("first frame (ms): PulseAudio server frozen (SIGSTOP)", "not measured",
        pulseaudio ? "server did not start" : "pulseaudio not installed");
  }
  std::fflush(stdout);

  // A bare echo first, then the game at its welcome prompt, one after the other.
  double bareEchoMs = 0;
  {
    std::string dir = gameFolder(bench.pictures);
    Pty echo({bench.self, "echo"}, dir, {});
    echo.drain(100);
    bareEchoMs = Bench::echoLatency(echo, 30, false);
    std::filesystem::remove_all(dir);
  }

  struct Case {
    std::string name;
    Env env;
    bool withServer = false;
  };
  std::vector<Case> cases = {{"no sound device", noDevice}, {"SDL_AUDIODRIVER=dummy", dummy}};
  if (server && server->ready())
    cases.push_back({"PulseAudio null sink", clientEnv(*server), true});
  bool latencyShown = false;
  for (const Case& c : cases) {
    Bench::Running run = bench.startToPrompt(c.env);
    if (!run.pty) {
      row("waiting at a prompt: " + c.name, "did not reach the prompt", "");
      continue;
    }
    if (!latencyShown) {
      row("key to echo, median of 30 (ms), " + c.name,
          fixed(Bench::echoLatency(*run.pty, 30, true), 2),
          "bare raw-mode echo " + fixed(bareEchoMs, 2));
      latencyShown = true;
    }
    row("CPU during the intro (% of a core): " + c.name, percent(run.introCpu), "");
    std::optional<pid_t> serverPid;
    if (c.withServer) serverPid = server->pid();
    Bench::Idle idle = Bench::idleAtPrompt(*run.pty, kIdleSeconds, serverPid);
    row("CPU waiting 10 s at a prompt: " + c.name, percent(idle.cpu),
        idle.serverCpu ? "server " + percent(idle.serverCpu) : "goal: under 0.5 %");
    row("wake-ups a second waiting: " + c.name, fixed(idle.wakeups, 1), "goal: under 5");
    std::fflush(stdout);
  }
  server.reset();
  firstSoundRows(bench.game, bench.pictures, kRuns, "PulseAudio null sink");

  std::string windowError;
  std::optional<Bench::Idle> window = bench.windowAtPrompt(kIdleSeconds, windowError);
  const std::string windowCase = "window on Xvfb, dummy audio";
  if (window) {
    row("CPU waiting 10 s at a prompt: " + windowCase, percent(window->cpu),
        "Xvfb " + percent(window->serverCpu) + "; goal: < 0.5 %");
    row("wake-ups a second waiting: " + windowCase, fixed(window->wakeups, 1),
        "cursor blinks 8.75 times/s");
  } else {
    row("CPU waiting 10 s at a prompt: " + windowCase, "not measured", windowError);
  }
  std::fflush(stdout);

  Bench::Journey journey = bench.journey();
  row("bytes written, scripted journey",
      journey.completed ? std::to_string(journey.bytes) : "incomplete",
      "new game, school, save, end");
  row("peak memory, scripted journey (KB)", std::to_string(journey.peakKb), "maximum resident set");
  row("first dial, WAV backend (ticks)", firstDial, "expected 1653");
  if (argc > 4) {
    std::string detail;
    std::string frames = bench.windowsFirstFrames(argv[4], 5, 20000, detail);
    row("first frame under wine, median of 5 (ms): Windows console", frames, detail);
  }
  return 0;
}
