/*
 * Sorts Windows error codes into the game's smaller set of file faults; what was being done
 * matters only for a full disk and for device errors.
 */
#include "platform/windows/error_faults.h"

#include <windows.h>

// Older mingw-w64 headers lack it.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace platform::windows {

FileFault faultForError(unsigned long error, Doing doing) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return FileFault::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
      return FileFault::PathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_INVALID_ACCESS:
      return FileFault::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_USER_MAPPED_FILE:
      return FileFault::Locked;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
      // The same full disk gives NoRoomForFile while a file is being created and DiskFull
      // otherwise.
      return doing == Doing::Creating ? FileFault::NoRoomForFile : FileFault::DiskFull;
    case ERROR_FILE_TOO_LARGE:
      // A file over the size limit is DiskFull even while creating, unlike the codes above.
      return FileFault::DiskFull;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileFault::NoRoomForFile;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_UNIT:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNRECOGNIZED_MEDIA:
      return FileFault::NotReady;
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_IO_DEVICE:
      // ERROR_CRC, for one, is IoError while reading and DeviceFault in any other case.
      return doing == Doing::Reading ? FileFault::IoError : FileFault::DeviceFault;
    default:
      // A code not listed still gives a fault, so the caller needs no case for unknown errors.
      return FileFault::IoError;
  }
}

}  // namespace platform::windows
