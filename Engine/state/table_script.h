#pragma once
// The globals through which scripts read and write the game state, one field
// per declared name in any case:
//   if Flags.door_open_fl then VarTable.COINS_VT = VarTable.coins_vt + 1 end
//   StrTable.HERO_NAME_ST = "Ada"
// An undeclared name or a value of the wrong type is a script error.

#include "qvui/lua/lua_api.h"

class EngineFlags;
class CVarTable;
class CStrTable;

namespace Lua {

// "Flags": booleans.
class Flags : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Flags";
  explicit Flags(EngineFlags& table);
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  EngineFlags& table_;
};

// "VarTable": numbers; writes tell the variable's watchers.
class VarTable : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.VarTable";
  explicit VarTable(CVarTable& table);
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  CVarTable& table_;
};

// "StrTable": strings.
class StrTable : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.StrTable";
  explicit StrTable(CStrTable& table);
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  CStrTable& table_;
};

}  // namespace Lua
