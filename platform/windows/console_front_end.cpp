#include "platform/windows/console_front_end.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/common/cp437.h"
#include "platform/common/pc_palette.h"
#include "platform/common/system_clock.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/report_line.h"
#include "platform/windows/sound_output.h"
#include "platform/windows/wide_text.h"

// Windows 10's (1803 and later); older mingw-w64 headers lack it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform::windows {

namespace {

constexpr short kWidth = static_cast<short>(kColumns);
constexpr short kHeight = static_cast<short>(kRows);

// The exit status of a program ended by Ctrl+C, as Windows gives it.
constexpr UINT kControlCExit = 0xC000013A;

// What the game changes in the console, and the way back: the screen buffer
// the player had (its contents, size and cursor untouched, as the game draws
// in a buffer of its own), the palette, the title and the input modes. Kept
// where the console's control handler and a terminating program find it.
struct ConsoleState {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE playerBuffer = INVALID_HANDLE_VALUE;
  HANDLE gameBuffer = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  std::array<COLORREF, 16> palette{};
  bool paletteChanged = false;
  std::wstring title;
  std::mutex lock;
  bool active = false;
};

ConsoleState gState;

// Puts the console back as the player had it: safe to call more than once,
// and from the control handler's thread.
void restoreConsole() {
  std::lock_guard held(gState.lock);
  if (!gState.active) return;
  gState.active = false;
  if (gState.paletteChanged) {
    // The palette is the console's: set back through the player's buffer.
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (GetConsoleScreenBufferInfoEx(gState.playerBuffer, &info)) {
      std::copy(gState.palette.begin(), gState.palette.end(), info.ColorTable);
      // The call takes the window's size as exclusive of its last row and column.
      ++info.srWindow.Right;
      ++info.srWindow.Bottom;
      SetConsoleScreenBufferInfoEx(gState.playerBuffer, &info);
    }
  }
  SetConsoleActiveScreenBuffer(gState.playerBuffer);
  SetConsoleMode(gState.input, gState.inputMode);
  SetConsoleTitleW(gState.title.c_str());
}

// Ctrl+Break and Ctrl+C, which the console sends as signals with processed
// input on, taken by the control handler for the waiting game (a console that
// gives Ctrl+C as a key event instead is read as the break too).
HANDLE gBreakEvent = nullptr;
std::atomic<int> gBreaks{0};

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      gBreaks.fetch_add(1);
      SetEvent(gBreakEvent);
      return TRUE;
    default:
      // The console is closing, or the session ends: the process ends when
      // this returns, so the player's console is put back first.
      restoreConsole();
      return FALSE;
  }
}

std::terminate_handler gPreviousTerminate = nullptr;

[[noreturn]] void onTerminate() {
  restoreConsole();
  gPreviousTerminate();
  std::abort();
}

COLORREF colourRef(const Rgb& colour) { return RGB(colour.r, colour.g, colour.b); }

// The cursor's height in percent of the cell: the PC's underline (two scan
// lines of sixteen) and its half block for insert.
DWORD cursorHeight(bool insertShape) { return insertShape ? 50 : 13; }

// Writes the screen's cells into a buffer with their top left at corner,
// from row firstRow (1-based) of the screen on.
void writeCells(HANDLE buffer, const Cells& cells, COORD corner, short firstRow = 1) {
  std::array<CHAR_INFO, kRows * kColumns> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].Char.UnicodeChar = static_cast<wchar_t>(common::cp437ToUnicode(cells[i].ch));
    // Bit 7 is the PC's blink; the console has none, so it shows steady.
    out[i].Attributes = static_cast<WORD>(cells[i].attr & 0x7F);
  }
  SMALL_RECT area{corner.X, corner.Y, static_cast<short>(corner.X + kWidth - 1),
                  static_cast<short>(corner.Y + kHeight - firstRow)};
  WriteConsoleOutputW(buffer, out.data(), {kWidth, kHeight}, {0, static_cast<short>(firstRow - 1)},
                      &area);
}

// The game's last screen stays in the player's console once the game has
// ended, on fresh lines below what was there, and the prompt comes on the
// line after it: in a buffer of only 25 rows the screen's top row gives way.
void leaveOnPlayersConsole(const Cells& cells) {
  HANDLE buffer = gState.playerBuffer;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return;
  std::wstring lines(kRows, L'\n');
  if (info.dwCursorPosition.X > 0) lines.insert(0, L"\r\n");
  DWORD wrote = 0;
  WriteConsoleW(buffer, lines.c_str(), static_cast<DWORD>(lines.size()), &wrote, nullptr);
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return;
  short top = static_cast<short>(info.dwCursorPosition.Y - kHeight);
  short firstRow = static_cast<short>(top < 0 ? 1 - top : 1);
  writeCells(buffer, cells, {0, std::max<short>(top, 0)}, firstRow);
  SetConsoleCursorPosition(buffer, {0, info.dwCursorPosition.Y});
}

class ConsoleSession final : public Display, public Keyboard {
 public:
  ConsoleSession(HANDLE input, HANDLE buffer, const common::SoundOptions& sound)
      : input_(input), buffer_(buffer), sound_(openSoundOutput(clock_, sound)) {
    waits_[0] = input_;
    waits_[1] = gBreakEvent;
    waits_[2] = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                       TIMER_ALL_ACCESS);
    // Earlier Windows refuse the high-resolution flag.
    if (!waits_[2]) waits_[2] = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    fits_ = windowFits();
  }

  ~ConsoleSession() override {
    sound_.reset();
    CloseHandle(waits_[2]);
  }

  const Cells& cells() const { return cells_; }

  Platform platform(Position startCursor) {
    return {*this, *this, clock_, *sound_, true, startCursor, startTime_};
  }

  void present(const Cells& cells, const CursorView& cursor, const ScreenHistory&) override {
    cells_ = cells;
    cursor_ = cursor;
    drawn_ = true;
    waitUntilFits();
    draw();
  }

  // The PC's bell tone where a sound device plays; else the console's own
  // bell, a BEL written to it.
  void bell(Nanos start) override {
    if (sound_->heard()) {
      sound_->bell(start);
    } else {
      DWORD wrote = 0;
      WriteConsoleW(buffer_, L"\a", 1, &wrote, nullptr);
    }
  }

  void reportLine(std::string_view line) override { reportToRedirectedOutput(line); }

  std::vector<Key> waitForKeys(std::optional<Nanos> deadline) override {
    for (;;) {
      std::vector<Key> keys = takeEvents();
      waitUntilFits();
      if (!keys.empty() || (deadline && clock_.now() >= *deadline)) return keys;
      sleepUntil(deadline);
    }
  }

 private:
  bool windowFits() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(buffer_, &info)) return true;
    window_ = info.srWindow;
    return info.srWindow.Right - info.srWindow.Left + 1 >= kWidth &&
           info.srWindow.Bottom - info.srWindow.Top + 1 >= kHeight;
  }

  void draw() {
    // The screen at the top left of the console's window.
    writeCells(buffer_, cells_, {window_.Left, window_.Top});
    CONSOLE_CURSOR_INFO shape{cursorHeight(cursor_.insertShape), cursor_.visible};
    SetConsoleCursorInfo(buffer_, &shape);
    short column = static_cast<short>(std::min(cursor_.column, kColumns) - 1);
    SetConsoleCursorPosition(buffer_, {static_cast<short>(window_.Left + column),
                                       static_cast<short>(window_.Top + cursor_.row - 1)});
  }

  void showTooSmall() {
    short width = static_cast<short>(window_.Right - window_.Left + 1);
    std::wstring message = widen(
        "This game needs a console of at least 80 columns by 25 rows; this one has " +
        std::to_string(width) + " columns by " +
        std::to_string(window_.Bottom - window_.Top + 1) +
        " rows. Please make it larger, or press Ctrl+C to quit.");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer_, &info);
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(buffer_, L' ', cells, {0, 0}, &done);
    FillConsoleOutputAttribute(buffer_, 7, cells, {0, 0}, &done);
    CONSOLE_CURSOR_INFO hidden{cursorHeight(false), FALSE};
    SetConsoleCursorInfo(buffer_, &hidden);
    SetConsoleCursorPosition(buffer_, {window_.Left, window_.Top});
    // Wrapped at the window's width by the console itself.
    WriteConsoleW(buffer_, message.c_str(), static_cast<DWORD>(message.size()), &done, nullptr);
  }

  // Holds the game while the console's window is smaller than the screen;
  // Ctrl+C then ends the program, as the player cannot see the game. Other
  // keys wait for it.
  void waitUntilFits() {
    if (fits_) return;
    while (!fits_) {
      showTooSmall();
      resized_ = false;
      while (!resized_) {
        sleepUntil(std::nullopt);
        takeEvents();
        if (std::ranges::any_of(pending_, [](Key key) { return key.kind == KeyKind::Break; })) {
          restoreConsole();
          ExitProcess(kControlCExit);
        }
      }
    }
    if (drawn_) draw();
  }

  // The keys that arrived, without waiting; a resize is seen on the way.
  std::vector<Key> takeEvents() {
    std::vector<Key> keys = std::move(pending_);
    pending_.clear();
    // Reset before the count is taken, so a break that comes in between
    // wakes the next wait.
    ResetEvent(gBreakEvent);
    for (int breaks = gBreaks.exchange(0); breaks > 0; --breaks) keys.push_back({KeyKind::Break});
    DWORD count = 0;
    while (GetNumberOfConsoleInputEvents(input_, &count) && count > 0) {
      std::array<INPUT_RECORD, 64> events{};
      DWORD read = 0;
      if (!ReadConsoleInputW(input_, events.data(), static_cast<DWORD>(events.size()), &read)) {
        break;
      }
      for (DWORD i = 0; i < read; ++i) {
        if (events[i].EventType == KEY_EVENT) {
          std::optional<Key> key = keyFromEvent(events[i].Event.KeyEvent);
          for (WORD n = 0; key && n < std::max<WORD>(1, events[i].Event.KeyEvent.wRepeatCount);
               ++n) {
            keys.push_back(*key);
          }
        } else if (events[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
          onResize();
        }
      }
    }
    if (!fits_) pending_ = std::move(keys);
    return fits_ ? keys : std::vector<Key>{};
  }

  void onResize() {
    bool fitted = fits_;
    SMALL_RECT before = window_;
    fits_ = windowFits();
    resized_ = true;
    bool moved = before.Left != window_.Left || before.Top != window_.Top;
    if (fits_ && fitted && drawn_ && moved) draw();
  }

  // Sleeps in the system until an input event, a break or the deadline.
  void sleepUntil(std::optional<Nanos> deadline) {
    DWORD count = 2;
    if (deadline) {
      Nanos left = std::max<Nanos>(*deadline - clock_.now(), 0);
      LARGE_INTEGER due;
      due.QuadPart = -(left / 100);  // relative, in units of 100 ns
      if (due.QuadPart == 0) return;
      if (SetWaitableTimer(waits_[2], &due, 0, nullptr, nullptr, FALSE)) count = 3;
    }
    WaitForMultipleObjects(count, waits_, FALSE, INFINITE);
    if (count == 3) CancelWaitableTimer(waits_[2]);
  }

  HANDLE input_;
  HANDLE buffer_;
  HANDLE waits_[3]{};
  common::SystemClock clock_;
  TimeOfDay startTime_ = clock_.timeOfDay();
  std::unique_ptr<SoundOutput> sound_;
  Cells cells_{};
  CursorView cursor_{};
  SMALL_RECT window_{};
  std::vector<Key> pending_;
  bool drawn_ = false;
  bool fits_ = true;
  bool resized_ = false;
};

// Takes the console over for the game: a screen buffer of the game's own,
// 80x25, in the PC's palette, under the game's title; false with a reason
// in error where there is no console to take.
bool takeConsole(std::string& error) {
  gState.input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  gState.playerBuffer = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    0, nullptr);
  if (gState.input == INVALID_HANDLE_VALUE || gState.playerBuffer == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(gState.input, &gState.inputMode)) {
    error = "no console to play in: " + errorMessage(GetLastError());
    return false;
  }
  CONSOLE_SCREEN_BUFFER_INFOEX player{};
  player.cbSize = sizeof player;
  GetConsoleScreenBufferInfoEx(gState.playerBuffer, &player);
  std::copy(std::begin(player.ColorTable), std::end(player.ColorTable), gState.palette.begin());
  std::wstring title(1024, L'\0');
  title.resize(GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size())));
  gState.title = title;

  gState.gameBuffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (gState.gameBuffer == INVALID_HANDLE_VALUE) {
    error = "cannot make a screen buffer in the console: " + errorMessage(GetLastError());
    return false;
  }
  gBreakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    std::lock_guard held(gState.lock);
    gState.active = true;
  }
  SetConsoleCtrlHandler(onControl, TRUE);
  gPreviousTerminate = std::set_terminate(onTerminate);

  // The buffer as large as the screen, where the window is at least that
  // large: a console's buffer is never smaller than its window.
  CONSOLE_SCREEN_BUFFER_INFOEX game = player;
  game.dwSize = {std::max<short>(kWidth, static_cast<short>(player.srWindow.Right -
                                                            player.srWindow.Left + 1)),
                 std::max<short>(kHeight, static_cast<short>(player.srWindow.Bottom -
                                                             player.srWindow.Top + 1))};
  game.srWindow = {0, 0, static_cast<short>(game.dwSize.X), static_cast<short>(game.dwSize.Y)};
  game.wAttributes = 7;
  game.dwCursorPosition = {0, 0};
  for (std::size_t i = 0; i < kPcPalette.size(); ++i) {
    game.ColorTable[i] = colourRef(kPcPalette[i]);
  }
  if (SetConsoleScreenBufferInfoEx(gState.gameBuffer, &game)) gState.paletteChanged = true;
  SetConsoleActiveScreenBuffer(gState.gameBuffer);
  // Keys one by one, resizes as events, and no mouse selection that would
  // freeze the output. Processed input makes Ctrl+C the control handler's
  // signal, which the game takes as its break (ReadConsoleInputW still gives
  // every other key as it is typed); without it wine 10 drops a Ctrl+C from a
  // terminal altogether.
  SetConsoleMode(gState.input,
                 ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleTitleW(L"Vornakester");
  return true;
}

class ConsoleFrontEnd final : public common::FrontEnd {
 public:
  std::optional<int> play(const common::FrontEndOptions& options, const common::PlayGame& game,
                          std::string& error) override {
    if (!takeConsole(error)) return std::nullopt;
    int status = 0;
    Cells last{};
    {
      ConsoleSession session(gState.input, gState.gameBuffer, options.sound);
      // The game starts on a cleared screen of its own.
      status = game(session.platform({1, 1}));
      last = session.cells();
    }
    restoreConsole();
    leaveOnPlayersConsole(last);
    return status;
  }
};

}  // namespace

// A console shared with the program that started this one (cmd, PowerShell),
// or one whose window is hidden: a terminal's (Windows Terminal's pseudo
// console, wine's in a Unix terminal). A console made for this program alone,
// in a window of its own, is what a double-click in Explorer gives.
bool startedFromConsole() {
  DWORD processes[2];
  DWORD count = GetConsoleProcessList(processes, 2);
  HWND window = GetConsoleWindow();
  return count > 1 || (count == 1 && (!window || !IsWindowVisible(window)));
}

std::unique_ptr<common::FrontEnd> consoleFrontEnd(std::string&) {
  return std::make_unique<ConsoleFrontEnd>();
}

}  // namespace platform::windows
