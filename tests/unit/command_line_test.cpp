/*
 * Checks the command-line parser with two tables, one of argument lists it accepts and one of
 * lists it refuses. Each row goes through parseCommandLine with its own error string: an accepted
 * list must give the expected fields and leave the error empty, a refused one must give no result
 * and the exact message. A new option needs rows in both tables, and a reworded message needs the
 * same change here.
 */
#include "launch/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using launch::CommandLine;
using Action = CommandLine::Action;
constexpr auto kPc = platform::common::ColourMode::Exact;
constexpr auto kAnsi = platform::common::ColourMode::Ansi16;

// Where a folder, colour mode or volume is given twice, the last one counts: `--volume=50
// --volume=60` gives 60. Muting is held apart from the volume, so `--mute` by itself expects muted
// with a volume of 100.
TEST(CommandLine, OptionsGiveWhatToDoAndWhere) {
  struct Case {
    std::vector<std::string_view> args;
    CommandLine expected;
  };
  // A row gives the fields in their declared order and may stop early; what it leaves out keeps
  // CommandLine's defaults. Within the options the colour mode comes first, then the sound as
  // muted and volume.
  const Case cases[] = {
      {{}, {Action::Play, std::nullopt}},
      {{"--help"}, {Action::Help, std::nullopt}},
      {{"-h"}, {Action::Help, std::nullopt}},
      {{"--version"}, {Action::Version, std::nullopt}},
      {{"--version", "--help"}, {Action::Version, std::nullopt}},
      {{"--data-dir", "/media/usb/game"}, {Action::Play, "/media/usb/game"}},
      {{"--data-dir=saves"}, {Action::Play, "saves"}},
      {{"--data-dir", "one", "--data-dir", "two"}, {Action::Play, "two"}},
      // The folder's name is taken as it is, even one that looks like an option.
      {{"--data-dir", "--help"}, {Action::Play, "--help"}},
      {{"--data-dir", "x", "--help"}, {Action::Help, "x"}},
      {{"--colours=vga"}, {Action::Play, std::nullopt, "", {kPc}}},
      {{"--colours", "ansi"}, {Action::Play, std::nullopt, "", {kAnsi}}},
      {{"--colours=ansi", "--colours=vga"}, {Action::Play, std::nullopt, "", {kPc}}},
      {{"--window"}, {Action::Play, std::nullopt, "--window"}},
      {{"--data-dir", "saves", "--window"}, {Action::Play, "saves", "--window"}},
      {{"--window", "--version"}, {Action::Version, std::nullopt, "--window"}},
      {{"--screen-reader"}, {Action::Play, std::nullopt, "--screen-reader"}},
      {{"--screen-reader", "--colours=ansi"},
       {Action::Play, std::nullopt, "--screen-reader", {kAnsi}}},
      {{"--window", "--window"}, {Action::Play, std::nullopt, "--window"}},
      {{"--mute"}, {Action::Play, std::nullopt, "", {std::nullopt, {true, 100}}}},
      {{"--volume=35"}, {Action::Play, std::nullopt, "", {std::nullopt, {false, 35}}}},
      {{"--volume", "0"}, {Action::Play, std::nullopt, "", {std::nullopt, {false, 0}}}},
      {{"--volume=100", "--mute"}, {Action::Play, std::nullopt, "", {std::nullopt, {true, 100}}}},
      {{"--volume=007"}, {Action::Play, std::nullopt, "", {std::nullopt, {false, 7}}}},
      {{"--volume=50", "--volume=60"},
       {Action::Play, std::nullopt, "", {std::nullopt, {false, 60}}}},
  };
  for (const Case& c : cases) {
    // All rows share the checks below, so the trace is what tells which arguments failed.
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string error;
    std::optional<CommandLine> line = launch::parseCommandLine(c.args, error);
    // ASSERT rather than EXPECT, because the lines after it read through the optional.
    ASSERT_TRUE(line.has_value()) << error;
    // The fields are compared one by one, so a field added to CommandLine goes unchecked until it
    // gets a line here.
    EXPECT_EQ(line->action, c.expected.action);
    EXPECT_EQ(line->dataFolder, c.expected.dataFolder);
    EXPECT_EQ(line->frontEnd, c.expected.frontEnd);
    EXPECT_EQ(line->options.colours, c.expected.options.colours);
    EXPECT_EQ(line->options.sound.muted, c.expected.options.sound.muted);
    EXPECT_EQ(line->options.sound.volume, c.expected.options.sound.volume);
    EXPECT_EQ(error, "");
  }
}

// An early `--help` does not hide a later mistake, so `--help --bogus` is refused. A number's
// spelling matters too: `0100` is refused, though the other table takes `007` as 7.
TEST(CommandLine, MistakesGiveOneLineNamingThem) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-"}, "unknown option '-'"},
      {{"--data-dir"}, "option '--data-dir' needs a folder"},
      {{"--data-dir="}, "option '--data-dir' needs a folder, not an empty name"},
      {{"--data-dir", ""}, "option '--data-dir' needs a folder, not an empty name"},
      {{"saves"}, "unexpected argument 'saves'"},
      // A mistake wins over --help, wherever it stands.
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
      {{"--datadir", "x"}, "unknown option '--datadir'"},
      {{"--window=yes"}, "unknown option '--window=yes'"},
      {{"--colours"}, "option '--colours' needs vga or ansi"},
      {{"--colours=VGA"}, "option '--colours' takes vga or ansi, not 'VGA'"},
      {{"--colours="}, "option '--colours' takes vga or ansi, not ''"},
      {{"--colors=vga"}, "unknown option '--colors=vga'"},
      {{"--window", "--screen-reader"},
       "options '--window' and '--screen-reader' do not go together: the game plays on one of "
       "them"},
      {{"--volume"}, "option '--volume' needs a number from 0 to 100"},
      {{"--volume=101"}, "option '--volume' takes a number from 0 to 100, not '101'"},
      {{"--volume=-1"}, "option '--volume' takes a number from 0 to 100, not '-1'"},
      {{"--volume=50%"}, "option '--volume' takes a number from 0 to 100, not '50%'"},
      {{"--volume="}, "option '--volume' takes a number from 0 to 100, not ''"},
      {{"--volume=0100"}, "option '--volume' takes a number from 0 to 100, not '0100'"},
      {{"--mute=yes"}, "unknown option '--mute=yes'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Fresh for each row, so a message left by the row before cannot satisfy the comparison.
    std::string error;
    // No value is read from the result, so EXPECT is enough and the remaining rows still run.
    EXPECT_FALSE(launch::parseCommandLine(c.args, error).has_value());
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
