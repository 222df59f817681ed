#include "platform/posix/report_line.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform::posix {

void reportToRedirectedOutput(std::string_view line) {
  if (isatty(STDOUT_FILENO)) return;
  std::string text(line);
  text += '\n';
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace platform::posix
