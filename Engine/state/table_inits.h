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

#include "qvui/lua/lua_api.h"

namespace Lua {

class NameListInit : public InstanceAPI {
 public:
  ~NameListInit() override;

  void PushMetatable(lua_State* L) override;

  // The declared names in the order the script gave them.
  const std::vector<std::string>& Names() const { return names_; }

 protected:
  NameListInit(const char* name, const char* metatable, const std::string& stateKey, bool upperCase);

 private:
  static int Create(lua_State* L);

  const char* metatable_;
  bool upperCase_;
  std::vector<std::string> names_;
};

// Keeps the names upper-cased, so a flag tagged "_fl" passes the boot fill.
class FlagsInit : public NameListInit {
 public:
  static constexpr const char* kMetatable = "QV.FlagsInit";
  explicit FlagsInit(const std::string& stateKey);
};

// Keeps the names as written.
class VarTableInit : public NameListInit {
 public:
  static constexpr const char* kMetatable = "QV.VarTableInit";
  explicit VarTableInit(const std::string& stateKey);
};

// Keeps the names as written.
class StrTableInit : public NameListInit {
 public:
  static constexpr const char* kMetatable = "QV.StrTableInit";
  explicit StrTableInit(const std::string& stateKey);
};

}  // namespace Lua
