/*
 * Runs short Lua snippets against the globals Flags, VarTable and StrTable, then checks both what
 * the script sees and what is left in the C++ tables behind them. Each test gets fresh tables
 * holding a few declared names, and one script state that reads and writes them. Successful
 * snippets are compared by value; failing ones are matched by a fragment of their error text.
 * Writes to the numeric table are also followed through to the watcher registered in the
 * constructor.
 */
#include "state/table_script.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "fatal_trap.h"
#include "lua_script.h"
#include "script/script_state.h"
#include "sent_actions.h"
#include "state/engine_flags.h"
#include "state/str_table.h"
#include "state/var_table.h"

namespace {

using UI::Action;

// The three tables behind their globals in a scene script's state.
class TableObjectsTest : public ::testing::Test {
 protected:
  struct Case {
    const char* code;
    const char* expected;  // tostring of the value, or a fragment of the error
  };

  // Declares the names that the tests treat as known. CoinLabel starts watching COINS_VT here, and
  // the table answers a new watcher at once with 0, so that first answer is taken away and later
  // checks see only changes made by scripts.
  TableObjectsTest() {
    flags.Load({"DOOR_OPEN_FL", "LAMP_FL"});
    vars.Load({"COINS_VT"});
    strs.Load({"HERO_ST"});
    vars.TakeAction(ActionFrom("CoinLabel", Action::SetText, "Engine_Index", "COINS_VT"));
    answers.Take();
  }

  std::string Run(const std::string& code) { return RunLua(state.L, code); }
  void ExpectValues(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(EvalLua(state.L, c.code), c.expected) << c.code;
  }
  // Looks for the expected text anywhere in the error, so a position or prefix around the message
  // does not matter. A snippet that succeeds gives an empty string and fails the check.
  void ExpectErrors(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      const std::string error = Run(c.code);
      EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n  gave: " << error;
    }
  }

  // Members are built in this order and destroyed in reverse: the sender exists before the table
  // that sends through it, the tables before the objects that refer to them, and the script state
  // goes first at the end.
  FatalTrap trap;
  SentActions answers;
  EngineFlags flags{nullptr};
  CVarTable vars{nullptr, answers.Sender()};
  CStrTable strs{nullptr};
  Lua::Flags flagsObject{flags};
  Lua::VarTable varsObject{vars};
  Lua::StrTable strsObject{strs};
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Scene_SC")};
};

TEST_F(TableObjectsTest, ReadsAndWritesInAnyCase) {
  ExpectValues({{"getmetatable(Flags) .. getmetatable(VarTable) .. getmetatable(StrTable)", "QV.FlagsQV.VarTableQV.StrTable"},
                {"Flags.door_open_fl", "false"},
                {"VarTable.coins_vt", "0"},
                {"StrTable.Hero_St", ""}});
  ASSERT_EQ(Run("Flags.door_open_fl = true; VarTable.Coins_VT = 12.5; StrTable.hero_st = 'Ada'"), "");
  EXPECT_TRUE(flags.GetFlag("DOOR_OPEN_FL"));
  EXPECT_EQ(vars.GetValue("COINS_VT"), 12.5);
  EXPECT_EQ(strs.GetValue("HERO_ST"), "Ada");
  ExpectValues({{"Flags.DOOR_OPEN_FL", "true"},
                {"type(Flags.Door_Open_Fl)", "boolean"},
                {"VarTable.COINS_VT + 1", "13.5"},
                {"StrTable.HERO_ST .. '!'", "Ada!"}});

  // A numeric string is a number for VarTable; a write tells the watchers.
  ASSERT_EQ(Run("VarTable.COINS_VT = '7'"), "");
  // Two sends are waiting: 12.5 from the first script's assignment and 7 from the string '7'.
  // Nothing took the answers in between, and reading the variable sent none.
  EXPECT_EQ(answers.Take(), (std::vector<SentAction>{{Action::SetValue, "CoinLabel", 12.5}, {Action::SetValue, "CoinLabel", 7}}));

  ASSERT_EQ(Run("Flags.DOOR_OPEN_FL = false"), "");
  EXPECT_FALSE(flags.GetFlag("DOOR_OPEN_FL"));
}

TEST_F(TableObjectsTest, UnknownNamesAndWrongTypes) {
  ExpectErrors({
      {"local x = Flags.ghost_fl", "There is no flag ghost_fl"},
      {"Flags.Ghost_FL = true", "There is no flag Ghost_FL"},
      {"local x = VarTable.gold_vt", "VarTable does not have variable GOLD_VT"},
      {"VarTable.gold_vt = 1", "VarTable does not have variable GOLD_VT"},
      {"local x = StrTable.town_st", "StrTable does not have variable town_st"},
      {"StrTable.town_st = 'x'", "StrTable does not have variable town_st"},
      // The name is checked before the value.
      {"Flags.ghost_fl = 1", "There is no flag ghost_fl"},
      {"Flags.lamp_fl = 1", "boolean expected, got number"},
      {"Flags.lamp_fl = nil", "boolean expected, got nil"},
      {"VarTable.coins_vt = 'many'", "number expected, got string"},
      {"VarTable.coins_vt = true", "number expected, got boolean"},
      {"StrTable.hero_st = 5", "string expected, got number"},
      {"StrTable.hero_st = nil", "string expected, got nil"},
      // Keys must be strings.
      {"local x = Flags[1]", "string expected, got number"},
      {"VarTable[true] = 1", "string expected, got boolean"},
      {"local x = StrTable[StrTable]", "string expected, got userdata"},
  });
  // None of the rejected writes above may have touched its table, so the declared entries still
  // hold their starting values.
  EXPECT_FALSE(flags.GetFlag("LAMP_FL"));
  EXPECT_EQ(vars.GetValue("COINS_VT"), 0);
  EXPECT_EQ(strs.GetValue("HERO_ST"), "");
}

}  // namespace
