/*
 * Tests the text format of the save record and the life of the save file on a real disk: created
 * empty at start-up, replaced by a save, read by a restore. Formatting and parsing run on strings
 * in memory; the SaveFileTest cases work on files in a temporary current folder, mostly through
 * the shared gFiles. Failures are forced either by swapping a step of the replace or by real
 * conditions such as file modes, size limits, signals and kills of forked children. A save needs
 * something under the file's name already, so a test that expects one to succeed first puts it
 * there.
 */
#include "game/save_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/run_time_error.h"
#include "platform/posix/posix_storage.h"
#include "tests/support/game_harness.h"

namespace {

using game::GameState;

// The desktop's files, in the current folder (the test's TempWorkDir).
platform::posix::PosixStorage gStorage;
console::Files gFiles(gStorage);

// Saves state through a replace whose steps are steps.
void writeSaveWith(const platform::posix::ReplaceSteps& steps, const game::GameState& state) {
  // A storage of its own for this one save, so the swapped steps cannot reach the tests that use
  // gStorage. Steps the caller does not name keep their defaults.
  platform::posix::PosixStorage storage({}, steps);
  console::Files files(storage);
  game::writeSaveFile(files, state);
}

constexpr const char* kNewGameRecord = "\"486 Laptop\",250,\"None\",\"9.6 Baud\",1\r\n";

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // The flush brings a write error out here, where the stream's destructor would drop it. An
  // ASSERT in a helper leaves just the helper, so the calling test still goes on after a failure.
  ASSERT_TRUE(out.flush()) << path;
}

// A file that cannot be opened reads as empty, so an empty result does not prove that the file
// exists; tests that need that also look at namesHere().
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in the current folder, sorted.
std::vector<std::string> namesHere() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives the names in no fixed order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

GameState newGame() {
  GameState state;
  state.computer = "486 Laptop";
  state.money = 250;
  state.scrambler = "None";
  state.modem = "9.6 Baud";
  // The card generator keeps the default of GameState, which has to be 1: the expected new game
  // record ends in ",1".
  return state;
}

GameState stateOf(std::string computer, std::int16_t money, std::string scrambler,
                  std::string modem, std::int16_t cardGenerator) {
  GameState state;
  state.computer = std::move(computer);
  state.money = money;
  state.scrambler = std::move(scrambler);
  state.modem = std::move(modem);
  state.cardGenerator = cardGenerator;
  return state;
}

// Compares just the five fields that go into the record, so other parts of the state cannot make a
// restore look wrong.
void expectSameSavedFields(const GameState& actual, const GameState& expected) {
  EXPECT_EQ(actual.computer, expected.computer);
  EXPECT_EQ(actual.money, expected.money);
  EXPECT_EQ(actual.scrambler, expected.scrambler);
  EXPECT_EQ(actual.modem, expected.modem);
  EXPECT_EQ(actual.cardGenerator, expected.cardGenerator);
}

// The run-time error number that action raised, or nothing.
std::optional<int> errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const console::RunTimeError& error) {
    return error.number();
  }
  return std::nullopt;
}

TEST(SaveRecord, NewGameIsThe38BytesOfTheFileFormat) {
  std::string record = game::formatSaveRecord(newGame());
  EXPECT_EQ(record, kNewGameRecord);
  // The count is 12 for the quoted computer, 3 for the money, 6 and 10 for the other quoted texts,
  // 1 for the last number, 4 commas and the closing CR LF: 38.
  EXPECT_EQ(record.size(), 38u);
}

TEST(SaveRecord, IntegersAreWrittenWithoutBlanks) {
  struct Case {
    std::int16_t money;
    std::int16_t cardGenerator;
    const char* record;
  };
  const Case cases[] = {
      {-5, -1, "\"486 Laptop\",-5,\"None\",\"9.6 Baud\",-1\r\n"},
      {0, 1, "\"486 Laptop\",0,\"None\",\"9.6 Baud\",1\r\n"},
      {-32768, 1, "\"486 Laptop\",-32768,\"None\",\"9.6 Baud\",1\r\n"},
      {32767, 1, "\"486 Laptop\",32767,\"None\",\"9.6 Baud\",1\r\n"},
  };
  for (const Case& c : cases) {
    GameState state = newGame();
    state.money = c.money;
    state.cardGenerator = c.cardGenerator;
    EXPECT_EQ(game::formatSaveRecord(state), c.record) << c.money;
  }
}

TEST(SaveFieldReader, ReadsFieldsByTheFileRules) {
  struct Case {
    const char* name;
    std::string bytes;
    GameState fields;
  };
  const GameState standard = stateOf("486 Laptop", 250, "None", "9.6 Baud", 1);
  // Numbers are read as decimals and then rounded with ties to even, so 25E-1 is 2.5 and gives 2,
  // while 1d2 gives 100. The record in the limit case is 17 bytes long, so kSaveFileLimit - 17
  // blanks make it end exactly at the limit. In the case of a byte after a closing quote, the 7 is
  // taken as the money although no comma stands before it.
  const Case cases[] = {
      {"as written", kNewGameRecord, standard},
      {"blanks around commas", "  \"486 Laptop\" ,  250 , \"None\",\"9.6 Baud\"  ,  1  \r\n",
       standard},
      {"unquoted texts lose their outer blanks", "  486 Laptop  ,250,None ,   9.6 Baud,1",
       standard},
      {"commas and blanks inside quotes", "\"a, b \",-5,\" ,\",\",,\",-1",
       stateOf("a, b ", -5, " ,", ",,", -1)},
      {"CR alone ends a field", "\"486 Laptop\"\r250\r\"None\"\r\"9.6 Baud\"\r1\r", standard},
      {"CR LF ends a field", "486 Laptop\r\n250\r\n\"None\"\r\n9.6 Baud\r\n1\r\n", standard},
      {"fields after the fifth are not read", "\"a\",1,\"b\",\"c\",2,99999999,\"",
       stateOf("a", 1, "b", "c", 2)},
      {"the end mark after the fifth field", std::string("\"a\",1,\"b\",\"c\",2\x1a,junk"),
       stateOf("a", 1, "b", "c", 2)},
      {"the range limits", "\"a\",-32768,\"b\",\"c\",32767", stateOf("a", -32768, "b", "c", 32767)},
      {"plus sign and leading zeros", "\"a\",+0000000000000000250,\"b\",\"c\",-001",
       stateOf("a", 250, "b", "c", -1)},
      {"a number field without digits reads 0", "\"a\",x,\"b\",\"c\",\r\n",
       stateOf("a", 0, "b", "c", 0)},
      {"numbers are decimal: fractions round, ties to even", "\"a\",2.7,\"b\",\"c\",-2.5",
       stateOf("a", 3, "b", "c", -2)},
      {"numbers are decimal: exponents", "\"a\",25E-1,\"b\",\"c\",1d2",
       stateOf("a", 2, "b", "c", 100)},
      {"what follows a number is ignored", "\"a\",12abc,\"b\",\"c\",7E",
       stateOf("a", 12, "b", "c", 7)},
      {"a record that ends at the limit",
       std::string(game::kSaveFileLimit - 17, ' ') + "\"a\",1,\"b\",\"c\",1\r\n",
       stateOf("a", 1, "b", "c", 1)},
      {"a long file is read as far as its fifth field",
       std::string(kNewGameRecord) + std::string(3 * game::kSaveFileLimit, 'x'), standard},
      {"empty quoted texts", "\"\",0,\"\",\"\",0", stateOf("", 0, "", "", 0)},
      {"bytes after a closing quote start the next field", "\"a\"7,\"b\",\"c\",1",
       stateOf("a", 7, "b", "c", 1)},
      {"code page 437 bytes pass through", "\"\xdb\xb0\",1,\"\x80\",\"\xff\",1",
       stateOf("\xdb\xb0", 1, "\x80", "\xff", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::SaveFieldReader reader(c.bytes);
    GameState state;
    game::readSaveFields(reader, state);
    expectSameSavedFields(state, c.fields);
  }
}

TEST(SaveFieldReader, StopsWithTheErrorOfTheFirstBadField) {
  struct Case {
    const char* name;
    std::string bytes;
    int error;
  };
  // Three errors are told apart: 62 when the bytes end too early, 6 when a number does not fit 16
  // bits, 7 when the limit is passed before the fifth field is done. 32767.5 is a 6 because it
  // ties to the even 32768. In the last case kSaveFileLimit - 10 blanks put the limit right behind
  // the comma after "b", so the fourth field is the one that crosses it.
  const Case cases[] = {
      {"empty file", "", 62},
      {"blanks only", "     ", 62},
      {"four fields", "\"a\",1,\"b\",\"c\"\r\n", 62},
      {"fifth field only blanks", "\"a\",1,\"b\",\"c\",   ", 62},
      {"end mark before the fifth field", std::string("\"a\",1,\"b\x1a\",\"c\",1", 17), 62},
      {"an unclosed quote runs to the end", "\"a\",1,\"b\",\"c,1\r\n", 62},
      {"money above the range", "\"a\",32768,\"b\",\"c\",1", 6},
      {"money below the range", "\"a\",-32769,\"b\",\"c\",1", 6},
      {"card generator far out of range", "\"a\",1,\"b\",\"c\",99999999999999999999999", 6},
      {"an exponent past the range", "\"a\",1E5,\"b\",\"c\",1", 6},
      {"a fraction that rounds past the range", "\"a\",1,\"b\",\"c\",32767.5", 6},
      {"the first error wins", "\"a\",40000,\"b\"", 6},
      // More than the game can ever have written.
      {"a text that runs past the limit",
       "\"" + std::string(game::kSaveFileLimit, 'x') + "\",1,\"b\",\"c\",1", 7},
      {"blanks that run past the limit", std::string(game::kSaveFileLimit + 1, ' ') + "1", 7},
      {"a field that ends just past the limit",
       std::string(game::kSaveFileLimit - 10, ' ') + "\"a\",1,\"b\",\"c\",1\r\n", 7},
  };
  for (const Case& c : cases) {
    game::SaveFieldReader reader(c.bytes);
    // Starts from a filled state so that a partial read would show: in many cases "a" is read well
    // before the bad field, and storing it at once would change the computer.
    GameState state = newGame();
    EXPECT_EQ(errorOf([&] { game::readSaveFields(reader, state); }), c.error) << c.name;
    // A failed read leaves the state as it was.
    expectSameSavedFields(state, newGame());
  }
}

class SaveFileTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
  testing_support::TempWorkDir folder;
};

TEST_F(SaveFileTest, StartUpCreatesAMissingFileEmpty) {
  game::ensureSaveFileExists(gFiles);
  EXPECT_EQ(readBytes(game::kSaveFileName), "");
  // The name in the listing is the proof that the file was created; the empty read above would
  // also come from a missing file.
  EXPECT_EQ(namesHere(), std::vector<std::string>{game::kSaveFileName});
}

TEST_F(SaveFileTest, StartUpLeavesAnExistingFileAlone) {
  const std::string bytes = std::string(kNewGameRecord) + "trailing\x1a";
  writeBytes(game::kSaveFileName, bytes);
  // A day-old time makes a rewrite visible even when it puts back the same bytes.
  std::filesystem::file_time_type old =
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(game::kSaveFileName, old);

  game::ensureSaveFileExists(gFiles);
  EXPECT_EQ(readBytes(game::kSaveFileName), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(game::kSaveFileName), old);
}

TEST_F(SaveFileTest, SaveThenRestoreGivesBackTheState) {
  // The third state holds what the quotes must protect: an empty text, a comma inside a text and
  // blanks at both ends. The moneys include both ends of the 16-bit range.
  const GameState states[] = {
      newGame(),
      stateOf("P166 Desktop", -32768, "Super", "Cable", -1),
      stateOf("", 32767, "with, commas", "  blanks  ", 1),
  };
  // A save does not create a missing file but stops with error 53, so start-up has to run first.
  game::ensureSaveFileExists(gFiles);
  for (const GameState& saved : states) {
    game::writeSaveFile(gFiles, saved);
    GameState restored;
    game::readSaveFile(gFiles, restored);
    expectSameSavedFields(restored, saved);
  }
}

TEST_F(SaveFileTest, SavingTwiceLeavesOnlyTheSecondRecord) {
  game::ensureSaveFileExists(gFiles);
  game::writeSaveFile(gFiles, stateOf("P166 Desktop", 12, "Super", "Cable", -1));
  GameState second = newGame();
  second.money = 249;
  game::writeSaveFile(gFiles, second);
  EXPECT_EQ(readBytes(game::kSaveFileName), "\"486 Laptop\",249,\"None\",\"9.6 Baud\",1\r\n");
  EXPECT_EQ(namesHere(), std::vector<std::string>{game::kSaveFileName});
}

TEST_F(SaveFileTest, SavingKeepsThePermissionsOfTheOldFile) {
  game::ensureSaveFileExists(gFiles);
  // 0604 is a mode that a newly created file would hardly get by default, so finding it afterwards
  // means that it was carried over from the old file.
  ASSERT_EQ(::chmod(game::kSaveFileName, 0604), 0);
  game::writeSaveFile(gFiles, newGame());
  struct stat info {};
  ASSERT_EQ(::stat(game::kSaveFileName, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
}

TEST_F(SaveFileTest, ReadsLongFieldsFarIntoTheFile) {
  const std::string longText(3000, 'x');
  // The last field ends at byte 700 + 3002 + 1200 + 15 + 600 + 2 = 5519, so this test also keeps
  // kSaveFileLimit from being set below that. No line end follows it: the end of the file closes
  // the field.
  writeBytes(game::kSaveFileName, std::string(700, ' ') + "\"" + longText + "\"" +
                                      std::string(1200, ' ') + ",-7,None,Cable," +
                                      std::string(600, ' ') + "-1");
  GameState state;
  game::readSaveFile(gFiles, state);
  expectSameSavedFields(state, stateOf(longText, -7, "None", "Cable", -1));
}

// Writes half of the record, then reports that the disk is full.
int writeHalfThenFull(int fd, std::string_view bytes) {
  // Half of the bytes really reach the file, 19 of the 38 of a new game, so the failed save has a
  // partly written temporary file to clean up. A write step returns its error number.
  platform::posix::writeAllBytes(fd, bytes.substr(0, bytes.size() / 2));
  return ENOSPC;
}

int failWithIoError(int, std::string_view) { return EIO; }

int noRoomForAFile(const char*) {
  // Unlike a write step, the create step reports as open does, with -1 and errno. The same ENOSPC
  // gives error 67 here and 61 when it comes from the write.
  errno = ENOSPC;
  return -1;
}

// What a failure case starts from: no save file; a folder, a named pipe, a
// link to an endless device or a socket of its name; or a file with these
// bytes and permission bits.
struct SaveFileBefore {
  // The cases fill this struct by position, so the order of kind, bytes and mode matters.
  enum Kind { Nothing, Folder, Pipe, LinkToZero, Socket, File } kind = Nothing;
  std::string bytes;
  mode_t mode = 0644;

  void make() const {
    if (kind == Folder) std::filesystem::create_directory(game::kSaveFileName);
    if (kind == Pipe) {
      ASSERT_EQ(::mkfifo(game::kSaveFileName, 0644), 0);
    }
    if (kind == LinkToZero) std::filesystem::create_symlink("/dev/zero", game::kSaveFileName);
    if (kind == Socket) {
      int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(listening, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, game::kSaveFileName);
      // It is bind that puts the socket's name into the folder, and the name stays there after the
      // descriptor is closed.
      ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ::close(listening);
    }
    if (kind != File) return;
    // The bytes go in before the mode is set, because a file that is already 0444 could not be
    // opened for writing.
    writeBytes(game::kSaveFileName, bytes);
    ::chmod(game::kSaveFileName, mode);
  }
  // Checks that the failure changed nothing.
  void expectUnchanged() const {
    // symlink_status looks at the link itself; following it would report the device behind
    // /dev/zero. For Nothing all five checks expect false, so the name must still be absent.
    auto status = std::filesystem::symlink_status(game::kSaveFileName);
    EXPECT_EQ(std::filesystem::is_directory(status), kind == Folder);
    EXPECT_EQ(std::filesystem::is_fifo(status), kind == Pipe);
    EXPECT_EQ(std::filesystem::is_symlink(status), kind == LinkToZero);
    EXPECT_EQ(std::filesystem::is_socket(status), kind == Socket);
    EXPECT_EQ(std::filesystem::is_regular_file(status), kind == File);
    // Reading stops here for the other kinds: opening the pipe would wait for a writer and the
    // device never ends. For a file the mode is opened up first, since a case may have left it
    // write-only.
    if (kind != File) return;
    ::chmod(game::kSaveFileName, 0644);
    EXPECT_EQ(readBytes(game::kSaveFileName), bytes);
  }
};

// Fails the test by SIGALRM when something blocks for good (an open of a
// named pipe waits for a writer).
struct NothingMayBlock {
  // A process has a single alarm, so these 20 seconds cover everything done while the guard lives,
  // not one case at a time. The destructor cancels it for the tests that follow.
  NothingMayBlock() { ::alarm(20); }
  ~NothingMayBlock() { ::alarm(0); }
};

TEST_F(SaveFileTest, EveryFailureStopsWithItsErrorAndChangesNoFile) {
  const std::string oldSave = "\"P166 Desktop\",77,\"Average\",\"ISDN\",-1\r\n";
  const SaveFileBefore nothing{};
  const auto file = [&](std::string bytes, mode_t mode = 0644) {
    return SaveFileBefore{SaveFileBefore::File, std::move(bytes), mode};
  };
  const GameState saving = newGame();
  const auto save = [&] { game::writeSaveFile(gFiles, saving); };
  const auto restore = [] {
    GameState state;
    game::readSaveFile(gFiles, state);
  };
  const auto startUp = [] { game::ensureSaveFileExists(gFiles); };
  struct Case {
    std::string name;
    SaveFileBefore before;
    std::function<void()> action;
    int error;
  };
  // The same cause can give different errors by the step it hits. A read-only file stops a save
  // with 75 although a rename over it would need just the rights of the folder, so the old file's
  // own mode has to be respected.
  std::vector<Case> cases = {
      {"restore: the empty file of start-up", file(""), restore, 62},
      {"restore: number out of range", file("\"a\",1,\"b\",\"c\",32768\r\n"), restore, 6},
      {"restore: file gone", nothing, restore, 53},
      {"save: file gone", nothing, save, 53},
      {"save: read-only file", file(oldSave, 0444), save, 75},
      {"start-up: read-only file", file(oldSave, 0444), startUp, 75},
      {"start-up: write-only file", file(oldSave, 0222), startUp, 75},
      {"start-up: missing folder in the path", nothing,
       [] { game::ensureSaveFileExists(gFiles, "missing/VORNAKES.SAV"); }, 76},
      {"save: missing folder in the path", nothing,
       [&] { game::writeSaveFile(gFiles, saving, "missing/VORNAKES.SAV"); }, 76},
      {"restore: missing folder in the path", nothing,
       [] {
         GameState state;
         game::readSaveFile(gFiles, state, "missing/VORNAKES.SAV");
       },
       76},
      {"save: the disk fills up", file(oldSave),
       [&] { writeSaveWith({.write = writeHalfThenFull}, saving); }, 61},
      {"save: the disk fails to write", file(oldSave),
       [&] { writeSaveWith({.write = failWithIoError}, saving); }, 25},
      {"save: no room in the folder for the new file", file(oldSave),
       [&] { writeSaveWith({.create = noRoomForAFile}, saving); }, 67},
  };
  // Anything but a regular file under the name is refused by all three, and
  // none of them waits for it.
  const std::pair<const char*, SaveFileBefore> notFiles[] = {
      {"a folder", {SaveFileBefore::Folder, "", 0755}},
      {"a named pipe", {SaveFileBefore::Pipe, "", 0644}},
      {"a link to an endless device", {SaveFileBefore::LinkToZero, "", 0644}},
      {"a socket", {SaveFileBefore::Socket, "", 0644}},
  };
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"restore", restore}, {"save", save}, {"start-up", startUp}};
  // Four kinds of thing and three actions add 12 cases, all with error 75.
  for (const auto& [what, before] : notFiles) {
    for (const auto& [step, action] : steps) {
      cases.push_back({std::string(step) + ": " + what + " of that name", before, action, 75});
    }
  }
  NothingMayBlock guard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all is needed because the case before may have left a folder; on a link it removes
    // the link and not its target.
    std::filesystem::remove_all(game::kSaveFileName);
    c.before.make();
    EXPECT_EQ(errorOf(c.action), c.error);
    c.before.expectUnchanged();
    // No temporary file is left behind.
    for (const std::string& name : namesHere()) EXPECT_EQ(name, game::kSaveFileName);
  }
}

// A 100 MB save file is read no further than a save can reach: one that holds
// a record first restores it, one without stops with error 7.
TEST_F(SaveFileTest, AHugeFileIsNotReadWhole) {
  // 100 << 20 is 104857600 bytes. The truncate below extends the file with zero bytes, which the
  // file system need not store, so the test stays quick.
  constexpr off_t kHundredMegabytes = 100 << 20;
  const GameState saved = stateOf("P166 Desktop", -7, "Super", "Cable", -1);
  struct Case {
    const char* name;
    std::string start;
    std::optional<int> error;
  };
  const Case cases[] = {
      {"a record, then zero bytes", game::formatSaveRecord(saved), std::nullopt},
      {"zero bytes only", "", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(game::kSaveFileName, c.start);
    ASSERT_EQ(::truncate(game::kSaveFileName, kHundredMegabytes), 0);
    GameState restored;
    long before = testing_support::bytesReadSoFar();
    EXPECT_EQ(errorOf([&] { game::readSaveFile(gFiles, restored); }), c.error);
    // The allowance is 1 << 20 bytes, a hundredth of the file, which leaves room for buffering but
    // not for reading it whole.
    EXPECT_LT(testing_support::bytesReadSoFar() - before, 1 << 20);
    if (!c.error) expectSameSavedFields(restored, saved);
  }
}

// A real write past the file size limit (EFBIG, as a full disk would give
// ENOSPC) in the middle of the record.
TEST_F(SaveFileTest, AWriteThatRunsOutOfRoomStopsWithDiskFull) {
  const std::string oldSave = "\"P166 Desktop\",77,\"Average\",\"ISDN\",-1\r\n";
  writeBytes(game::kSaveFileName, oldSave);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ would end the test program; with the signal ignored, the write
  // fails with EFBIG instead.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. The record has
  // 38 bytes, so the write runs out of room after 20.
  small.rlim_cur = 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked after the limit and the handler are back, so that the output of
  // a failing check is not itself cut by the limit.
  std::optional<int> error = errorOf([] { game::writeSaveFile(gFiles, newGame()); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(error, 61);
  EXPECT_EQ(readBytes(game::kSaveFileName), oldSave);
  EXPECT_EQ(namesHere(), std::vector<std::string>{game::kSaveFileName});
}

// A save killed at any moment leaves the old record or the new one, never a
// mix or a cut one.
TEST_F(SaveFileTest, ASaveKilledAtAnyMomentLeavesAWholeRecord) {
  const GameState first = stateOf("486 Laptop", 250, "None", "9.6 Baud", 1);
  // The two records differ in length as well, 42 bytes against 38, so one written over the other
  // or cut short matches neither.
  const GameState second = stateOf("P166 Desktop", -12345, "Super", "Cable", -1);
  const std::string records[] = {game::formatSaveRecord(first), game::formatSaveRecord(second)};
  // Kill within the time of a few saves, however fast this disk syncs.
  writeBytes(game::kSaveFileName, records[0]);
  const auto started = std::chrono::steady_clock::now();
  for (int n = 0; n < 10; ++n) game::writeSaveFile(gFiles, n % 2 == 0 ? second : first);
  const auto tenSaves = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now() - started);
  writeBytes(game::kSaveFileName, records[0]);
  // The fixed seed repeats the same random draws in each run, though the moment a kill lands still
  // depends on the scheduler.
  std::mt19937 random(20240601);
  // The longest pause is the time of five saves: if ten take 20 ms, the kill comes 0 to 10 ms
  // after the child's first save.
  std::uniform_int_distribution<long> pause(0, tenSaves.count() / 2);  // nanoseconds
  int seenSecond = 0;
  for (int round = 0; round < 150; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      // The child must not let an exception unwind into the test framework it was forked from. It
      // exits with 1 instead, which the parent notices because the child was then not ended by a
      // signal.
      try {
        for (long n = 0;; ++n) {
          game::writeSaveFile(gFiles, n % 2 == 0 ? second : first);
          // The byte is sent after the first save, when the file holds the second record. The ! is
          // there because some compilers warn about an ignored result even behind a cast to void.
          if (n == 0) (void)!::write(ready[1], "x", 1);
        }
      } catch (...) {
        ::_exit(1);
      }
    }
    ::close(ready[1]);
    // With the parent's write end closed, a child that dies early ends the read with 0 bytes and
    // fails the test instead of leaving it waiting.
    char byte = 0;
    // Wait until the child has saved once, then kill it a moment later.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    timespec moment{0, pause(random)};
    ::nanosleep(&moment, nullptr);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child also makes sure that it can no longer touch the file when it is read
    // below. The folder's names are not checked here, as a process killed outright cannot remove
    // its temporary file.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own";

    const std::string bytes = readBytes(game::kSaveFileName);
    ASSERT_TRUE(bytes == records[0] || bytes == records[1]) << "round " << round << ": " << bytes;
    seenSecond += bytes == records[1];
    GameState restored;
    game::readSaveFile(gFiles, restored);
    expectSameSavedFields(restored, bytes == records[0] ? first : second);
  }
  // The kills landed at different points of the loop.
  EXPECT_GT(seenSecond, 0);
  // Both bounds are needed: 0 or 150 would mean that the kills had always found the same record.
  EXPECT_LT(seenSecond, 150);
}

// The pipes through which a saving child, in the middle of its write, waits
// for the test to send it a signal.
struct MidSave {
  int inside[2];
  int go[2];
  bool fail;
} gMidSave;

// Tells the test that the temporary file is being written, waits for it, then
// writes the record, or fails as a full disk.
int writeOnceTheTestSays(int fd, std::string_view bytes) {
  char byte = 'x';
  (void)!::write(gMidSave.inside[1], &byte, 1);
  (void)!::read(gMidSave.go[0], &byte, 1);
  // In the failing case nothing is written, so the save has an empty temporary file to remove.
  return gMidSave.fail ? ENOSPC : platform::posix::writeAllBytes(fd, bytes);
}

// A signal that would end the program arrives in the middle of a save: the
// save is finished (or fails and cleans up) first, and the signal then ends
// the program with no temporary file left behind.
TEST_F(SaveFileTest, ASignalDuringASaveTakesEffectOnceTheSaveIsDone) {
  const GameState saving = stateOf("P166 Desktop", -12345, "Super", "Cable", -1);
  const std::string oldSave = game::formatSaveRecord(newGame());
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    for (bool fail : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (fail ? ", the write failing" : ""));
      writeBytes(game::kSaveFileName, oldSave);
      ASSERT_EQ(::pipe(gMidSave.inside), 0);
      ASSERT_EQ(::pipe(gMidSave.go), 0);
      gMidSave.fail = fail;
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // SIGQUIT may leave a core file in the current folder, which would upset the check of the
        // names.
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        try {
          // The error of a failing save is swallowed so that the child goes on to _exit(0). It
          // should not get that far: the held-back signal has to end it as the save finishes, and
          // a normal exit fails the check below.
          writeSaveWith({.write = writeOnceTheTestSays}, saving);
        } catch (...) {
        }
        ::_exit(0);
      }
      char byte = 0;
      ASSERT_EQ(::read(gMidSave.inside[0], &byte, 1), 1);
      EXPECT_EQ(namesHere().size(), 2u) << "the temporary file is there while the save writes";
      // The order matters: the child is blocked inside its write when the signal is sent, and the
      // byte that lets it go on follows after. A signal that took effect at once would leave the
      // temporary file behind.
      ASSERT_EQ(::kill(child, signal), 0);
      ASSERT_EQ(::write(gMidSave.go[1], &byte, 1), 1);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      for (int fd : {gMidSave.inside[0], gMidSave.inside[1], gMidSave.go[0], gMidSave.go[1]}) {
        ::close(fd);
      }

      // The signal that ends the child must be the one that was sent, so a save may delay it but
      // not swallow it.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
      EXPECT_EQ(namesHere(), std::vector<std::string>{game::kSaveFileName});
      EXPECT_EQ(readBytes(game::kSaveFileName), fail ? oldSave : game::formatSaveRecord(saving));
    }
  }
}

// Start-up removes the temporary files of saves whose process is gone (a
// save killed outright), and only those.
TEST_F(SaveFileTest, StartUpRemovesTheTemporaryFilesOfSavesThatDied) {
  // A child that has ended and been waited for gives a process number that no longer belongs to a
  // running process.
  pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string deadPid = std::to_string(dead);
  const std::string livePid = std::to_string(::getpid());
  std::filesystem::create_directory("sub");
  struct Case {
    std::string name;
    bool removed;
  };
  // A name is cleaned up when it is the save file's name, a dot, the number of a dead process, a
  // dash, digits and .tmp, with nothing before or after. The other cases each break one part of
  // this, or belong to the test's own live process or to another folder.
  const Case cases[] = {
      {"VORNAKES.SAV." + deadPid + "-0.tmp", true},
      {"VORNAKES.SAV." + deadPid + "-17.tmp", true},
      {"sub/VORNAKES.SAV." + deadPid + "-0.tmp", false},
      {"VORNAKES.SAV." + livePid + "-0.tmp", false},
      {"VORNAKES.SAV." + deadPid + ".tmp", false},
      {"VORNAKES.SAV." + deadPid + "-0.tmp.old", false},
      {"VORNAKES.SAV." + deadPid + "-x.tmp", false},
      {"VORNAKES.SAV.-" + deadPid + "-0.tmp", false},
      {"OTHER.SAV." + deadPid + "-0.tmp", false},
  };
  for (const Case& c : cases) writeBytes(c.name, "\"a\",1,");

  game::ensureSaveFileExists(gFiles);

  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(c.name), !c.removed) << c.name;
  }
  // The save file's own folder is the one cleaned.
  game::ensureSaveFileExists(gFiles, "sub/VORNAKES.SAV");
  // Index 2 is the file in sub, which the first start-up left alone, so the order of the cases
  // matters here.
  EXPECT_FALSE(std::filesystem::exists(cases[2].name));
}

// A save file that is a symbolic link: start-up creates nothing through it,
// and a save puts the real file in the link's place, leaving alone what the
// link pointed to.
TEST_F(SaveFileTest, ASaveLinkIsReplacedAndNothingIsCreatedThroughIt) {
  const std::string oldSave = "\"P166 Desktop\",77,\"Average\",\"ISDN\",-1\r\n";
  std::filesystem::create_directory("elsewhere");
  struct Case {
    const char* name;
    bool targetThere;
    std::optional<int> restoreError;
  };
  const Case cases[] = {
      {"a link to nothing", false, 53},
      {"a link to a file", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(game::kSaveFileName);
    // Removing the link above does not remove its target, so the target has to go separately or
    // the second case would not start clean.
    std::filesystem::remove("elsewhere/saved");
    if (c.targetThere) writeBytes("elsewhere/saved", oldSave);
    std::filesystem::create_symlink("elsewhere/saved", game::kSaveFileName);

    game::ensureSaveFileExists(gFiles);
    EXPECT_TRUE(std::filesystem::is_symlink(game::kSaveFileName));
    // Opening a dangling link with the flag to create would make the missing target, which is what
    // start-up must avoid.
    EXPECT_EQ(std::filesystem::exists("elsewhere/saved"), c.targetThere);
    GameState restored;
    // Restoring does follow the link: without a target it stops with 53, and with one it reads the
    // old record.
    EXPECT_EQ(errorOf([&] { game::readSaveFile(gFiles, restored); }), c.restoreError);

    // This succeeds even when the link points to nothing, unlike a save with no entry of that name
    // at all.
    game::writeSaveFile(gFiles, newGame());
    EXPECT_FALSE(std::filesystem::is_symlink(game::kSaveFileName));
    EXPECT_EQ(readBytes(game::kSaveFileName), kNewGameRecord);
    EXPECT_EQ(std::filesystem::exists("elsewhere/saved"), c.targetThere);
    if (c.targetThere) {
      EXPECT_EQ(readBytes("elsewhere/saved"), oldSave);
    }
    // The list is in byte order, where the capitals of the save file's name come before the small
    // e.
    EXPECT_EQ(namesHere(), (std::vector<std::string>{game::kSaveFileName, "elsewhere"}));
  }
}

}  // namespace
