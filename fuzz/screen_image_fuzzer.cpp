// Feeds arbitrary picture files to the screen-image loader and checks what
// must hold for every file: a header that does not name the text screen, data
// that would reach past its 4000 bytes, and a file shorter than its header
// says are refused with error 54 and change nothing; an accepted file puts
// exactly its data bytes into the cells and touches nothing else; the file is
// closed either way.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "console/files.h"
#include "console/run_time_error.h"
#include "console/text_screen.h"
#include "fuzz/work_folder.h"
#include "platform/posix/posix_storage.h"

namespace {

// The picture file, in a fresh folder of its own.
std::string kFile;
platform::posix::PosixStorage gStorage;
console::Files gFiles(gStorage);
constexpr std::size_t kScreenBytes = platform::kRows * platform::kColumns * 2;

void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

void writeFile(const std::uint8_t* data, std::size_t size) {
  int fd = ::open(kFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  check(fd >= 0, "picture file created");
  check(::write(fd, data, size) == static_cast<ssize_t>(size), "picture file written");
  ::close(fd);
}

// The lowest free descriptor: the same before and after a load when the
// loader closed its file.
int lowestFreeDescriptor() {
  int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(fd);
  return fd;
}

// A screen whose every byte differs from its neighbours', with cursor,
// colours and region away from their start-up values.
console::TextScreen patternedScreen() {
  std::string image = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  for (std::size_t k = 0; k < kScreenBytes; ++k) image += static_cast<char>(k * 7 % 251);
  writeFile(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  console::TextScreen screen;
  gFiles.loadScreenImage(screen, kFile);
  screen.setForeground(12);
  screen.setPrintRegion(6, 22);
  screen.moveCursor(9, 33);
  return screen;
}

std::uint8_t& byteOf(platform::Cells& cells, std::size_t k) {
  platform::Cell& cell = cells[k / 2];
  return k % 2 == 0 ? cell.ch : cell.attr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dir = fuzz::makeWorkFolder("screen-image-fuzz");
  check(!dir.empty(), "work folder created");
  kFile = dir + "/picture.b";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const console::TextScreen before = patternedScreen();
  console::TextScreen screen = before;
  writeFile(data, size);

  auto field = [&](std::size_t at) {
    return static_cast<std::size_t>(data[at] | data[at + 1] << 8);
  };
  bool refused =
      size < 7 || field(1) != 0xB800 || field(3) + field(5) > kScreenBytes || size - 7 < field(5);

  int freeBefore = lowestFreeDescriptor();
  std::optional<int> error;
  try {
    gFiles.loadScreenImage(screen, kFile);
  } catch (const console::RunTimeError& e) {
    error = e.number();
  }
  check(lowestFreeDescriptor() == freeBefore, "the picture file is closed");
  check(screen.row() == before.row() && screen.column() == before.column() &&
            screen.attribute() == before.attribute() && screen.regionTop() == before.regionTop() &&
            screen.regionBottom() == before.regionBottom(),
        "cursor, colours and region stay");
  if (refused) {
    check(error == 54, "a picture that has no place on the screen is error 54");
    check(screen.cells() == before.cells(), "a refused picture changes no cell");
    return 0;
  }
  check(!error, "a picture that fits the screen is accepted");
  platform::Cells expected = before.cells();
  for (std::size_t k = 0; k < field(5); ++k) byteOf(expected, field(3) + k) = data[7 + k];
  check(screen.cells() == expected, "the data bytes land at their positions and nowhere else");
  return 0;
}
