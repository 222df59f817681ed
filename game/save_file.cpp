#include "game/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/run_time_error.h"

namespace game {

namespace {

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kQuote = 34;
constexpr std::uint8_t kComma = 44;
constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfFileMark = 26;
constexpr std::size_t kBlockSize = 512;

constexpr mode_t kAnyRead = S_IRUSR | S_IRGRP | S_IROTH;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// The folder a path lies in, for the temporary file and the folder sync.
std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside the save file, removed again unless it was renamed into
// place. Its name holds the process id, so two games in one folder do not
// write into each other's file.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& path) : savePath_(path) {
    for (int attempt = 0;; ++attempt) {
      name_ = path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
      int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        file_ = console::FileHandle(fd);
        return;
      }
      int err = errno;
      if (err != EEXIST || attempt == 99) {
        name_.clear();
        console::throwFileError(err, savePath_);
      }
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }

  int fd() const { return file_.fd(); }

  // Raises the error for err, met while saving; the destructor then removes
  // the file as the error unwinds.
  [[noreturn]] void fail(int err, std::source_location where = std::source_location::current()) {
    console::throwFileError(err, savePath_, where);
  }

  void flushAndClose() {
    if (::fsync(file_.fd()) != 0) fail(errno);
    if (int err = file_.close()) fail(err);
  }

  void renameOverSave() {
    if (::rename(name_.c_str(), savePath_.c_str()) != 0) fail(errno);
    name_.clear();
  }

 private:
  std::string savePath_;
  std::string name_;
  console::FileHandle file_;
};

// Makes the rename itself durable. Not every file system can sync a folder,
// and the new save is in place already, so a failure here is not an error.
void syncFolder(const std::string& path) {
  int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  console::FileHandle folder(fd);
  ::fsync(folder.fd());
}

}  // namespace

void ensureSaveFileExists(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode) || (info.st_mode & kAnyRead) == 0 ||
        (info.st_mode & kAnyWrite) == 0) {
      console::throwFileError(EACCES, path);
    }
  } else if (errno != ENOENT) {
    console::throwFileError(errno, path);
  }
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) console::throwFileError(errno, path);
  console::FileHandle file(fd);
  if (int err = file.close()) console::throwFileError(err, path);
}

std::string formatSaveRecord(const GameState& state) {
  std::string record;
  record += '"' + state.computer + "\",";
  record += std::to_string(state.money) + ',';
  record += '"' + state.scrambler + "\",";
  record += '"' + state.modem + "\",";
  record += std::to_string(state.cardGenerator) + "\r\n";
  return record;
}

int writeAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

void writeSaveFile(const GameState& state, const std::string& path, WriteBytes write) {
  // The new record replaces the old file by a rename, so nothing is deleted
  // first; the file is still checked as deleting it would: gone (53), or
  // read-only or a folder, which cannot be deleted (75).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) console::throwFileError(errno, path);
  if (S_ISDIR(info.st_mode) || (info.st_mode & kAnyWrite) == 0) {
    console::throwFileError(EACCES, path);
  }
  const std::string record = formatSaveRecord(state);
  TemporaryFile temporary(path);
  // The new file keeps the permissions the player gave the old one.
  if (::fchmod(temporary.fd(), info.st_mode & 0777) != 0) temporary.fail(errno);
  if (int err = write(temporary.fd(), record)) temporary.fail(err);
  temporary.flushAndClose();
  temporary.renameOverSave();
  syncFolder(path);
}

SaveFieldReader::SaveFieldReader(std::string_view bytes) : buffer_(bytes), atFileEnd_(true) {}

SaveFieldReader::SaveFieldReader(const console::FileHandle& file, std::string path)
    : file_(&file), path_(std::move(path)) {}

int SaveFieldReader::peek() {
  if (position_ == buffer_.size() && !atFileEnd_) {
    buffer_.resize(kBlockSize);
    std::size_t got = console::readFully(*file_, reinterpret_cast<std::uint8_t*>(buffer_.data()),
                                         kBlockSize, path_);
    buffer_.resize(got);
    position_ = 0;
    atFileEnd_ = got < kBlockSize;
  }
  if (position_ == buffer_.size()) return kEnd;
  auto byte = static_cast<std::uint8_t>(buffer_[position_]);
  return byte == kEndOfFileMark ? kEnd : byte;
}

void SaveFieldReader::skipBlanks() {
  while (peek() == kBlank) advance();
}

void SaveFieldReader::startField() {
  skipBlanks();
  if (peek() == kEnd) throw console::RunTimeError(62);
}

void SaveFieldReader::endField() {
  skipBlanks();
  if (peek() == kComma) {
    advance();
  } else if (peek() == kReturn) {
    advance();
    if (peek() == kLineFeed) advance();
  }
}

std::string SaveFieldReader::readText() {
  startField();
  std::string text;
  if (peek() == kQuote) {
    advance();
    for (int byte = peek(); byte != kEnd && byte != kQuote; byte = peek()) {
      text += static_cast<char>(byte);
      advance();
    }
    if (peek() == kQuote) advance();
  } else {
    for (int byte = peek(); byte != kEnd && byte != kComma && byte != kReturn; byte = peek()) {
      text += static_cast<char>(byte);
      advance();
    }
    text.erase(text.find_last_not_of(static_cast<char>(kBlank)) + 1);
  }
  endField();
  return text;
}

std::int16_t SaveFieldReader::readInteger() {
  startField();
  std::string field;
  for (int byte = peek(); byte != kEnd && byte != kComma && byte != kBlank && byte != kReturn;
       byte = peek()) {
    field += static_cast<char>(byte);
    advance();
  }
  endField();

  std::size_t at = 0;
  bool negative = false;
  if (at < field.size() && (field[at] == '-' || field[at] == '+')) negative = field[at++] == '-';
  long value = 0;
  // Past 32768 the exact size no longer matters: the value is out of range.
  for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
    if (value <= 32768) value = value * 10 + (field[at] - '0');
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) throw console::RunTimeError(6);
  return static_cast<std::int16_t>(value);
}

void readSaveFields(SaveFieldReader& reader, GameState& state) {
  std::string computer = reader.readText();
  std::int16_t money = reader.readInteger();
  std::string scrambler = reader.readText();
  std::string modem = reader.readText();
  std::int16_t cardGenerator = reader.readInteger();
  state.computer = std::move(computer);
  state.money = money;
  state.scrambler = std::move(scrambler);
  state.modem = std::move(modem);
  state.cardGenerator = cardGenerator;
}

void readSaveFile(GameState& state, const std::string& path) {
  console::FileHandle file = console::openForReading(path);
  SaveFieldReader reader(file, path);
  readSaveFields(reader, state);
}

}  // namespace game
