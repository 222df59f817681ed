#include "platform/terminal/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/sound_device.h"
#include "platform/terminal/system_clock.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminfo_keys.h"
#include "platform/terminal/vt_renderer.h"

namespace platform::terminal {

namespace {

// No echo, no line editing, no signals from the driver (Ctrl+C arrives as
// byte 3), no output processing; reads return at once with what is there.
termios rawModes(const termios& found) {
  termios raw = found;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// What the session asks the terminal at start, in one write: where its
// cursor is, then its device attributes. Every terminal answers the last
// question, and answers in order, so that answer ends the wait at once where
// the others went unanswered; a terminal that answers nothing holds the
// start for kAnswerTime at most.
constexpr std::string_view kStartQuestions = "\x1b[6n\x1b[c";
constexpr Nanos kAnswerTime = 100'000'000;

struct StartAnswers {
  std::optional<Position> cursor;
  bool last = false;  // the device attributes: every answer is in
  bool complete() const { return last || cursor; }
};

// The Linux console prints DECSCUSR instead of obeying it.
bool terminalKnowsCursorShapes() {
  const char* term = std::getenv("TERM");
  return !(term && std::strncmp(term, "linux", 5) == 0);
}

RendererOptions rendererOptions(const std::optional<TerminfoEntry>& terminfo) {
  KeypadMode keypad = keypadMode(terminfo);
  RendererOptions options;
  options.cursorShapes = terminalKnowsCursorShapes();
  options.keypadOn = std::move(keypad.on);
  options.keypadOff = std::move(keypad.off);
  return options;
}

class TerminalSession final : public Session, public Display, public Keyboard {
 public:
  TerminalSession(int tty, TimeOfDay startTime)
      : tty_(tty),
        startTime_(startTime),
        renderer_(rendererOptions(terminfo_)),
        decoder_(terminfo_ ? terminalKeyStrings(*terminfo_) : std::vector<KeyString>{}),
        interactive_(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)),
        stdoutIsTerminal_(isatty(STDOUT_FILENO)) {
    readSize();
    guard::silenceStderr();
    sound_ = openSoundDevice(clock_);
    askAtStart();
  }

  // The terminal first: the sound device may take a moment to let go.
  ~TerminalSession() override {
    guard::setFinishSequence(renderer_.finish());
    guard::uninstall();
    sound_.reset();
    close(tty_);
  }

  Platform platform() override {
    return {*this, *this, clock_, *sound_, interactive_, startCursor_, startTime_};
  }

  void present(const Cells& cells, const CursorView& cursor,
               const ScreenHistory& history) override {
    frame_ = cells;
    cursor_ = cursor;
    hasFrame_ = true;
    handleSignals();
    if (redraw_) renderer_.invalidate();  // resized or resumed since the last frame
    redraw_ = false;
    if (!fits()) {
      waitUntilFits();
      return;
    }
    draw(history);
  }

  void bell() override { writeAll("\a"); }

  void reportLine(std::string_view line) override {
    if (stdoutIsTerminal_) return;
    std::string text(line);
    text += '\n';
    writeTo(STDOUT_FILENO, text);
  }

  std::vector<Key> waitForKeys(std::optional<Nanos> deadline) override {
    for (;;) {
      refresh();
      bool due = deadline && clock_.now() >= *deadline;
      if (due || !keys_.empty()) {
        pump(clock_.now());  // what has arrived already, without sleeping
        refresh();
        return std::exchange(keys_, {});
      }
      pump(deadline);
    }
  }

 private:
  // Sleeps until input, a signal, a pending Esc resolving or the deadline,
  // then takes in what came.
  void pump(std::optional<Nanos> deadline) {
    std::optional<Nanos> wake = deadline;
    if (auto escape = decoder_.deadline()) wake = wake ? std::min(*wake, *escape) : *escape;
    timespec timeout{};
    if (wake) {
      Nanos left = std::max<Nanos>(0, *wake - clock_.now());
      timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
    }
    pollfd fds[2] = {{tty_, POLLIN, 0}, {guard::wakeFd(), POLLIN, 0}};
    int ready = ppoll(fds, 2, wake ? &timeout : nullptr, nullptr);
    if (ready > 0 && (fds[1].revents & POLLIN)) handleSignals();
    if (ready > 0 && fds[0].revents) readInput(fds[0].revents);
    if (auto escape = decoder_.deadline(); escape && clock_.now() >= *escape)
      take(decoder_.feed({}, clock_.now()));
  }

  void readInput(short revents) {
    char buffer[4096];
    ssize_t n = read(tty_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // Readable but nothing to read, or an error: the terminal has gone.
    if (n <= 0 || (revents & (POLLERR | POLLNVAL))) hangUp();
    take(decoder_.feed({buffer, static_cast<std::size_t>(n)}, clock_.now()));
  }

  void take(DecodedInput input) {
    keys_.insert(keys_.end(), input.keys.begin(), input.keys.end());
    for (const Reply& reply : input.replies) {
      if (reply.kind == Reply::Kind::CursorPosition && !answers_.cursor)
        answers_.cursor = reply.position;
      if (reply.kind == Reply::Kind::DeviceAttributes) answers_.last = true;
    }
    if (input.suspend) suspend();
  }

  // Asks where the cursor is, so that the game starts there and draws over
  // what the terminal shows until its first clear. Keys typed meanwhile stay
  // queued; answers that come too late are dropped by the decoder.
  void askAtStart() {
    decoder_.expectCursorPosition();
    writeAll(kStartQuestions);
    Nanos until = clock_.now() + kAnswerTime;
    while (!answers_.complete() && clock_.now() < until) pump(until);
    // Unanswered: the game takes the whole terminal at its first frame, as
    // it cannot place itself over what is there.
    if (!answers_.cursor) return;
    Position at = *answers_.cursor;
    // On the grid's last row or below it (a taller terminal), the game's
    // first line end would fall off the grid or onto what is there: the
    // terminal scrolls up as a line feed at its bottom would, until the
    // cursor's line is row 24, and the game starts there. For the game this
    // is its print region (rows 1-24) scrolled up by one; on the terminal it
    // also keeps the line the cursor stands on, and pushes the lines it
    // loses at the top into the scrollback, as the shell's own output would.
    if (at.row >= kRows) {
      writeAll("\x1b[999B" + std::string(static_cast<std::size_t>(at.row - (kRows - 1)), '\n') +
               "\x1b[" + std::to_string(kRows - 1) + ';' + std::to_string(at.column) + 'H');
      at.row = kRows - 1;
    }
    startCursor_ = {at.row, std::min(at.column, kColumns + 1)};
    renderer_.drawOver();
  }

  // Resizes, continues after a stop by others, and stop requests.
  void handleSignals() {
    guard::Signals signals = guard::takeSignals();
    if (signals.continued) {
      enterRawMode();
      redraw_ = true;
    }
    if (signals.resized || signals.continued) readSize();
    if (signals.resized) redraw_ = true;
    if (signals.stopAsked) suspend();
  }

  // Brings the screen up to date after a resize or a resume; while the
  // terminal is too small the game is held here.
  void refresh() {
    if (!fits()) {
      waitUntilFits();
    } else if (redraw_ && hasFrame_) {
      renderer_.invalidate();
      draw();
    }
    redraw_ = false;
  }

  void waitUntilFits() {
    bool shown = false;
    while (!fits()) {
      if (!shown || redraw_) {
        std::string message = renderer_.tooSmall(columns_, rows_);
        guard::setFinishSequence(renderer_.finishSequence());
        writeAll(message);
        shown = true;
        redraw_ = false;
      }
      pump(std::nullopt);
      // The player cannot see the game: Ctrl+C ends it as an interrupt.
      if (std::find(keys_.begin(), keys_.end(), Key{KeyKind::Break, 0}) != keys_.end()) {
        raise(SIGINT);
        keys_.erase(std::remove(keys_.begin(), keys_.end(), Key{KeyKind::Break, 0}), keys_.end());
      }
    }
    redraw_ = false;
    if (hasFrame_) {
      renderer_.invalidate();
      draw();
    }
  }

  // The way out is set before the frame goes out: a signal can cut the
  // write short, and the finish must then still end the game's screen.
  void draw(const ScreenHistory& history = {}) {
    std::string bytes = renderer_.render(frame_, cursor_, history);
    guard::setFinishSequence(renderer_.finishSequence());
    writeAll(bytes);
  }

  // Ctrl+Z or SIGTSTP: the terminal goes back to the shell until the
  // program is continued, then everything is drawn again.
  void suspend() {
    if (!guard::canStop()) return;
    writeAll(renderer_.finish());
    guard::setFinishSequence(renderer_.finishSequence());
    tcsetattr(tty_, TCSANOW, &guard::foundModes());
    guard::stopProcess();
    enterRawMode();
    guard::takeSignals();
    readSize();
    redraw_ = true;
  }

  void enterRawMode() {
    termios raw = rawModes(guard::foundModes());
    tcsetattr(tty_, TCSANOW, &raw);
  }

  void readSize() {
    winsize size{};
    if (ioctl(tty_, TIOCGWINSZ, &size) == 0) {
      columns_ = size.ws_col;
      rows_ = size.ws_row;
    }
  }

  // A size of 0 means the terminal does not know its size: assume it fits.
  bool fits() const {
    return (columns_ == 0 || columns_ >= kColumns) && (rows_ == 0 || rows_ >= kRows);
  }

  // The terminal was closed under the program: there is no one to play.
  [[noreturn]] void hangUp() {
    guard::restoreForExit();
    raise(SIGHUP);
    static constexpr char kMessage[] = "vornakester: the terminal was closed\n";
    writeTo(STDERR_FILENO, kMessage);
    _exit(1);
  }

  void writeAll(std::string_view bytes) { writeTo(tty_, bytes); }

  static void writeTo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  int tty_;
  TimeOfDay startTime_;
  SystemClock clock_;
  std::unique_ptr<ToneOutput> sound_;
  std::optional<TerminfoEntry> terminfo_ = readTerminfo();
  VtRenderer renderer_;
  KeyDecoder decoder_;
  std::vector<Key> keys_;
  Cells frame_{};
  CursorView cursor_{};
  bool hasFrame_ = false;
  StartAnswers answers_;
  Position startCursor_{};
  bool redraw_ = false;
  int columns_ = 0;
  int rows_ = 0;
  bool interactive_;
  bool stdoutIsTerminal_;
};

}  // namespace

std::unique_ptr<Session> openSession(std::string& error) {
  // The game's random seed is this moment: nothing before it may take time.
  TimeOfDay startTime = SystemClock().timeOfDay();
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    error = std::string("no terminal to play on (/dev/tty: ") + std::strerror(errno) + ")";
    return nullptr;
  }
  termios found{};
  if (tcgetattr(tty, &found) != 0) {
    error = std::string("/dev/tty is not a terminal: ") + std::strerror(errno);
    close(tty);
    return nullptr;
  }
  if (!guard::install(tty, found, error)) {
    close(tty);
    return nullptr;
  }
  termios raw = rawModes(found);
  if (tcsetattr(tty, TCSANOW, &raw) != 0) {
    error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    guard::uninstall();
    close(tty);
    return nullptr;
  }
  return std::make_unique<TerminalSession>(tty, startTime);
}

}  // namespace platform::terminal
