/*
 * Runs a program in a pseudo-terminal and keeps a libvterm model of its screen, so a test can
 * type, look and wait as a player would. The constructor prepares the model and then forks the
 * program. There is no reader thread: the model advances only when a call such as pump, waitFor or
 * readFor takes output from the master, and libvterm's callbacks then note bells and cursor
 * changes and send answers back. A pidfd polled beside the master tells when the program ends, and
 * reap collects its status and last output. Runs without a terminal share the same environment and
 * signal setup.
 */
#include "tests/support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

// This C library's header declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "tests/support/vterm_osc.h"
#include "tests/support/vterm_version.h"

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno as it stands, so it must directly follow the call that failed. The forked child uses
// childFailed instead, since an exception there would unwind into a copy of the test runner.
[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The child's environment: nothing of the test runner's own but the
// sanitizer settings, so a run does not depend on who started the tests.
std::vector<std::string> childEnvironment(const PtyOptions& options) {
  // HOME is made absolute because the child changes into the directory before it starts the
  // program, and a relative path would then lead elsewhere.
  std::vector<std::string> env = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + std::filesystem::absolute(options.directory).string(),
      "TZ=UTC",
      "LANG=C.UTF-8",
      "SDL_AUDIODRIVER=" + options.audioDriver,
  };
  if (options.term) env.push_back("TERM=" + *options.term);
  env.insert(env.end(), options.environment.begin(), options.environment.end());
  // Kept aside until the end, as a faked clock adds to it: "detect_leaks=0" becomes
  // "detect_leaks=0:verify_asan_link_order=0", in a single variable.
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  if (options.fakeStart) {
    // The dynamic loader only warns about a preload it cannot find and goes on, so the program
    // would run on the real date; this stops the test instead.
    if (access(kFakeTimeLibrary, R_OK) != 0) fail(std::string("no ") + kFakeTimeLibrary);
    env.push_back(std::string("LD_PRELOAD=") + kFakeTimeLibrary);
    // The @ makes the clock start at the given time and run on from there, rather than stand
    // still.
    env.push_back("FAKETIME=@" + *options.fakeStart);
    // Only the wall clock is moved; monotonic time and sleeps stay real.
    env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    // A preloaded library comes before the sanitizer runtime in the link order.
    asan += asan.empty() ? "" : ":";
    asan += "verify_asan_link_order=0";
  }
  if (!asan.empty()) env.push_back("ASAN_OPTIONS=" + asan);
  return env;
}

// The pointers lead into the strings' own storage, so the vector must outlive them and stay
// unchanged until execve. The null at the end is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// In the child between fork and exec: async-signal-safe calls only.
void resetSignals() {
  // Ignored signals and the blocked mask survive execve, so the runner's would otherwise reach the
  // program. SIGKILL and SIGSTOP refuse the change, which is why the result is not checked.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void childFailed(const char* what) {
  // The errno's name, such as ENOENT, comes from a constant table, with no allocation or
  // translation as strerror might need. Once descriptor 2 is the terminal, the message appears on
  // the model's screen, and shows in dump.
  const char* reason = strerrorname_np(errno);
  [[maybe_unused]] auto a = write(2, what, strlen(what));
  [[maybe_unused]] auto b = write(2, ": ", 2);
  [[maybe_unused]] auto c = write(2, reason, strlen(reason));
  [[maybe_unused]] auto d = write(2, "\n", 1);
  _exit(127);
}

int readStatus(pid_t pid) {
  int status = 0;
  // Blocks until the child has ended and reaps it, so it can be called only once for each child; a
  // signal that interrupts the wait just starts it again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  return status;
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2588 becomes E2 96 88: the top 4 bits give 2, the middle 6 give 16 hex and the low 6 give
    // 08.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A file that cannot be opened reads as an empty string, the same as an empty one.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The time limit of the poll or ppoll the main thread sleeps in: true when
// it has one, false when it has none; nothing when it sleeps in neither.
std::optional<bool> pollHasTimeLimit(pid_t pid) {
  // The call's number, then its arguments in hexadecimal; "running" when
  // the thread is not in a call.
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fds, count, limit;
  // Poll and ppoll both have their limit as third argument, so one read serves both. "running"
  // fails at the number; a thread blocked outside a call gives -1 and only two more fields, so the
  // limit is missing. Both end as nothing.
  if (!(in >> number >> fds >> count >> limit)) return std::nullopt;
  unsigned long long value = std::stoull(limit, nullptr, 16);
  // ppoll's limit is the address of a timespec, poll's a count of
  // milliseconds; some architectures have ppoll only.
  if (number == SYS_ppoll) return value != 0;
#ifdef SYS_poll
  // Only the low 32 bits are the int: ffffffff is -1, no limit, while 64 hex is a limit of 100 ms.
  if (number == SYS_poll) return static_cast<int>(value & 0xFFFFFFFFu) >= 0;
#endif
  return std::nullopt;
}

}  // namespace

bool ExitStatus::exited() const { return WIFEXITED(status); }
// Means something only when exited() is true; after a death by signal these bits are not an exit
// code.
int ExitStatus::code() const { return WEXITSTATUS(status); }
bool ExitStatus::killedBy(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }
std::string ExitStatus::describe() const {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

// Libvterm is a C library and takes plain function pointers, so these are static and get their
// PtyTerminal back through the user pointer. A return of 1 tells it that the event was handled.
struct VTermCallbacks {
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    // Set here but not cleared when the program leaves the alternate screen: it tells that the
    // screen was used, not that it is showing.
    if (prop == VTERM_PROP_ALTSCREEN && value->boolean) self->usedAlternateScreen_ = true;
    return 1;
  }
  static int bell(void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    // Copies the rows as they stand when the bell is parsed, before any output that follows it in
    // the same read. The time is that of the parsing, so it is only as exact as the test's reading
    // is prompt.
    PtyTerminal::Bell rung{Clock::now(), {}};
    for (int row = 1; row <= self->rows_; ++row) rung.rows.push_back(self->rowText(row));
    self->bells_.push_back(std::move(rung));
    return 1;
  }
  static int pushLine(int, const VTermScreenCell*, void* user) {
    ++static_cast<PtyTerminal*>(user)->rowsScrolledOff_;
    return 1;
  }
  // Answers to the program's queries (cursor position, device attributes).
  static void output(const char* bytes, std::size_t length, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    self->send(std::string_view(bytes, length));
  }
  // The cursor's colour: set, put back, and told when asked, in order with
  // libvterm's own answers.
  static int osc(int command, std::string_view text, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    // With no colour configured the terminal acts as one that does not know these commands, and a
    // query gets no answer. Otherwise 12 sets or asks and 112 goes back to the configured colour:
    // after "12;red", "12;?" is answered with red until 112 arrives.
    if (!self->configuredCursorColour_ || (command != 12 && command != 112)) return 0;
    if (command == 112) {
      self->cursorColour_ = *self->configuredCursorColour_;
    } else if (text == "?") {
      self->send("\x1b]12;" + self->cursorColour_ + "\x1b\\");
    } else {
      self->cursorColour_ = std::string(text);
    }
    return 1;
  }
#if VTERM_STRINGS_IN_PIECES
  // Which interface is used depends on the macro: here the OSC text comes in fragments and goes
  // with the terminal's own oscText_, in the other branch it comes whole.
  static constexpr VTermStateFallbacks kFallbacks = [] {
    VTermStateFallbacks c{};
    c.osc = [](int command, VTermStringFragment piece, void* user) {
      return handleOsc(command, piece, static_cast<PtyTerminal*>(user)->oscText_, osc, user);
    };
    return c;
  }();
#else
  static constexpr VTermParserCallbacks kFallbacks = [] {
    VTermParserCallbacks c{};
    c.osc = [](const char* whole, std::size_t length, void* user) {
      return handleOsc(std::string_view(whole, length), osc, user);
    };
    return c;
  }();
#endif
  // Set by name: libvterm 0.3 has more members than 0.1, all left empty.
  static constexpr VTermScreenCallbacks kScreen = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &VTermCallbacks::setTermProp;
    c.bell = &VTermCallbacks::bell;
    c.sb_pushline = &VTermCallbacks::pushLine;
    return c;
  }();
};

PtyTerminal::PtyTerminal(PtyOptions options) : rows_(options.rows), columns_(options.columns) {
  if (options.command.empty()) throw std::invalid_argument("no command");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Non-blocking, so that takeOutput can read until nothing is left, and send can give up on a
  // program that does not read.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Taken before the program can change them. The slave stays open in this process too, so the
  // modes can still be read after the program ends, and the master sees no hang-up then.
  if (tcgetattr(slave_, &modesAtStart_) != 0) fail("tcgetattr");

  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, options.utf8 ? 1 : 0);
  vterm_output_set_callback(vterm_, &VTermCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &VTermCallbacks::kScreen, this);
  vterm_screen_set_unrecognised_fallbacks(screen_, &VTermCallbacks::kFallbacks, this);
  configuredCursorColour_ = options.cursorColour;
  cursorColour_ = options.cursorColour.value_or("");
  // The reset follows the callbacks, so that the starting state it sets is reported to them.
  vterm_screen_reset(screen_, 1);
  // Goes into the model alone, as what the screen showed before the program ran; output_ does not
  // contain it.
  vterm_input_write(vterm_, options.shownBefore.data(), options.shownBefore.size());
  vterm_screen_flush_damage(screen_);

  // All strings and lists are built before the fork, because allocating memory is not
  // async-signal-safe in the child.
  std::vector<std::string> argv = options.command;
  std::vector<std::string> env = childEnvironment(options);
  std::vector<char*> argvPointers = pointers(argv);
  std::vector<char*> envPointers = pointers(env);
  std::string directory = options.directory;
  std::string stdoutPath = options.stdoutPath.value_or("");

  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    resetSignals();
    // Only a session leader without a terminal can take one, so setsid comes first. With the pty
    // as controlling terminal, a typed Ctrl-C becomes SIGINT and a resize SIGWINCH.
    if (setsid() < 0) childFailed("setsid");
    if (ioctl(slave_, TIOCSCTTY, 0) != 0) childFailed("TIOCSCTTY");
    int out = slave_;
    if (!stdoutPath.empty()) {
      // Opened before the chdir below, so a relative path starts from the runner's directory, not
      // the program's.
      out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) childFailed("open standard output");
    }
    if (dup2(slave_, 0) < 0 || dup2(out, 1) < 0 || dup2(slave_, 2) < 0) childFailed("dup2");
    // Comes after the dup2 calls, which put what the program needs on 0 to 2; whatever else the
    // runner had open is closed here.
    close_range(3, ~0u, 0);
    if (chdir(directory.c_str()) != 0) childFailed("chdir");
    // Set late, so that a tight limit does not hinder the steps above. Only the soft limit
    // changes; one above the hard limit is refused and ends the child with 127.
    for (auto [resource, limit] : options.limits) {
      rlimit value{};
      if (getrlimit(resource, &value) != 0) childFailed("getrlimit");
      value.rlim_cur = limit;
      if (setrlimit(resource, &value) != 0) childFailed("setrlimit");
    }
    // Last before execve, since childFailed has nowhere to write once descriptor 2 is closed.
    if (options.outputsClosed) close_range(1, 2, 0);
    // Does not search PATH: the command's first word must be a path, and a relative one starts
    // from the new directory.
    execve(argvPointers[0], argvPointers.data(), envPointers.data());
    childFailed(argvPointers[0]);
  }
  // Becomes readable when the program ends, so one poll can wait for output and exit together, and
  // it cannot come to mean another process if the pid is used again.
  pidfd_ = pidfd_open(pid_, 0);
  if (pidfd_ < 0) fail("pidfd_open");
}

PtyTerminal::~PtyTerminal() {
  // A program still running is killed and then reaped, so that neither it nor a zombie outlives
  // the test.
  if (running()) {
    pidfd_send_signal(pidfd_, SIGKILL, nullptr, 0);
    readStatus(pid_);
  }
  if (pidfd_ >= 0) close(pidfd_);
  close(master_);
  close(slave_);
  vterm_free(vterm_);
}

TerminalCell PtyTerminal::cell(int row, int column) const {
  VTermScreenCell raw{};
  // Rows and columns count from 1 here and from 0 in libvterm. A position off the screen gives a
  // default TerminalCell.
  VTermPos pos{row - 1, column - 1};
  TerminalCell result;
  if (!vterm_screen_get_cell(screen_, pos, &raw)) return result;
  result.glyph = raw.chars[0] == 0 ? U' ' : raw.chars[0];
  // Gives -1 for the terminal's default colour, -2 for a direct RGB colour and otherwise the
  // palette index: text after ESC[31m has foreground 1.
  auto index = [](const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
      return -1;
    }
    return VTERM_COLOR_IS_INDEXED(&colour) ? static_cast<int>(colour.indexed.idx) : -2;
  };
  result.foreground = index(raw.fg, true);
  result.background = index(raw.bg, false);
  result.blink = raw.attrs.blink != 0;
  return result;
}

// The length counts cells, not bytes, and stops at the right edge: 5 cells from column 79 of 80
// give 2.
std::string PtyTerminal::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= columns_; ++c) out += utf8(cell(row, c).glyph);
  return out;
}

std::string PtyTerminal::rowText(int row) const {
  std::string out = text(row, 1, columns_);
  // On a blank row nothing is found, and npos + 1 wraps to 0, so the whole row is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// Searches each row by itself; text that wraps onto the next row is found only in joinedText,
// which keeps the rows at full width.
bool PtyTerminal::screenContains(std::string_view utf8Text) const {
  for (int row = 1; row <= rows_; ++row) {
    if (text(row, 1, columns_).find(utf8Text) != std::string::npos) return true;
  }
  return false;
}

std::string PtyTerminal::joinedText() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) out += text(row, 1, columns_);
  return out;
}

TerminalCursor PtyTerminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.row + 1, pos.col + 1, cursorVisible_};
}

std::string PtyTerminal::dump() const {
  std::ostringstream out;
  TerminalCursor at = cursor();
  out << "screen " << rows_ << "x" << columns_ << ", cursor at row " << at.row << " column "
      << at.column << (at.visible ? " (shown)" : " (hidden)") << ", " << bells() << " bell(s), "
      << (running() ? std::string("running") : exitStatus_->describe()) << "\n";
  for (int row = 1; row <= rows_; ++row) {
    out << (row < 10 ? " " : "") << row << "|" << rowText(row) << "\n";
  }
  return out.str();
}

void PtyTerminal::send(std::string_view bytes) {
  // One deadline covers the whole call, however many writes it takes. The waits below last at most
  // 100 ms each, so that it is checked again.
  auto deadline = Clock::now() + 10s;
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The program is not reading: wait until the terminal takes more input.
      if (Clock::now() > deadline) throw std::runtime_error("the program does not read its input");
      pollfd writable{master_, POLLOUT, 0};
      poll(&writable, 1, 100);
      continue;
    }
    if (n < 0) fail("write to the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyTerminal::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The model has the new size before the ioctl sends SIGWINCH to the foreground group. Output
  // from before the resize that is still unread will be laid out in the new size as well.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void PtyTerminal::takeOutput() {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      // The model comes first, so callbacks run while output_ still lacks this chunk, and the
      // answers they send leave from inside this call.
      vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
      output_.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // EAGAIN: nothing more for now
  }
}

// Called once the pidfd is readable, so the wait returns at once. The output is read after that,
// when the program can write no more; the pidfd is closed because it would stay readable and wake
// each later poll.
void PtyTerminal::reap() {
  exitStatus_ = ExitStatus{readStatus(pid_)};
  close(pidfd_);
  pidfd_ = -1;
  takeOutput();
}

// Polls once and may return early, on output, on a signal or on the program's end, so callers loop
// against a deadline of their own. A negative timeout would wait without limit.
void PtyTerminal::pump(std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
  int count = running() ? 2 : 1;
  int ready = poll(fds, static_cast<nfds_t>(count), static_cast<int>(timeout.count()));
  if (ready < 0 && errno != EINTR) fail("poll");
  if (ready <= 0) return;
  if (fds[0].revents & POLLIN) takeOutput();
  if (count == 2 && (fds[1].revents & POLLIN)) reap();
}

::testing::AssertionResult PtyTerminal::waitFor(std::string_view what,
                                                const std::function<bool()>& condition,
                                                std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    takeOutput();
    if (condition()) return ::testing::AssertionSuccess();
    // Rounded up, so 0.4 ms left becomes 1 ms; rounding down would give 0 and end the wait too
    // soon.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) break;
    // An ended program fails the wait at once after a last look, rather than using up the timeout.
    if (!running()) {
      // Nothing more can come: the program has ended and its output is in.
      pump(0ms);
      if (condition()) return ::testing::AssertionSuccess();
      break;
    }
    pump(left);
  }
  return ::testing::AssertionFailure()
         << "waited " << timeout.count() << " ms for: " << what << "\n"
         << dump();
}

::testing::AssertionResult PtyTerminal::waitForText(int row, int column, std::string_view utf8Text,
                                                    std::chrono::milliseconds timeout) {
  int cells = 0;
  // Counts the bytes that do not continue a UTF-8 character: é is C3 A9 and counts once. This
  // takes each character to fill one cell.
  for (unsigned char c : utf8Text) cells += (c & 0xC0) != 0x80;
  std::ostringstream what;
  what << "\"" << utf8Text << "\" at row " << row << ", column " << column;
  return waitFor(
      what.str(), [&] { return text(row, column, cells) == utf8Text; }, timeout);
}

::testing::AssertionResult PtyTerminal::waitForScreenText(std::string_view utf8Text,
                                                          std::chrono::milliseconds timeout) {
  return waitFor(
      "\"" + std::string(utf8Text) + "\" anywhere on the screen",
      [&] { return screenContains(utf8Text); }, timeout);
}

// Lasts the full duration even if the program ends meanwhile, as pump then polls the master alone.
void PtyTerminal::readFor(std::chrono::milliseconds duration) {
  auto deadline = Clock::now() + duration;
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) break;
    pump(left);
  }
  takeOutput();
}

// Returns nothing when the time runs out, and leaves the program running.
std::optional<ExitStatus> PtyTerminal::waitForExit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (running()) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return std::nullopt;
    pump(left);
  }
  takeOutput();
  return exitStatus_;
}

// Reaches the program alone, unlike a typed Ctrl-C, which goes to the whole foreground group.
// After the program has been reaped this does nothing.
void PtyTerminal::signal(int sig) {
  if (running() && pidfd_send_signal(pidfd_, sig, nullptr, 0) != 0) fail("pidfd_send_signal");
}

termios PtyTerminal::modesNow() const {
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) fail("tcgetattr");
  return modes;
}

bool sleepsInPoll(pid_t pid) { return pollHasTimeLimit(pid).has_value(); }

// Compares the optional itself with false: an empty one is not equal, so a process that sleeps in
// neither call gives false, as does one with a time limit.
bool sleepsWithoutDeadline(pid_t pid) { return pollHasTimeLimit(pid) == false; }

// Compares member by member, so padding and the line discipline do not count.
bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describeModes(const termios& modes) {
  std::ostringstream out;
  out << std::hex << "iflag " << modes.c_iflag << " oflag " << modes.c_oflag << " cflag "
      << modes.c_cflag << " lflag " << modes.c_lflag << " cc";
  for (cc_t c : modes.c_cc) out << " " << static_cast<unsigned>(c);
  return out.str();
}

DetachedRun runWithoutTerminal(const std::vector<std::string>& command,
                               const std::string& directory, std::chrono::milliseconds timeout) {
  PtyOptions options;
  options.command = command;
  options.directory = directory;
  std::vector<std::string> argv = command;
  std::vector<std::string> env = childEnvironment(options);
  std::vector<char*> argvPointers = pointers(argv);
  std::vector<char*> envPointers = pointers(env);
  // Files rather than pipes, so the program cannot block on a full pipe while nobody reads.
  std::string outPath = directory + "/detached.stdout";
  std::string errPath = directory + "/detached.stderr";

  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    resetSignals();
    // A new session with no TIOCSCTTY leaves the program without a controlling terminal, so it
    // cannot open /dev/tty either.
    if (setsid() < 0) childFailed("setsid");
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) childFailed("open");
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) childFailed("dup2");
    close_range(3, ~0u, 0);
    if (chdir(directory.c_str()) != 0) childFailed("chdir");
    execve(argvPointers[0], argvPointers.data(), envPointers.data());
    childFailed(argvPointers[0]);
  }
  int pidfd = pidfd_open(pid, 0);
  if (pidfd < 0) fail("pidfd_open");
  pollfd ended{pidfd, POLLIN, 0};
  DetachedRun run;
  int ready;
  do {
    ready = poll(&ended, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  // On a timeout the program is killed first, or readStatus would block for as long as it ran. The
  // exit then stays unset, but the output written so far is still returned.
  if (ready <= 0) pidfd_send_signal(pidfd, SIGKILL, nullptr, 0);
  int status = readStatus(pid);
  close(pidfd);
  if (ready > 0) run.exit = ExitStatus{status};
  run.standardOutput = readWholeFile(outPath);
  run.standardError = readWholeFile(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}

}  // namespace testing_support
