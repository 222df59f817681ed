#pragma once

#include "platform/common/file_doing.h"
#include "platform/platform.h"

namespace platform::posix {

// The game's fault for errno err met while doing. A missing file (ENOENT)
// is NotFound here; the storage tells a missing folder apart.
FileFault faultForErrno(int err, common::Doing doing);

}  // namespace platform::posix
