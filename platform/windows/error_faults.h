#pragma once

#include "platform/common/file_doing.h"
#include "platform/platform.h"

namespace platform::windows {

using common::Doing;

// The game's fault for the Windows error code error met while doing. A
// missing file (ERROR_FILE_NOT_FOUND) is NotFound here; the storage tells a
// missing folder apart.
FileFault faultForError(unsigned long error, Doing doing);

}  // namespace platform::windows
