/*
 * Turns the game state into one line of text and back. The reader moves one position through the
 * bytes: peek decides what counts as the end, and each field read steps past its own separator, so
 * the next read begins at the next field. Fields carry no names, so formatSaveRecord and
 * readSaveFields must keep the same order.
 */
#include "game/save_file.h"

#include <optional>
#include <utility>

#include "console/number_parse.h"
#include "console/run_time_error.h"

namespace game {

namespace {

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kQuote = 34;
constexpr std::uint8_t kComma = 44;
constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfFileMark = 26;

}  // namespace

void ensureSaveFileExists(console::Files& files, const std::string& path) {
  files.removeStaleTemporaryFiles(path);
  files.ensureFileExists(path);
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

void writeSaveFile(console::Files& files, const GameState& state, const std::string& path) {
  files.replaceFile(path, formatSaveRecord(state));
}

int SaveFieldReader::peek() {
  if (position_ >= bytes_.size()) return kEnd;
  // The end is tested first, so a file of exactly 16384 bytes ends normally, while one byte more
  // raises the error once reading gets there.
  if (position_ >= kSaveFileLimit) throw console::RunTimeError(7);
  auto byte = static_cast<std::uint8_t>(bytes_[position_]);
  return byte == kEndOfFileMark ? kEnd : byte;
}

void SaveFieldReader::skipBlanks() {
  while (peek() == kBlank) advance();
}

void SaveFieldReader::startField() {
  skipBlanks();
  // A separator is not the end: a comma here makes an empty field, not an error.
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
    // For "ISDN  " the last non-blank is at 3, so erasing starts at 4. An empty field gives npos,
    // and npos + 1 is 0.
    text.erase(text.find_last_not_of(static_cast<char>(kBlank)) + 1);
  }
  endField();
  return text;
}

std::int16_t SaveFieldReader::readInteger() {
  startField();
  std::string field;
  // A blank ends a number: from "12 34," this reads 12, endField stops at the 3, and 34 becomes
  // the next field.
  for (int byte = peek(); byte != kEnd && byte != kComma && byte != kBlank && byte != kReturn;
       byte = peek()) {
    field += static_cast<char>(byte);
    advance();
  }
  endField();

  std::optional<std::int16_t> value = console::parseLeadingDecimal(field);
  if (!value) throw console::RunTimeError(6);
  return *value;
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

void readSaveFile(console::Files& files, GameState& state, const std::string& path) {
  // One byte past the limit tells a file that goes on from one that ends there.
  const std::string bytes = files.readFileStart(path, kSaveFileLimit + 1);
  // The reader only views bytes, so bytes must outlive it.
  SaveFieldReader reader(bytes);
  readSaveFields(reader, state);
}

}  // namespace game
