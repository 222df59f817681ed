#include "platform/posix/process_setup.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/posix/ending_signals.h"

namespace platform::posix {

namespace {

// Read by the fault handler: plain statics.
std::atomic<const char*> gLoading{nullptr};
struct sigaction gPrevious[NSIG];

// Room for the handler on a stack of its own: the main thread's stack may be
// the one that overflowed.
constexpr std::size_t kSignalStackSize = 64 * 1024;
alignas(16) char gSignalStack[kSignalStackSize];

const char* faultName(int signal) {
  switch (signal) {
    case SIGSEGV: return "a segmentation fault";
    case SIGBUS: return "a bus error";
    case SIGILL: return "an illegal instruction";
    case SIGFPE: return "an arithmetic fault";
    case SIGABRT: return "an abort";
    case SIGTRAP: return "a trace trap";
    case SIGSYS: return "a bad system call";
    default: return "a fault";
  }
}

// A line built in a fixed buffer, cut short rather than overrun.
struct Line {
  char text[1024];
  std::size_t length = 0;
  void add(const char* s) {
    while (*s && length < sizeof text - 1) text[length++] = *s++;
  }
};

std::uintptr_t parseHex(const char*& p) {
  std::uintptr_t value = 0;
  for (;; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') value = value * 16 + static_cast<std::uintptr_t>(c - '0');
    else if (c >= 'a' && c <= 'f') value = value * 16 + static_cast<std::uintptr_t>(c - 'a' + 10);
    else return value;
  }
}

// Whether a line of /proc/self/maps ("start-end perms offset dev inode path")
// maps address from a file; its path then goes to file.
bool lineMaps(const char* line, std::uintptr_t address, char* file, std::size_t room) {
  const char* p = line;
  std::uintptr_t start = parseHex(p);
  if (*p++ != '-') return false;
  std::uintptr_t end = parseHex(p);
  if (address < start || address >= end) return false;
  for (int field = 0; field < 4; ++field) {  // perms, offset, dev, inode
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  while (*p == ' ') ++p;
  if (*p != '/') return false;
  std::size_t n = 0;
  while (p[n] && n < room - 1) {
    file[n] = p[n];
    ++n;
  }
  file[n] = '\0';
  return true;
}

// The file mapped at address, read from /proc/self/maps with system calls
// only. Async-signal-safe.
bool mappedFile(const void* address, char* file, std::size_t room) {
  int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return false;
  char block[4096];
  char line[1024];
  std::size_t length = 0;
  bool found = false;
  ssize_t n;
  while (!found && (n = read(maps, block, sizeof block)) > 0) {
    for (ssize_t i = 0; i < n && !found; ++i) {
      if (block[i] != '\n') {
        if (length < sizeof line - 1) line[length++] = block[i];
        continue;
      }
      line[length] = '\0';
      length = 0;
      found = lineMaps(line, reinterpret_cast<std::uintptr_t>(address), file, room);
    }
  }
  close(maps);
  return found;
}

// One line on standard error, then whoever handled the signal before (the
// default action, or a sanitizer) gets it: a fault recurs when the
// instruction runs again; a signal sent by kill or raise is sent once more.
void onFault(int signal, siginfo_t* info, void*) {
  int saved = errno;
  Line line;
  line.add("vornakester: stopped by ");
  line.add(faultName(signal));
  const char* loading = gLoading.load();
  if (loading) {
    line.add(" while loading ");
    line.add(loading);
  }
  // A bus error at an address mapped from a file: the file is shorter than
  // it says it is.
  char file[512];
  if (signal == SIGBUS && info->si_code > 0 && mappedFile(info->si_addr, file, sizeof file)) {
    line.add(": ");
    line.add(file);
    line.add(" is damaged or cut short");
  } else if (loading) {
    line.add(", which may be damaged");
  }
  line.text[line.length++] = '\n';
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, line.text, line.length);
  sigaction(signal, &gPrevious[signal], nullptr);
  if (info->si_code <= 0) raise(signal);
  errno = saved;
}

// Whether the ELF file at path holds every segment it says it loads: the
// loader maps what the file says, and one cut short faults in the loader
// itself. Empty when it does (or is no ELF file at all, which dlopen
// reports); otherwise why not.
std::string cutShort(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string why;
  struct stat info {};
  Elf64_Ehdr header{};
  if (fstat(fd, &info) == 0 && pread(fd, &header, sizeof header, 0) == sizeof header &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64) {
    const auto size = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t needed = 0;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr segment{};
      std::uint64_t at = header.e_phoff + std::uint64_t{i} * header.e_phentsize;
      if (pread(fd, &segment, sizeof segment, static_cast<off_t>(at)) != sizeof segment) {
        needed = std::max(needed, at + sizeof segment);
        break;
      }
      if (segment.p_type == PT_LOAD) needed = std::max(needed, segment.p_offset + segment.p_filesz);
    }
    if (needed > size)
      why = std::string(path) + " is cut short (" + std::to_string(size) + " of at least " +
            std::to_string(needed) + " bytes)";
  }
  close(fd);
  return why;
}

void useSignalStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  stack_t stack{};
  stack.ss_sp = gSignalStack;
  stack.ss_size = kSignalStackSize;
  sigaltstack(&stack, nullptr);
}

}  // namespace

void prepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as those below it are open.
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) close(null);
  }
  signal(SIGXFSZ, SIG_IGN);
  useSignalStack();
  for (int s : kFaultSignals) {
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigfillset(&action.sa_mask);
    sigaction(s, &action, &gPrevious[s]);
  }
}

void* openLibrary(const char* file, int flags, std::string& error) {
  if (std::strchr(file, '/')) {
    error = cutShort(file);
    if (!error.empty()) return nullptr;
  }
  gLoading = file;
  void* library = dlopen(file, flags);
  gLoading = nullptr;
  if (!library) error = dlerror();
  return library;
}

}  // namespace platform::posix
