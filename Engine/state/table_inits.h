#pragma once
// The boot objects that declare the game-state names: the boot scripts
// "Flags_SC", "Vars_SC" and "Strs_SC" call
//   FlagsInit:Create{ "DOOR_OPEN_FL", "LAMP_LIT_FL" }
//   VarTableInit:Create{ "COINS_VT" }
//   StrTableInit:Create{ "HERO_NAME_ST" }
// Every value of the table (keys are ignored) must be a string and is
// appended to the object's list; Create may be called more than once.

#include <string>
#include <vector>

#include "script/boot_object.h"

namespace Lua {

class NameListInit : public BootObject {
 public:
  // The declared names in the order the script gave them.
  const std::vector<std::string>& Names() const { return names_; }

 protected:
  NameListInit(const char* name, const std::string& stateKey, bool upperCase);

 private:
  void Create(lua_State* L);

  bool upperCase_;
  std::vector<std::string> names_;
};

// Keeps the names upper-cased, so a flag tagged "_fl" passes the boot fill.
class FlagsInit : public NameListInit {
 public:
  explicit FlagsInit(const std::string& stateKey);
};

// Keeps the names as written.
class VarTableInit : public NameListInit {
 public:
  explicit VarTableInit(const std::string& stateKey);
};

// Keeps the names as written.
class StrTableInit : public NameListInit {
 public:
  explicit StrTableInit(const std::string& stateKey);
};

}  // namespace Lua
