/*
 * Runs the boot script's Create call in a real Lua state and checks what reaches Config(). The
 * fixture builds the object first and the state second, both with the key "Boot_SC", and the tests
 * then talk to the object only through script text. RunLua gives back the error text, so an empty
 * string means the call passed.
 */
#include "save/load_save_init.h"

#include <gtest/gtest.h>

#include <string>

#include "fatal_trap.h"
#include "lua_script.h"
#include "script/script_state.h"

namespace {

const std::string kFields =
    "cheatSavePrefix = 'Cheat', saveExtension = 'sav', defaultSaveName = 'My Game', atticExtension = 'att', "
    "atticSaveName = 'Attic', autoSaveName = 'Autosave', savePromptFlag = 'PROMPT_FL', "
    "savePromptFlagState = true, alwaysPromptOnExit = true";

class LoadSaveInitTest : public ::testing::Test {
 protected:
  FatalTrap trap;
  Lua::LoadSaveInit init{"Boot_SC"};
  // Declared after init, so the object already exists when the state with its key is created.
  ScopedLuaState boot{Lua::State::CreateAndInit(false, "Boot_SC")};
};

TEST_F(LoadSaveInitTest, CreateKeepsEveryField) {
  ASSERT_EQ(RunLua(boot.L, "LoadSaveInit:Create{" + kFields + "}"), "");
  const LoadSaveConfig& c = init.Config();
  EXPECT_EQ(c.cheatSavePrefix, "Cheat");
  EXPECT_EQ(c.saveExtension, "sav");
  EXPECT_EQ(c.defaultSaveName, "My Game");
  EXPECT_EQ(c.atticExtension, "att");
  EXPECT_EQ(c.atticSaveName, "Attic");
  EXPECT_EQ(c.autoSaveName, "Autosave");
  EXPECT_EQ(c.savePromptFlag, "PROMPT_FL");
  EXPECT_TRUE(c.savePromptFlagState);
  EXPECT_TRUE(c.alwaysPromptOnExit);

  // Exposed once, into the boot script's state only.
  EXPECT_EQ(EvalLua(boot.L, "getmetatable(LoadSaveInit)"), "QV.LoadSaveInit");
  // A second state with the same key finds no LoadSaveInit.
  ScopedLuaState again(Lua::State::CreateAndInit(false, "Boot_SC"));
  EXPECT_EQ(EvalLua(again.L, "type(LoadSaveInit)"), "nil");
}

TEST_F(LoadSaveInitTest, TheFirstMissingOrMistypedFieldIsNamedAndNothingIsKept) {
  // Where two fields are wrong, as with saveExtension = 3 and defaultSaveName = nil, the error
  // names the one Create reads first. The number 3 also shows that numbers are not taken as
  // strings.
  struct Case {
    const char* change;  // appended to the complete fields: a later entry replaces an earlier one
    const char* message;
  } cases[] = {
      {"cheatSavePrefix = nil", "Field 'cheatSavePrefix' must be specified"},
      {"saveExtension = 3, defaultSaveName = nil", "Field 'saveExtension' must be specified"},
      {"defaultSaveName = {}", "Field 'defaultSaveName' must be specified"},
      {"atticExtension = false", "Field 'atticExtension' must be specified"},
      {"atticSaveName = nil", "Field 'atticSaveName' must be specified"},
      {"autoSaveName = nil", "Field 'autoSaveName' must be specified"},
      {"savePromptFlag = true", "Field 'savePromptFlag' must be specified"},
      {"savePromptFlagState = 'yes'", "Field 'savePromptFlagState' must be specified"},
      {"alwaysPromptOnExit = 1", "Field 'alwaysPromptOnExit' must be specified"},
  };
  for (const auto& c : cases) {
    const std::string error = RunLua(boot.L, "LoadSaveInit:Create{" + kFields + ", " + c.change + "}");
    EXPECT_NE(error.find(c.message), std::string::npos) << c.change << "\n  gave: " << error;
  }
  // The last case fails only after eight good fields were read, and still none of them shows here.
  EXPECT_EQ(init.Config().saveExtension, "");
  EXPECT_NE(RunLua(boot.L, "LoadSaveInit:Create('sav')").find("table expected, got string"), std::string::npos);
  // The dot call passes the table where the object belongs, so the object check fails first.
  EXPECT_NE(RunLua(boot.L, "LoadSaveInit.Create{}").find("QV.LoadSaveInit expected"), std::string::npos);
}

}  // namespace
