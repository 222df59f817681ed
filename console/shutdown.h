// The program's one way to end: the normal end, the run-time error report and
// the break stop all close files, stop the music and return exit status 0.
#pragma once

#include <functional>
#include <string>

#include "console/key_queue.h"
#include "console/key_wait.h"
#include "console/music_player.h"
#include "console/run_time_error.h"
#include "console/text_screen.h"
#include "platform/platform.h"

namespace console {

class Shutdown {
 public:
  // interactive: standard input and standard output are both the terminal.
  Shutdown(TextScreen& screen, KeyQueue& keys, KeyWait& keyWait, MusicPlayer& music,
           platform::Display& display, bool interactive)
      : screen_(screen),
        keys_(keys),
        keyWait_(keyWait),
        music_(music),
        display_(display),
        interactive_(interactive) {}

  // Runs the program body and ends it as the game ends: returns the exit status.
  int runToEnd(const std::function<void()>& body);

 private:
  void hitAnyKey();
  void showStop(const std::string& text, const std::string& line);
  void stopAndPrompt();
  void report(const RunTimeError& error);

  TextScreen& screen_;
  KeyQueue& keys_;
  KeyWait& keyWait_;
  MusicPlayer& music_;
  platform::Display& display_;
  bool interactive_;
};

}  // namespace console
