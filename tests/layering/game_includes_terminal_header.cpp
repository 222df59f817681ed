// The game sees the platform's interface, never a backend.
#include "platform/terminal/session.h"
