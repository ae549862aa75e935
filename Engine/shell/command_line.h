#pragma once
// The saved game a player asks for by starting the program with a save file
// ("game '/home/me/Saves/My Save.sav'").

#include <string>
#include <string_view>

// The argument's file name without folder and extension: "/x/My Save.sav"
// gives "My Save". A name without any '.' is no save file and gives "", as
// does a path that ends in a folder separator. Only the last component
// counts, so a '.' in a folder's name never cuts the name.
std::string SavedGameNameFromArgument(std::string_view argument);
