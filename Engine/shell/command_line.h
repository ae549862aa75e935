#pragma once
// The saved game a player asks for by starting the program with a save file
// ("game '/home/me/Saves/My Save.sav'").

#include <string>
#include <string_view>
#include <vector>

// What the command line asks for: to run (with or without a saved game), the
// usage line, or nothing it knows (an option it does not have).
enum class CommandLineRequest { Run, Help, UnknownOption };

// Options start with '-'; "--" ends them, so that a save file whose name
// starts with '-' can still be named. An option not known is put in `unknown`.
CommandLineRequest ReadCommandLineRequest(const std::vector<std::string>& arguments, std::string& unknown);

// The usage line for the program named `program`.
std::string UsageLine(std::string_view program);

// The arguments without the "--" that ends the options.
std::vector<std::string> ArgumentsAfterOptions(const std::vector<std::string>& arguments);

// The argument's file name without folder and extension: "/x/My Save.sav"
// gives "My Save". A name without any '.' is no save file and gives "", as
// does a path that ends in a folder separator. Only the last component
// counts, so a '.' in a folder's name never cuts the name.
std::string SavedGameNameFromArgument(std::string_view argument);
