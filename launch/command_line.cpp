/*
 * Turns the argument list into a CommandLine in one pass from left to right, opening no file and
 * printing nothing. The loop tries an argument as help or version, then as a front end's option
 * from the table, then as the remaining options, and the first form that fits takes it. The index
 * k is shared with option(), which moves it past a value given as a separate argument. The first
 * mistake ends the parse with null and one line in error, even when --help came before it.
 */
#include "launch/command_line.h"

#include "launch/front_ends.h"

namespace launch {

namespace {

// Other sends the caller on to its next test; Missing means error is already filled in.
enum class Option { Other, Given, Missing };

// Whether args[k] is the option `name`, as `name value` or `name=value`;
// its value is then in value (for the first form, args[++k]). A missing
// value is a mistake, said in error with what the option needs.
Option option(std::string_view name, std::string_view needs, std::span<const std::string_view> args,
              std::size_t& k, std::string_view& value, std::string& error) {
  std::string_view arg = args[k];
  if (arg == name) {
    if (k + 1 == args.size()) {
      error = "option '" + std::string(name) + "' needs " + std::string(needs);
      return Option::Missing;
    }
    // The next argument is the value whatever it looks like: "--volume --mute" is refused for the
    // value '--mute'.
    value = args[++k];
    return Option::Given;
  }
  // "--volumes=5" also starts with "--volume", but has 's' where '=' must stand, so it is Other.
  if (!arg.starts_with(name) || arg.size() == name.size() || arg[name.size()] != '=')
    return Option::Other;
  value = arg.substr(name.size() + 1);
  return Option::Given;
}

// The entry without an option is passed over, so an empty argument cannot match it.
bool isFrontEndOption(std::string_view arg) {
  for (const FrontEndEntry& entry : frontEnds())
    if (!entry.option.empty() && arg == entry.option) return true;
  return false;
}

// 0 to 100 in decimal digits, nothing else.
std::optional<int> volumePercent(std::string_view text) {
  // At most three digits keeps value below 1000, so it cannot overflow; "007" gives 7 and "101"
  // fails the last test.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 100) return std::nullopt;
  return value;
}

}  // namespace

std::optional<CommandLine> parseCommandLine(std::span<const std::string_view> args,
                                            std::string& error) {
  CommandLine line;
  // Set by the first --help or --version only: "--version --help" shows the version.
  std::optional<CommandLine::Action> asked;
  for (std::size_t k = 0; k < args.size(); ++k) {
    std::string_view arg = args[k];
    std::string_view value;
    if (arg == "--help" || arg == "-h") {
      if (!asked) asked = CommandLine::Action::Help;
    } else if (arg == "--version") {
      if (!asked) asked = CommandLine::Action::Version;
    } else if (isFrontEndOption(arg)) {
      // Two front ends cannot both be played on.
      if (!line.frontEnd.empty() && line.frontEnd != arg) {
        error = "options '" + line.frontEnd + "' and '" + std::string(arg) +
                "' do not go together: the game plays on one of them";
        return std::nullopt;
      }
      line.frontEnd = std::string(arg);
    } else if (Option dataDir = option("--data-dir", "a folder", args, k, value, error);
               dataDir != Option::Other) {
      if (dataDir == Option::Missing) return std::nullopt;
      // Only the folder needs this test, as the checks on colours and volume refuse an empty value
      // themselves.
      if (value.empty()) {
        error = "option '--data-dir' needs a folder, not an empty name";
        return std::nullopt;
      }
      line.dataFolder = std::string(value);
    } else if (Option colours = option("--colours", "vga or ansi", args, k, value, error);
               colours != Option::Other) {
      if (colours == Option::Missing) return std::nullopt;
      if (value == "vga") {
        line.options.colours = platform::common::ColourMode::Exact;
      } else if (value == "ansi") {
        line.options.colours = platform::common::ColourMode::Ansi16;
      } else {
        error = "option '--colours' takes vga or ansi, not '" + std::string(value) + "'";
        return std::nullopt;
      }
    } else if (arg == "--mute") {
      line.options.sound.muted = true;
    } else if (Option volume = option("--volume", "a number from 0 to 100", args, k, value, error);
               volume != Option::Other) {
      if (volume == Option::Missing) return std::nullopt;
      std::optional<int> percent = volumePercent(value);
      if (!percent) {
        error = "option '--volume' takes a number from 0 to 100, not '" + std::string(value) + "'";
        return std::nullopt;
      }
      // A later --volume replaces an earlier one.
      line.options.sound.volume = *percent;
    } else if (arg.starts_with("-")) {
      error = "unknown option '" + std::string(arg) + "'";
      return std::nullopt;
    } else {
      error = "unexpected argument '" + std::string(arg) + "'";
      return std::nullopt;
    }
  }
  if (asked) line.action = *asked;
  return line;
}

}  // namespace launch
