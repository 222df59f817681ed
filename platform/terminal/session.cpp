#include "platform/terminal/session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/common/pc_bell.h"
#include "platform/common/system_clock.h"
#include "platform/posix/report_line.h"
#include "platform/sdl_audio/sound_device.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/plain_line_renderer.h"
#include "platform/terminal/renderer_options.h"
#include "platform/terminal/start_questions.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminfo_keys.h"
#include "platform/terminal/too_small_wait.h"

namespace platform::terminal {

namespace {

// A storm of size changes (a window being dragged) redraws at most this often.
constexpr Nanos kFrameTime = 1'000'000'000 / 60;

// Owns the parts and wires them into the game's display and keyboard.
class TerminalSession final : public Session, public Display, public Keyboard {
 public:
  TerminalSession(int tty, const SessionOptions& options, TimeOfDay startTime)
      : device_(tty),
        startTime_(startTime),
        keyboard_(device_, jobs_, clock_,
                  terminfo_ ? terminalKeyStrings(*terminfo_) : std::vector<KeyString>{}),
        interactive_(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    guard::silenceStderr();
    sound_ = sdl_audio::openSoundDevice(clock_, options.chosen.sound);
    std::optional<std::string> notice = plainTerminalNotice(std::getenv("TERM"));
    if (options.screenReader || notice) {
      // No questions, no modes: nothing but lines goes to the terminal.
      display_.usePlainLines({!utf8Locale(), notice.has_value()});
      if (notice) display_.write(*notice + "\r\n");
      return;
    }
    askAtStart(device_, keyboard_, clock_, coloursToAsk(terminfo_));
    RendererOptions chosen = rendererOptions(terminfo_, options.chosen.colours, keyboard_.answers(),
                                             display_.size().columns);
    bool ascii = chosen.asciiGlyphs;
    display_.useRenderer(std::move(chosen));
    if (ascii) display_.setClosingNote(kAsciiGlyphsAdvice);
    startCursor_ = startAtTheCursor(keyboard_.answers(), display_);
  }

  // The terminal first: the sound device may take a moment to let go.
  ~TerminalSession() override {
    // Plain lines end with the game's last ones, longer than a finish sequence.
    std::string finish = display_.finish();
    if (display_.plainLines()) display_.write(std::exchange(finish, {}));
    guard::setFinishSequence(finish);
    guard::uninstall();
    sound_.reset();
    close(device_.fd());
  }

  Platform platform() override {
    return {*this, *this, clock_, *sound_, interactive_, startCursor_, startTime_};
  }

  void present(const Cells& cells, const CursorView& cursor,
               const ScreenHistory& history) override {
    display_.keep(cells, cursor);
    jobs_.handleSignals();
    if (!display_.fits()) {
      waitUntilFits(display_, keyboard_);
      return;
    }
    display_.drawFrame(history);
  }

  // The PC's bell tone where a sound device plays, since many terminals
  // keep their own bell off; the terminal's bell where none does. Plain
  // lines get both: a screen reader says nothing for a BEL, but a braille
  // display or a terminal can flash on it.
  void bell(Nanos start) override {
    bool heard = sound_->heard();
    if (heard) common::ringPcBell(*sound_, start);
    if (!heard || display_.plainLines()) display_.bell();
  }

  void reportLine(std::string_view line) override { posix::reportToRedirectedOutput(line); }

  std::vector<Key> waitForKeys(std::optional<Nanos> deadline) override {
    for (;;) {
      refresh();
      bool due = deadline && clock_.now() >= *deadline;
      // Plain lines go out as the game is about to sleep: until a key, or
      // for a while (an animation's frame, a tune), as its texts appear.
      if (!deadline) {
        display_.atKeyWait();
      } else if (!due) {
        display_.atPause();
      }
      if (due || !keyboard_.keys().empty()) {
        keyboard_.pump(clock_.now());  // what has arrived already, without sleeping
        refresh();
        std::vector<Key> keys = keyboard_.keys().takeAll();
        display_.keysArrived(keys);
        return keys;
      }
      // A redraw held back by the frame time wakes the wait when it is due.
      std::optional<Nanos> wake = deadline;
      if (display_.redrawDue() && (!wake || *wake > lastRedraw_ + kFrameTime))
        wake = lastRedraw_ + kFrameTime;
      keyboard_.pump(wake);
    }
  }

 private:
  // Brings the screen up to date after a resize or a resume; while the
  // terminal is too small the game is held here.
  void refresh() {
    if (!display_.fits()) {
      waitUntilFits(display_, keyboard_);
    } else if (display_.redrawDue() && clock_.now() >= lastRedraw_ + kFrameTime) {
      display_.redrawIfLost();
      lastRedraw_ = clock_.now();
    }
  }

  TerminalDevice device_;
  TimeOfDay startTime_;
  common::SystemClock clock_;
  std::unique_ptr<sdl_audio::SoundDevice> sound_;
  std::optional<TerminfoEntry> terminfo_ = readTerminfo();
  TerminalDisplay display_{device_};
  JobControl jobs_{device_, display_};
  TerminalKeyboard keyboard_;
  Position startCursor_{};
  Nanos lastRedraw_ = 0;
  bool interactive_;
};

}  // namespace

std::unique_ptr<Session> openSession(std::string& error, const SessionOptions& options) {
  // The game's random seed is this moment: nothing before it may take time.
  TimeOfDay startTime = common::SystemClock().timeOfDay();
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

namespace {

class TerminalFrontEnd final : public common::FrontEnd {
 public:
  explicit TerminalFrontEnd(bool screenReader) : screenReader_(screenReader) {}

  std::optional<int> play(const common::FrontEndOptions& options, const common::PlayGame& game,
                          std::string& error) override {
    auto opened = openSession(error, {options, screenReader_});
    if (!opened) return std::nullopt;
    return game(opened->platform());
  }

 private:
  bool screenReader_;
};

}  // namespace

std::unique_ptr<common::FrontEnd> terminalFrontEnd(std::string&) {
  return std::make_unique<TerminalFrontEnd>(false);
}

std::unique_ptr<common::FrontEnd> screenReaderFrontEnd(std::string&) {
  return std::make_unique<TerminalFrontEnd>(true);
}

}  // namespace platform::terminal
