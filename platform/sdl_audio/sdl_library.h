// SDL2, loaded when the first tone is due rather than with the program, so
// that a game that never plays a tone (or has not yet) pays nothing for SDL
// and the audio systems it brings (PulseAudio, ALSA, their plug-ins).
#pragma once

#include <SDL.h>

namespace platform::sdl_audio {

// The few SDL functions the sound device calls, typed from SDL's header.
struct SdlFunctions {
  decltype(&SDL_SetHint) setHint;
  decltype(&SDL_LogSetOutputFunction) logSetOutputFunction;
  decltype(&SDL_InitSubSystem) initSubSystem;
  decltype(&SDL_QuitSubSystem) quitSubSystem;
  decltype(&SDL_WasInit) wasInit;
  decltype(&SDL_OpenAudioDevice) openAudioDevice;
  decltype(&SDL_PauseAudioDevice) pauseAudioDevice;
  decltype(&SDL_GetAudioDeviceStatus) getAudioDeviceStatus;
  decltype(&SDL_CloseAudioDevice) closeAudioDevice;
  decltype(&SDL_TLSCleanup) tlsCleanup;
};

// Loads SDL on the first call (the same library a window may have loaded
// already) and silences its messages and ALSA's, which would land on the
// game's screen; null when SDL or one of its functions is missing. SDL stays
// loaded to the end of the program. Call it with sdlLock() held.
const SdlFunctions* loadSdl();

}  // namespace platform::sdl_audio
