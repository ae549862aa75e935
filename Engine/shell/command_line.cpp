#include "shell/command_line.h"

#include "platform/os/paths.h"

std::string SavedGameNameFromArgument(std::string_view argument) {
  std::string_view name = platform::BaseName(argument);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return std::string(name.substr(0, dot));
}
