#include "platform/windows/window_front_end.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/common/cp437.h"
#include "platform/common/pixel_front_end.h"
#include "platform/common/screen_scale.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/report_line.h"
#include "platform/windows/sound_output.h"

namespace platform::windows {

namespace {

using common::kScreenHeight;
using common::kScreenWidth;

constexpr wchar_t kClassName[] = L"Vornakester";

// Closing the window ends the game at once, from wherever it waits.
struct WindowClosed {};

class WindowSession final : public common::PixelFrontEnd {
 public:
  explicit WindowSession(const common::SoundOptions& sound)
      : sound_(openSoundOutput(clock_, sound)) {}

  ~WindowSession() override {
    sound_.reset();
    if (window_) DestroyWindow(window_);
  }

  bool open(std::string& error) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = onMessage;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    type.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    type.lpszClassName = kClassName;
    RegisterClassExW(&type);
    window_ = CreateWindowExW(0, kClassName, title(), kWindowed, CW_USEDEFAULT, CW_USEDEFAULT,
                              kScreenWidth, kScreenHeight, nullptr, nullptr, instance, this);
    if (!window_) {
      error = "cannot open a window: error " + std::to_string(GetLastError());
      return false;
    }
    fitToDisplay();
    ShowWindow(window_, SW_SHOWNORMAL);
    return true;
  }

  Platform platform() { return {*this, *this, clock_, *sound_, true, {1, 1}, startTime_}; }

  void reportLine(std::string_view line) override { reportToRedirectedOutput(line); }

 private:
  static constexpr DWORD kWindowed = WS_OVERLAPPEDWINDOW;

  void takeEvents(std::vector<Key>& keys) override {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) dispatch(message);
    endIfClosed();
    keys.insert(keys.end(), keys_.begin(), keys_.end());
    keys_.clear();
  }

  void sleep(std::optional<int> milliseconds, std::vector<Key>& keys) override {
    MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds ? static_cast<DWORD>(*milliseconds) : INFINITE,
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    takeEvents(keys);
  }

  void draw() override {
    if (updatePixels()) InvalidateRect(window_, nullptr, FALSE);
  }

  ToneOutput& toneOutput() override { return *sound_; }

  void dispatch(const MSG& message) {
    // Keys are taken from their key-down messages and the characters they
    // type, not translated into menu commands.
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  void endIfClosed() {
    if (closed_) throw WindowClosed{};
  }

  const wchar_t* title() const {
    return sound_->muted() ? L"Vornakester (muted)" : L"Vornakester";
  }

  // The largest whole scale whose window fits the display's work area.
  void fitToDisplay() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT border{0, 0, 0, 0};
    AdjustWindowRectEx(&border, kWindowed, FALSE, 0);
    int extraWidth = border.right - border.left;
    int extraHeight = border.bottom - border.top;
    const RECT& work = monitor.rcWork;
    int workWidth = static_cast<int>(work.right - work.left);
    int workHeight = static_cast<int>(work.bottom - work.top);
    int scale = common::wholeScale(workWidth - extraWidth, workHeight - extraHeight);
    int width = kScreenWidth * scale + extraWidth;
    int height = kScreenHeight * scale + extraHeight;
    SetWindowPos(window_, nullptr, work.left + (workWidth - width) / 2,
                 work.top + (workHeight - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Full screen on the window's display and back, as Alt+Enter does in the
  // console: a borderless window over the whole display.
  void toggleFullScreen() {
    if (!fullScreen_) {
      GetWindowPlacement(window_, &windowed_);
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
      SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
      const RECT& area = monitor.rcMonitor;
      SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_FRAMECHANGED);
    } else {
      SetWindowLongPtrW(window_, GWL_STYLE, kWindowed | WS_VISIBLE);
      SetWindowPlacement(window_, &windowed_);
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    fullScreen_ = !fullScreen_;
    InvalidateRect(window_, nullptr, TRUE);
  }

  void toggleMute() {
    sound_->setMuted(!sound_->muted());
    SetWindowTextW(window_, title());
  }

  // The frame at the largest whole scale the window holds, centred, black
  // around it.
  void paint() {
    PAINTSTRUCT paint;
    HDC device = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    auto [left, top, width, height] =
        common::centredScreen(static_cast<int>(client.right), static_cast<int>(client.bottom));
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT bands[] = {{0, 0, client.right, top},
                    {0, top + height, client.right, client.bottom},
                    {0, top, left, top + height},
                    {left + width, top, client.right, top + height}};
    for (const RECT& band : bands) FillRect(device, &band, black);
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = kScreenWidth;
    bitmap.bmiHeader.biHeight = -kScreenHeight;  // top row first
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;  // 0x00RRGGBB, as the pixel base keeps them
    bitmap.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(device, COLORONCOLOR);
    StretchDIBits(device, left, top, width, height, 0, 0, kScreenWidth, kScreenHeight,
                  screen().pixels().data(), &bitmap, DIB_RGB_COLORS, SRCCOPY);
    EndPaint(window_, &paint);
  }

  // A key-down: the window's own chords, the keys that type nothing (the
  // characters come with WM_CHAR), and Ctrl with a letter.
  void keyDown(WPARAM virtualKey, bool repeat) {
    bool alt = GetKeyState(VK_MENU) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (alt && !ctrl && virtualKey == VK_RETURN) {
      if (!repeat) toggleFullScreen();
      return;
    }
    if (alt && !ctrl && virtualKey == 'M') {
      if (!repeat) toggleMute();
      dropChar_ = true;
      return;
    }
    bool types = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_CHAR) != 0;
    bool named = virtualKey == VK_RETURN || virtualKey == VK_BACK || virtualKey == VK_TAB ||
                 virtualKey == VK_ESCAPE;
    if (types && !named && !(ctrl && !alt)) return;
    KEY_EVENT_RECORD event{};
    event.bKeyDown = TRUE;
    event.wVirtualKeyCode = static_cast<WORD>(virtualKey);
    if (ctrl) event.dwControlKeyState |= LEFT_CTRL_PRESSED;
    if (alt) event.dwControlKeyState |= LEFT_ALT_PRESSED;
    if (std::optional<Key> key = keyFromEvent(event)) keys_.push_back(*key);
  }

  void character(WPARAM typed) {
    if (std::exchange(dropChar_, false)) return;
    // Control characters came as their keys.
    if (typed < 32 || typed == 127 || (typed >= 0xD800 && typed <= 0xDFFF)) return;
    std::optional<std::uint8_t> code = common::unicodeToCp437(static_cast<char32_t>(typed));
    keys_.push_back(code ? characterKey(*code) : Key{KeyKind::Other, 0});
  }

  static LRESULT CALLBACK onMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      auto* created = reinterpret_cast<CREATESTRUCTW*>(l);
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* self = reinterpret_cast<WindowSession*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, w, l);
    switch (message) {
      case WM_CLOSE:
        self->closed_ = true;
        return 0;
      case WM_PAINT:
        self->paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_GETMINMAXINFO: {
        // Never smaller than the frame at a scale of one.
        RECT least{0, 0, kScreenWidth, kScreenHeight};
        AdjustWindowRectEx(&least, kWindowed, FALSE, 0);
        auto* limits = reinterpret_cast<MINMAXINFO*>(l);
        limits->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
        return 0;
      }
      case WM_SIZE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        self->keyDown(w, (l & (1 << 30)) != 0);
        // F10 and Alt alone would enter the window's menu.
        return 0;
      case WM_CHAR:
      case WM_SYSCHAR:
        self->character(w);
        return 0;
      case WM_SYSCOMMAND:
        if ((w & 0xFFF0) == SC_KEYMENU) return 0;
        break;
      default:
        break;
    }
    return DefWindowProcW(window, message, w, l);
  }

  TimeOfDay startTime_ = clock_.timeOfDay();
  std::unique_ptr<SoundOutput> sound_;
  HWND window_ = nullptr;
  WINDOWPLACEMENT windowed_ = [] {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    return placement;
  }();
  std::vector<Key> keys_;
  bool fullScreen_ = false;
  bool closed_ = false;
  bool dropChar_ = false;
};

class WindowFrontEnd final : public common::FrontEnd {
 public:
  std::optional<int> play(const common::FrontEndOptions& options, const common::PlayGame& game,
                          std::string& error) override {
    // A console of the program's own (a double-click in Explorer) goes: the
    // game is in the window.
    FreeConsole();
    // Pixels of the display's own, so that whole scales stay sharp and
    // square where Windows would otherwise stretch the window for its
    // display scaling.
    SetProcessDPIAware();
    WindowSession session(options.sound);
    if (!session.open(error)) return std::nullopt;
    try {
      return game(session.platform());
    } catch (const WindowClosed&) {
      return 0;
    }
  }
};

}  // namespace

std::unique_ptr<common::FrontEnd> windowFrontEnd(std::string&) {
  return std::make_unique<WindowFrontEnd>();
}

}  // namespace platform::windows
