// SDL belongs to the platform backend.
#include <SDL2/SDL_audio.h>
