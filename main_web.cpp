// Wires the page's canvas, keys, clock, sound and store to the game.
#include <emscripten.h>

#include <string>

#include "app/run_game.h"
#include "console/console.h"
#include "console/run_time_error.h"
#include "game/save_file.h"
#include "platform/web/web_session.h"
#include "platform/web/web_storage.h"

EM_JS(void, jsGameEnded, (), { vornakesterPage.gameEnded(); });

namespace {

// One session for the page's lifetime: after the game ends the page still
// shows its last screen and answers the test hook.
platform::web::WebSession* session = nullptr;

// A key value is a short name or one character.
char keyBuffer[64];

std::string text;
platform::common::Pixels reference;

// The start of a file the page's "Load save" was given, as much as a restore reads.
char saveBuffer[game::kSaveFileLimit + 1];

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* vornakester_key_buffer() { return keyBuffer; }

EMSCRIPTEN_KEEPALIVE int vornakester_key_down(int ctrl, int alt, int altGraph, int repeat,
                                              int shift) {
  if (!session) return 0;
  keyBuffer[sizeof keyBuffer - 1] = 0;
  return session->keyDown(
             {keyBuffer, ctrl != 0, alt != 0, altGraph != 0, repeat != 0, shift != 0})
             ? 1
             : 0;
}

EMSCRIPTEN_KEEPALIVE const char* vornakester_screen_text() {
  text = session ? session->screenText() : std::string();
  return text.c_str();
}

// The cursor as visible * 10000 + row * 100 + column.
EMSCRIPTEN_KEEPALIVE int vornakester_cursor() {
  if (!session) return 0;
  const platform::CursorView& cursor = session->cursor();
  return (cursor.visible ? 10000 : 0) + cursor.row * 100 + cursor.column;
}

// A file the page's "Load save" was given, checked by the restore's own
// reader: 0 when it takes the file, else the run-time error a restore of it
// would stop with.
EMSCRIPTEN_KEEPALIVE char* vornakester_save_buffer() { return saveBuffer; }

EMSCRIPTEN_KEEPALIVE int vornakester_check_save(int length) {
  game::SaveFieldReader reader(std::string_view(saveBuffer, static_cast<std::size_t>(length)));
  game::GameState state;
  try {
    game::readSaveFields(reader, state);
  } catch (const console::RunTimeError& error) {
    return error.number();
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* vornakester_error_text(int number) {
  text = console::errorText(number);
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* vornakester_reference_pixels() {
  reference = session ? session->referencePixels() : platform::common::Pixels();
  return reference.data();
}
}

int main() {
  static platform::web::WebSession web;
  session = &web;
  static platform::web::WebStorage storage;
  platform::Platform machine = session->platform();
  console::Console console(machine, storage);
  int status = app::runGame(console);
  web.gameEnded();
  jsGameEnded();
  return status;
}
