/*
 * Hands each request to the platform's storage and throws a RunTimeError for a fault it returns,
 * numbered by errorOfFileFault. The caller's source location travels along as where.
 */
#include "console/files.h"

#include "console/run_time_error.h"
#include "console/text_screen.h"

namespace console {

using platform::FileFault;
using Where = std::source_location;

int errorOfFileFault(FileFault fault) {
  switch (fault) {
    case FileFault::None:
      return 0;
    case FileFault::NotFound:
      return 53;
    case FileFault::PathNotFound:
      return 76;
    case FileFault::AccessDenied:
      return 75;
    case FileFault::Locked:
      return 70;
    case FileFault::NoRoomForFile:
      return 67;
    case FileFault::DiskFull:
      return 61;
    case FileFault::NotReady:
      return 71;
    case FileFault::DeviceFault:
      return 25;
    case FileFault::IoError:
      // Leaves the switch for the 57 below, which also serves a value that no case lists.
      break;
  }
  return 57;
}

namespace {

void raiseOnFault(FileFault fault, Where where) {
  if (fault != FileFault::None) throw RunTimeError(errorOfFileFault(fault), where);
}

}  // namespace

std::string Files::readFileStart(const std::string& path, std::size_t limit, Where where) {
  std::string bytes;
  // The call fills bytes and returns the fault together; a fault throws before bytes can be
  // returned.
  raiseOnFault(storage_.readStart(path, limit, bytes), where);
  return bytes;
}

void Files::loadScreenImage(TextScreen& screen, const std::string& name, Where where) {
  std::string bytes;
  raiseOnFault(storage_.readPicture(name, TextScreen::kScreenImageBytes, bytes), where);
  // Reached only after a good read, so a storage fault leaves the screen and its picture name
  // alone. The name is set last, once the image is shown.
  screen.showScreenImage(bytes, where);
  screen.namePicture(name);
}

void Files::ensureFileExists(const std::string& path, Where where) {
  raiseOnFault(storage_.ensureExists(path), where);
}

void Files::replaceFile(const std::string& path, std::string_view bytes, Where where) {
  raiseOnFault(storage_.replace(path, bytes), where);
}

}  // namespace console
