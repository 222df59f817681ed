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

// Start-up: creates the file empty when missing, leaves it alone otherwise
// (as console::Files::ensureFileExists), and first removes the temporary
// files that saves killed outright left beside it.
void ensureSaveFileExists(console::Files& files, const std::string& path = kSaveFileName);

// The record: "486 Laptop",250,"None","9.6 Baud",1 and CR LF. Texts are
// written as they are, without escaping.
std::string formatSaveRecord(const GameState& state);

// Replaces the save file with the record of state (console::Files::replaceFile),
// so a save that fails keeps the game saved before it.
void writeSaveFile(console::Files& files, const GameState& state,
                   const std::string& path = kSaveFileName);

// The most of a save file that is read. The game's own record is well under
// 100 bytes; this leaves plenty of room for one edited by hand, while a huge
// file, or one that never ends, is not read whole.
inline constexpr std::size_t kSaveFileLimit = 16 * 1024;

// Reads the fields of a save file from its first byte. A byte 26 (Ctrl+Z)
// ends the file like its real end. A field that reaches past the first
// kSaveFileLimit bytes raises error 7, as more than the game can hold.
class SaveFieldReader {
 public:
  explicit SaveFieldReader(std::string_view bytes) : bytes_(bytes) {}

  // Quoted: every byte up to the next quote or the end. Unquoted: up to the
  // next comma or CR, blanks at both ends removed.
  std::string readText();
  // Up to the next comma, blank or CR, read as a decimal number as an entry
  // is (2.7 gives 3); anything after the number is ignored and a field that
  // does not start with one reads as 0. Outside -32768 to 32767 raises
  // error 6.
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

  std::string_view bytes_;
  std::size_t position_ = 0;
};

// Reads the five fields into state, in the order of the record. A failure
// raises its error before state is touched.
void readSaveFields(SaveFieldReader& reader, GameState& state);

// Reads the save file (53 when it has gone).
void readSaveFile(console::Files& files, GameState& state, const std::string& path = kSaveFileName);

}  // namespace game
