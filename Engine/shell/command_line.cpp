/*
 * Sorts the program's arguments: ReadCommandLineRequest decides whether to run, and the other
 * functions find the file arguments, turn one into a save's name and word the usage line.
 */
#include "shell/command_line.h"

#include "platform/os/paths.h"

std::string SavedGameNameFromArgument(std::string_view argument) {
  std::string_view name = platform::BaseName(argument);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  // Cut at the last dot, so "Night.one.sav" gives "Night.one".
  return std::string(name.substr(0, dot));
}

CommandLineRequest ReadCommandLineRequest(const std::vector<std::string>& arguments, std::string& unknown) {
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return CommandLineRequest::Help;
    // A lone "-" is too short to be an option and passes as a file name.
    if (argument.size() > 1 && argument[0] == '-') {
      unknown = argument;
      // The first option met decides: "-x --help" reports "-x".
      return CommandLineRequest::UnknownOption;
    }
  }
  return CommandLineRequest::Run;
}

std::string UsageLine(std::string_view program) {
  return "usage: " + std::string(platform::BaseName(program)) +
         " [SAVED-GAME-FILE]  (the file's base name names a save in the player's saved-games folder: "
         "'any/folder/Lamp Room.sav' loads 'Lamp Room')";
}

std::vector<std::string> ArgumentsAfterOptions(const std::vector<std::string>& arguments) {
  std::vector<std::string> rest;
  bool ended = false;
  for (const std::string& argument : arguments) {
    // A second "--" is kept as an ordinary argument.
    if (argument == "--" && !ended) {
      ended = true;
      continue;
    }
    rest.push_back(argument);
  }
  return rest;
}
