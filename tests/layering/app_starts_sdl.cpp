// SDL belongs to the platform backend, even declared by hand.
extern "C" int SDL_Init(unsigned flags);
int startSound() { return SDL_Init(0x10); }
