#include "platform/terminal/session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/common/pc_bell.h"
#include "platform/sdl_audio/sound_device.h"
#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/renderer_options.h"
#include "platform/terminal/start_questions.h"
#include "platform/terminal/system_clock.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminfo_keys.h"
#include "platform/terminal/too_small_wait.h"

namespace platform::terminal {

namespace {

// Owns the parts and wires them into the game's display and keyboard.
class TerminalSession final : public Session, public Display, public Keyboard {
 public:
  TerminalSession(int tty, const SessionOptions& options, TimeOfDay startTime)
      : device_(tty),
        startTime_(startTime),
        keyboard_(device_, jobs_, clock_,
                  terminfo_ ? terminalKeyStrings(*terminfo_) : std::vector<KeyString>{}),
        interactive_(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)),
        stdoutIsTerminal_(isatty(STDOUT_FILENO)) {
    guard::silenceStderr();
    sound_ = sdl_audio::openSoundDevice(clock_, {options.muted, options.volume});
    askAtStart(device_, keyboard_, clock_);
    RendererOptions chosen =
        rendererOptions(terminfo_, options.colours, keyboard_.answers(), display_.size().columns);
    if (chosen.asciiGlyphs) guard::setClosingNote(kAsciiGlyphsAdvice);
    display_.useRenderer(std::move(chosen));
    startCursor_ = startAtTheCursor(keyboard_.answers(), display_);
  }

  // The terminal first: the sound device may take a moment to let go.
  ~TerminalSession() override {
    guard::setFinishSequence(display_.finish());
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
  // keep their own bell off; the terminal's bell where none does.
  void bell() override {
    if (sound_->heard()) {
      sound_->bell(common::kPcBell);
    } else {
      display_.bell();
    }
  }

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
      if (due || !keyboard_.keys().empty()) {
        keyboard_.pump(clock_.now());  // what has arrived already, without sleeping
        refresh();
        return keyboard_.keys().takeAll();
      }
      keyboard_.pump(deadline);
    }
  }

 private:
  // Brings the screen up to date after a resize or a resume; while the
  // terminal is too small the game is held here.
  void refresh() {
    if (!display_.fits())
      waitUntilFits(display_, keyboard_);
    else
      display_.redrawIfLost();
  }

  TerminalDevice device_;
  TimeOfDay startTime_;
  SystemClock clock_;
  std::unique_ptr<sdl_audio::SoundDevice> sound_;
  std::optional<TerminfoEntry> terminfo_ = readTerminfo();
  TerminalDisplay display_{device_};
  JobControl jobs_{device_, display_};
  TerminalKeyboard keyboard_;
  Position startCursor_{};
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
