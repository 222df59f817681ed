#include "platform/posix/report_line.h"

#include <unistd.h>

#include <string>

#include "platform/posix/file_descriptor.h"

namespace platform::posix {

void reportToRedirectedOutput(std::string_view line) {
  if (isatty(STDOUT_FILENO)) return;
  std::string text(line);
  text += '\n';
  writeAllBytes(STDOUT_FILENO, text);  // a report that cannot be written has nowhere else to go
}

}  // namespace platform::posix
