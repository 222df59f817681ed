// The terminal belongs to the platform backend.
#include <termios.h>
