/*
 * Runs short Lua snippets against the boot objects and checks which names they collect and which
 * script errors they raise. Each object is tied by its key to one Lua state, and its global
 * appears only there. The last test carries the collected lists on into the real tables, where the
 * tags are checked.
 */
#include "state/table_inits.h"

#include <gtest/gtest.h>

#include "fatal_trap.h"
#include "lua_script.h"
#include "script/script_state.h"
#include "state/engine_flags.h"
#include "state/str_table.h"
#include "state/var_table.h"

namespace {

using Names = std::vector<std::string>;

// Each boot object in the state of its own boot script.
class TableInitsTest : public ::testing::Test {
 protected:
  std::string RunIn(lua_State* L, const std::string& code) { return RunLua(L, code); }

  FatalTrap trap;
  // The objects are declared before the states because a state picks up the object waiting under
  // its key when it is created.
  Lua::FlagsInit flagsInit{"Flags_SC"};
  Lua::VarTableInit varsInit{"Vars_SC"};
  Lua::StrTableInit strsInit{"Strs_SC"};
  ScopedLuaState flagsState{Lua::State::CreateAndInit(false, "Flags_SC")};
  ScopedLuaState varsState{Lua::State::CreateAndInit(false, "Vars_SC")};
  ScopedLuaState strsState{Lua::State::CreateAndInit(false, "Strs_SC")};
};

TEST_F(TableInitsTest, EachObjectReachesOnlyItsBootScriptOnce) {
  // The metatable reads as its name, and the two other objects are absent, which gives "nil"
  // twice.
  EXPECT_EQ(EvalLua(flagsState.L, "getmetatable(FlagsInit) .. type(VarTableInit) .. type(StrTableInit)"),
            "QV.FlagsInitnilnil");
  EXPECT_EQ(EvalLua(varsState.L, "getmetatable(VarTableInit)"), "QV.VarTableInit");
  EXPECT_EQ(EvalLua(strsState.L, "getmetatable(StrTableInit)"), "QV.StrTableInit");
  // A second state with the same key gets no FlagsInit: the first one already took it.
  ScopedLuaState again(Lua::State::CreateAndInit(false, "Flags_SC"));
  EXPECT_EQ(EvalLua(again.L, "type(FlagsInit)"), "nil");
}

TEST_F(TableInitsTest, CreateAppendsTheValuesInTableOrder) {
  // A value under a string key counts like a list item, and flags are upper-cased.
  ASSERT_EQ(RunIn(flagsState.L, "FlagsInit:Create{'door_open_fl', 'Lamp_FL'} FlagsInit:Create{x = 'KEY_fl'}"), "");
  EXPECT_EQ(flagsInit.Names(), (Names{"DOOR_OPEN_FL", "LAMP_FL", "KEY_FL"}));
  // An empty table is accepted and adds nothing; the names keep their case.
  ASSERT_EQ(RunIn(varsState.L, "VarTableInit:Create{'count_vt', 'Gold_VT'} VarTableInit:Create{}"), "");
  EXPECT_EQ(varsInit.Names(), (Names{"count_vt", "Gold_VT"}));
  ASSERT_EQ(RunIn(strsState.L, "StrTableInit:Create{'hero_ST'} StrTableInit:Create{'City_ST'}"), "");
  EXPECT_EQ(strsInit.Names(), (Names{"hero_ST", "City_ST"}));
}

TEST_F(TableInitsTest, CreateErrors) {
  struct Case {
    const char* code;
    const char* fragment;
  };
  // Numbers are refused, not converted to strings. With a dot instead of a colon, the table lands
  // in the object's place and fails the type check first.
  const Case cases[] = {
      {"FlagsInit:Create{'A_FL', 12}", "string expected, got number"},
      {"FlagsInit:Create{'B_FL', {}}", "string expected, got table"},
      {"FlagsInit:Create('C_FL')", "table expected, got string"},
      {"FlagsInit:Create()", "table expected, got no value"},
      {"FlagsInit.Create{'D_FL'}", "QV.FlagsInit expected, got table"},
      {"FlagsInit:Destroy()", "QV.FlagsInit does not have field 'Destroy'"},
      {"local x = FlagsInit.names", "QV.FlagsInit does not have field 'names'"},
  };
  for (const Case& c : cases) {
    const std::string error = RunIn(flagsState.L, c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
  // A table with a bad value adds none of its names.
  EXPECT_TRUE(flagsInit.Names().empty());

  // Another boot object is not the object Create belongs to.
  Lua::FlagsInit flags("Both_SC");
  Lua::StrTableInit strs("Both_SC");
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Both_SC"));
  const std::string error = RunIn(state.L, "FlagsInit.Create(StrTableInit, {'E_FL'})");
  EXPECT_NE(error.find("QV.FlagsInit expected, got userdata"), std::string::npos) << error;
  EXPECT_NE(RunIn(varsState.L, "VarTableInit:Create{1.5}").find("string expected, got number"), std::string::npos);
  EXPECT_NE(RunIn(strsState.L, "StrTableInit:Create{true}").find("string expected, got boolean"), std::string::npos);
}

// The boot sequence: the script declares, the table takes the list.
TEST_F(TableInitsTest, BootFillFromTheScripts) {
  // Lower case passes for flags because FlagsInit upper-cases the name before EngineFlags sees it.
  ASSERT_EQ(RunIn(flagsState.L, "FlagsInit:Create{'door_open_fl'}"), "");
  ASSERT_EQ(RunIn(varsState.L, "VarTableInit:Create{'count_vt'}"), "");
  ASSERT_EQ(RunIn(strsState.L, "StrTableInit:Create{'Hero_ST', 'x'}"), "");

  EngineFlags flags(nullptr);
  flags.Load(flagsInit.Names());
  EXPECT_TRUE(flags.Exists("DOOR_OPEN_FL"));

  CVarTable vars(nullptr);
  // VarTableInit kept "count_vt" as written, so the wrong case of the tag only comes out here,
  // when the table is filled.
  EXPECT_FATAL(vars.Load(varsInit.Names()), "CVarTable::Load", "VarTable entry count_vt is not properly tagged");

  CStrTable strs(nullptr);
  EXPECT_FATAL(strs.Load(strsInit.Names()), "CStrTable::Load", "StrTable entry x is not properly tagged");
  // Names are taken in order, so "Hero_ST" was already in when "x" failed.
  EXPECT_TRUE(strs.Exists("hero_st"));
}

}  // namespace
