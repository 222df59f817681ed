// The Windows program: reads the command line as the system gives it (UTF-16,
// as UTF-8 for the game), enters the data folder, then plays the game on the
// front end that launch/'s table chooses.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/run_game.h"
#include "console/console.h"
#include "launch/front_ends.h"
#include "launch/launch.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_storage.h"

int main() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> texts;
  for (int i = 1; wide && i < count; ++i) texts.push_back(platform::windows::narrow(wide[i]));
  LocalFree(wide);
  std::vector<std::string_view> args(texts.begin(), texts.end());
  launch::Launch start = launch::prepareToPlay(args);
  if (start.exitStatus) return *start.exitStatus;
  platform::windows::WindowsStorage storage(start.pictureFolder);
  return launch::playOnFrontEnd(start, [&storage](platform::Platform machine) {
    console::Console console(machine, storage);
    return app::runGame(console);
  });
}
