// The game sees only the layers below it.
#include "sites/sites.h"
