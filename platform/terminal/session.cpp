#include "platform/terminal/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/common/pc_palette.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/kitty_keys.h"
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
// cursor is; whether it speaks the kitty keyboard protocol; where the cursor
// goes when a code page glyph is written (at the cursor, where the game
// draws first, and then erased, the cursor back where it was); and last its
// device attributes. Every terminal answers the last question, and answers
// in order, so that answer ends the wait at once where the others went
// unanswered; a terminal that answers nothing holds the start for
// kAnswerTime at most.
std::string startQuestions() {
  std::string questions = "\x1b[6n";
  questions += kKittyQuery;
  questions += "\0337";  // DECSC: the cursor saved
  appendUtf8(questions, cp437ToUnicode(kProbeGlyph));
  questions += "\x1b[6n\0338\x1b[2X";  // DECRC: back, and the glyph erased
  questions += "\x1b[c";
  return questions;
}
constexpr Nanos kAnswerTime = 100'000'000;

struct StartAnswers {
  std::vector<Position> positions;  // of the cursor: before the probe glyph, after it
  bool kitty = false;
  bool last = false;  // the device attributes: every answer is in
  // The kitty answer comes before the second position.
  bool complete() const { return last || positions.size() >= 2; }
};

// How many columns the probe glyph moved the cursor; none where the
// terminal did not say, or where the cursor stood too near the right edge
// for two columns to show (columns 0: the width is unknown).
std::optional<int> probeColumns(const StartAnswers& answers, int columns) {
  if (answers.positions.size() < 2) return std::nullopt;
  Position before = answers.positions[0];
  Position after = answers.positions[1];
  if (after.row != before.row || (columns > 0 && before.column + 2 > columns)) return std::nullopt;
  return after.column - before.column;
}

// The locale's character set, as the environment names it.
bool utf8Locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string text(value);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
  }
  return false;
}

std::string_view termName() {
  const char* term = std::getenv("TERM");
  return term ? term : "";
}

// The Linux console prints DECSCUSR instead of obeying it, and OSC strings too.
bool linuxConsole() { return termName().starts_with("linux"); }

// The title is set where the terminal surely takes it: its terminfo entry
// has a status line (hs: kitty, st, tmux, urxvt, alacritty), or it is xterm
// or says it is (GNOME Terminal, Konsole and most others); never on the
// Linux console or a terminal with no entry.
bool terminalTakesTitle(const std::optional<TerminfoEntry>& terminfo) {
  if (!terminfo || linuxConsole()) return false;
  return terminfo->flags.contains("hs") || termName().starts_with("xterm");
}

// OSC 12's colour: the PC's light grey.
std::string cursorColour() {
  Rgb grey = kPcPalette[7];
  char text[32];
  std::snprintf(text, sizeof text, "rgb:%02x/%02x/%02x", grey.r, grey.g, grey.b);
  return text;
}

RendererOptions rendererOptions(const std::optional<TerminfoEntry>& terminfo,
                                const SessionOptions& chosen, const StartAnswers& answers,
                                int columns) {
  RendererOptions options;
  options.cursorShapes = !linuxConsole();
  const char* colorterm = std::getenv("COLORTERM");
  options.exactColours =
      chooseColourMode(chosen.colours, colorterm ? colorterm : "",
                       terminfo ? terminfo->flags : std::set<std::string>{}) == ColourMode::Exact;
  options.asciiGlyphs =
      glyphModeFor(probeColumns(answers, columns), utf8Locale()) == GlyphMode::Ascii;
  // On in this order, off in the reverse one.
  KeypadMode keypad = keypadMode(terminfo);
  options.modesOn = keypad.on;
  options.modesOff = keypad.off;
  auto add = [&](std::string_view on, std::string_view off) {
    options.modesOn += on;
    options.modesOff.insert(0, off);
  };
  if (answers.kitty) add(kKittyPush, kKittyPop);
  // The title is pushed on the terminal's stack of titles, and popped at the end.
  if (terminalTakesTitle(terminfo)) add("\x1b[22;0t\x1b]2;Vornakester\x1b\\", "\x1b[23;0t");
  if (options.exactColours) add("\x1b]12;" + cursorColour() + "\x1b\\", "\x1b]112\x1b\\");
  return options;
}

class TerminalSession final : public Session, public Display, public Keyboard {
 public:
  TerminalSession(int tty, const SessionOptions& options, TimeOfDay startTime)
      : tty_(tty),
        startTime_(startTime),
        decoder_(terminfo_ ? terminalKeyStrings(*terminfo_) : std::vector<KeyString>{}),
        interactive_(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)),
        stdoutIsTerminal_(isatty(STDOUT_FILENO)) {
    readSize();
    guard::silenceStderr();
    sound_ = openSoundDevice(clock_);
    askAtStart();
    RendererOptions chosen = rendererOptions(terminfo_, options, answers_, columns_);
    if (chosen.asciiGlyphs) guard::setClosingNote(kAsciiGlyphsAdvice);
    renderer_ = VtRenderer(std::move(chosen));
    renderer_.setTerminalSize(columns_, rows_);
    startAtTheCursor();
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
    if (input.modifierPressed) keys_.push_back({KeyKind::Modifier, 0});
    for (const Reply& reply : input.replies) {
      switch (reply.kind) {
        case Reply::Kind::CursorPosition:
          answers_.positions.push_back(reply.position);
          break;
        case Reply::Kind::KittyKeyboard:
          answers_.kitty = true;
          break;
        case Reply::Kind::DeviceAttributes:
          answers_.last = true;
          break;
      }
    }
    if (input.suspend) suspend();
  }

  // Asks the start-up questions. Keys typed meanwhile stay queued; answers
  // that come too late are dropped by the decoder.
  void askAtStart() {
    decoder_.expectCursorPosition();
    decoder_.expectCursorPosition();
    writeAll(startQuestions());
    Nanos until = clock_.now() + kAnswerTime;
    while (!answers_.complete() && clock_.now() < until) pump(until);
  }

  // The game starts where the cursor is and draws over what the terminal
  // shows until its first clear. Unanswered, the game takes the whole
  // terminal at its first frame, as it cannot place itself over what is there.
  void startAtTheCursor() {
    if (answers_.positions.empty()) return;
    Position at = answers_.positions.front();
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
    renderer_.setTerminalSize(columns_, rows_);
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

std::unique_ptr<Session> openSession(std::string& error, const SessionOptions& options) {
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
  return std::make_unique<TerminalSession>(tty, options, startTime);
}

}  // namespace platform::terminal
