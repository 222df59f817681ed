#include "platform/sdl_audio/sdl_library.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <string>

#include "platform/posix/process_setup.h"

namespace platform::sdl_audio {

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// SDL loads ALSA itself when it tries its ALSA driver; loaded first here, it
// keeps ALSA's error messages (a missing sound card, say) off the screen.
void silenceAlsa() {
  std::string error;
  void* alsa = posix::openLibrary("libasound.so.2", RTLD_NOW | RTLD_LOCAL, error);
  if (!alsa) return;
  decltype(&snd_lib_error_set_handler) setHandler = nullptr;
  if (find(alsa, "snd_lib_error_set_handler", setHandler)) setHandler(ignoreAlsaError);
}

const SdlFunctions* load() {
  std::string error;  // no SDL: the game plays silent
  void* sdl = posix::openLibrary("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL, error);
  if (!sdl) return nullptr;
  static SdlFunctions functions{};
  SdlFunctions& f = functions;
  bool found = find(sdl, "SDL_SetHint", f.setHint) &&
               find(sdl, "SDL_LogSetOutputFunction", f.logSetOutputFunction) &&
               find(sdl, "SDL_InitSubSystem", f.initSubSystem) &&
               find(sdl, "SDL_QuitSubSystem", f.quitSubSystem) &&
               find(sdl, "SDL_WasInit", f.wasInit) &&
               find(sdl, "SDL_OpenAudioDevice", f.openAudioDevice) &&
               find(sdl, "SDL_PauseAudioDevice", f.pauseAudioDevice) &&
               find(sdl, "SDL_GetAudioDeviceStatus", f.getAudioDeviceStatus) &&
               find(sdl, "SDL_CloseAudioDevice", f.closeAudioDevice) &&
               find(sdl, "SDL_TLSCleanup", f.tlsCleanup);
  if (!found) return nullptr;  // an SDL too old for the device; it stays loaded, unused
  silenceAlsa();
  f.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  f.logSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  return &functions;
}

}  // namespace

const SdlFunctions* loadSdl() {
  static const SdlFunctions* functions = load();
  return functions;
}

}  // namespace platform::sdl_audio
