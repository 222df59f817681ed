/*
 * Sorts errno values into the game's faults with one switch; doing matters only for a full disk or
 * quota and for EIO, and unlisted values become IoError.
 */
#include "platform/posix/errno_faults.h"

#include <cerrno>

namespace platform::posix {

using common::Doing;

FileFault faultForErrno(int err, Doing doing) {
  switch (err) {
    case ENOENT:
      return FileFault::NotFound;
    case ENOTDIR:
      return FileFault::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FileFault::AccessDenied;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:
      return FileFault::Locked;
    case ENOSPC:
    case EDQUOT:
      // While creating, it is the new file itself that found no room; otherwise, its data.
      return doing == Doing::Creating ? FileFault::NoRoomForFile : FileFault::DiskFull;
    case EFBIG:
      return FileFault::DiskFull;
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return FileFault::NoRoomForFile;
    case ENXIO:
    case ENODEV:
      return FileFault::NotReady;
    // Reading keeps the general I/O error; writing, it is the disk
    // reporting a write fault.
    case EIO:
      return doing == Doing::Writing ? FileFault::DeviceFault : FileFault::IoError;
    default:
      return FileFault::IoError;
  }
}

}  // namespace platform::posix
