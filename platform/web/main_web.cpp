// Wires the page's canvas, keys, clock, sound and store to the game.
#include <emscripten.h>

#include <string>

#include "app/run_game.h"
#include "console/console.h"
#include "platform/web/web_session.h"

EM_JS(void, jsGameEnded, (), { vornakesterPage.gameEnded(); });

namespace {

// One session for the page's lifetime: after the game ends the page still
// shows its last screen and answers the test hook.
platform::web::WebSession* session = nullptr;

// A key value is a short name or one character.
char keyBuffer[64];

std::string text;
platform::common::Pixels reference;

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

EMSCRIPTEN_KEEPALIVE const std::uint32_t* vornakester_reference_pixels() {
  reference = session ? session->referencePixels() : platform::common::Pixels();
  return reference.data();
}
}

int main() {
  static platform::web::WebSession web;
  session = &web;
  platform::Platform machine = session->platform();
  console::Console console(machine);
  int status = app::runGame(console);
  jsGameEnded();
  return status;
}
