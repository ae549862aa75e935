#pragma once
// "AutotextInit": the object an autotext file fills, exposed once into the
// state the file runs in:
//
//   AutotextInit:Create{ START_TITLE = "The Lantern Keeper", QUIT = "Quit" }
//
// Keys and texts must be strings; a key given again replaces its text. Keys
// are kept as written; the store upper-cases them when it copies them in.

#include <map>
#include <string>

#include "script/boot_object.h"

class CAutotext;

namespace Lua {

class AutotextInit : public BootObject {
 public:
  explicit AutotextInit(const std::string& stateKey);

  const std::map<std::string, std::string>& Entries() const { return entries_; }

 private:
  void Create(lua_State* L);

  std::map<std::string, std::string> entries_;
};

// Runs the autotext file `name` (upper-cased) in a state of its own with a
// fresh "AutotextInit" and copies what it declared into `store`; `tree` is
// the archive tree looked in first (a player's). A file that cannot be found
// or whose first run fails is fatal.
void LoadAutotextFile(CAutotext& store, const std::string& name, const std::string& tree = {});

}  // namespace Lua
