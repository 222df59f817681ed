// The save file VORNAKES.SAV: one line of five comma-separated fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/files.h"
#include "game/game_state.h"

namespace game {

inline constexpr const char* kSaveFileName = "VORNAKES.SAV";

// Start-up: creates the file empty when missing, leaves it alone otherwise.
// Opening for appending needs read and write access, so a save file without
// any read or any write permission bit is refused (error 75) even as root,
// as a read-only file was on the game's first platform.
void ensureSaveFileExists(const std::string& path = kSaveFileName);

// The record: "486 Laptop",250,"None","9.6 Baud",1 and CR LF. Texts are
// written as they are, without escaping.
std::string formatSaveRecord(const GameState& state);

// Writes all of bytes to fd; returns 0, or the errno that stopped it (ENOSPC
// for a write that made no progress).
int writeAllBytes(int fd, std::string_view bytes);
using WriteBytes = int (*)(int fd, std::string_view bytes);

// Replaces the save file with the record of state. The file must already be
// there (53 when it has gone) and be writable (75); the record goes to a
// temporary file in the same folder, is flushed to the disk and renamed over
// the old one, so a save that fails keeps the game saved before it. Any
// failure removes the temporary file and raises its run-time error.
void writeSaveFile(const GameState& state, const std::string& path = kSaveFileName,
                   WriteBytes write = writeAllBytes);

// Reads the fields of a save file from its first byte. A byte 26 (Ctrl+Z)
// ends the file like its real end. Reads the file in blocks, only as far as
// the fields asked for reach.
class SaveFieldReader {
 public:
  // Over bytes in memory.
  explicit SaveFieldReader(std::string_view bytes);
  // Over an open file, named for its errors.
  SaveFieldReader(const console::FileHandle& file, std::string path);

  // Quoted: every byte up to the next quote or the end. Unquoted: up to the
  // next comma or CR, blanks at both ends removed.
  std::string readText();
  // Up to the next comma, blank or CR: an optional sign and decimal digits;
  // anything after the digits is ignored and a field without digits reads
  // as 0. Outside -32768 to 32767 raises error 6.
  std::int16_t readInteger();

 private:
  static constexpr int kEnd = -1;
  int peek();
  void advance() { ++position_; }
  void skipBlanks();
  // Raises error 62 when only blanks are left.
  void startField();
  // Blanks, then one comma, or CR and an LF after it; anything else stays.
  void endField();

  const console::FileHandle* file_ = nullptr;
  std::string path_;
  std::string buffer_;
  std::size_t position_ = 0;
  bool atFileEnd_ = false;
};

// Reads the five fields into state, in the order of the record. A failure
// raises its error before state is touched.
void readSaveFields(SaveFieldReader& reader, GameState& state);

// Opens the save file for reading (53 when it has gone) and reads it.
void readSaveFile(GameState& state, const std::string& path = kSaveFileName);

}  // namespace game
