#include "launch/command_line.h"

namespace launch {

std::optional<CommandLine> parseCommandLine(std::span<const std::string_view> args,
                                            std::string& error) {
  constexpr std::string_view kDataDir = "--data-dir";
  CommandLine line;
  std::optional<CommandLine::Action> asked;
  for (std::size_t k = 0; k < args.size(); ++k) {
    std::string_view arg = args[k];
    if (arg == "--help" || arg == "-h") {
      if (!asked) asked = CommandLine::Action::Help;
    } else if (arg == "--version") {
      if (!asked) asked = CommandLine::Action::Version;
    } else if (arg == "--window") {
      line.window = true;
    } else if (arg == kDataDir || arg.starts_with("--data-dir=")) {
      std::string_view folder;
      if (arg == kDataDir) {
        if (k + 1 == args.size()) {
          error = "option '--data-dir' needs a folder";
          return std::nullopt;
        }
        folder = args[++k];
      } else {
        folder = arg.substr(kDataDir.size() + 1);
      }
      if (folder.empty()) {
        error = "option '--data-dir' needs a folder, not an empty name";
        return std::nullopt;
      }
      line.dataFolder = std::string(folder);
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
