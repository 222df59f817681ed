// A front end sees the seam and platform/common, never another front end.
#include "platform/terminal/key_decoder.h"
