/*
 * Checks keys from both sides: names looked up by a script, and codes pushed from C++ through the
 * registered function pushkey. Comparing the two in Lua exercises the name table, the push and the
 * equality hook together. The remaining cases cover codes without a name and the errors of a bad
 * lookup.
 */
#include "scene/values/key.h"

#include <gtest/gtest.h>

#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/window/virtual_keys.h"
#include "qvui/lua/lua_glue.h"
#include "script/script_state.h"

namespace {

// pushkey(code) hands a key to the script as the engine does.
int PushKeyForScript(lua_State* L) { return Lua::Key::Push(L, static_cast<uint32_t>(Lua::CheckInteger(L, 1))); }

class KeyTest : public ::testing::Test {
 protected:
  // Registered for each test, since every test has its own Lua state.
  void SetUp() override { lua_register(state.L, "pushkey", &PushKeyForScript); }

  std::string Run(const std::string& code) { return RunLua(state.L, code); }

  FatalTrap trap;
  Lua::KeyHelper keyHelper;
  // Declared last, so it is destroyed first, while the key helper and the trap still exist.
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Key_SC")};
};

TEST_F(KeyTest, EveryNameGivesTheKeyValueOfItsCode) {
  struct NameCase {
    const char* name;
    uint32_t code;
  };
  // The codes are written as numbers rather than taken from the vk constants, so a wrong constant
  // would fail here too.
  const NameCase cases[] = {
      {"SPACE", 0x20},  {"ESC", 0x1B},     {"ESCAPE", 0x1B},  {"END", 0x23},       {"RETURN", 0x0D},
      {"HOME", 0x24},   {"TAB", 0x09},     {"PGUP", 0x21},    {"CONTROL", 0x11},   {"CTRL", 0x11},
      {"PGDOWN", 0x22}, {"SHIFT", 0x10},   {"LEFT", 0x25},    {"BACKSPACE", 0x08}, {"UP", 0x26},
      {"INSERT", 0x2D}, {"RIGHT", 0x27},   {"DELETE", 0x2E},  {"DOWN", 0x28},      {"NUMPAD0", 0x60},
      {"NUMPAD5", 0x65}, {"NUMPAD9", 0x69},
  };
  for (const NameCase& c : cases) {
    const std::string code = std::to_string(c.code);
    // The two sides are separate userdata, so they are equal only through the "__eq" hook.
    EXPECT_EQ(EvalLua(state.L, std::string("Key.") + c.name + " == pushkey(" + code + ")"), "true") << c.name;
    EXPECT_EQ(EvalLua(state.L, std::string("getmetatable(Key.") + c.name + ")"), "QV.Key") << c.name;
  }
  // Nineteen names are listed one by one, aliases included, and ten more come from NUMPAD0 to
  // NUMPAD9.
  EXPECT_EQ(Lua::Key::Names().size(), 29u);
}

TEST_F(KeyTest, NamesAreReadInAnyCase) {
  // Covers both a change of case and the two aliases of one code.
  EXPECT_EQ(EvalLua(state.L, "Key.esc == Key.ESCAPE and Key.Escape == Key.ESC"), "true");
  EXPECT_EQ(EvalLua(state.L, "Key.esc == pushkey(0x1B)"), "true");
  EXPECT_EQ(EvalLua(state.L, "Key.LEFT == Key.RIGHT"), "false");
  EXPECT_EQ(EvalLua(state.L, "getmetatable(Key)"), "QV.KeyHelper");
}

TEST_F(KeyTest, KeysWithoutANameReachScriptsAsOneCharacter) {
  struct PushCase {
    uint32_t code;
    const char* expected;
  };
  // F1 and the numpad multiply key come out as letters because their codes, 0x70 and 0x6A, are the
  // characters p and j.
  const PushCase cases[] = {
      {0x41, "string A"},                             // the letter A
      {platform::vk::kF1, "string p"},                // F1 has no name
      {platform::vk::kMultiply, "string j"},          // just past NUMPAD9
      {0x141, "string A"},                            // only the low byte counts
      {platform::vk::kLeft, "userdata LEFT"},
      {platform::vk::kNumpad0 + 9, "userdata NUMPAD9"},
  };
  // The helper tells the two forms apart by type, and finds a key value's name by comparing it
  // with Key[name], because the value itself offers no field to read.
  ASSERT_EQ(Run(R"(
    function describe(key)
      if type(key) == 'string' then return 'string ' .. key end
      for _, name in ipairs({'LEFT', 'NUMPAD9'}) do
        if key == Key[name] then return 'userdata ' .. name end
      end
      return type(key)
    end
  )"),
            "");
  for (const PushCase& c : cases)
    EXPECT_EQ(EvalLua(state.L, "describe(pushkey(" + std::to_string(c.code) + "))"), c.expected) << c.code;
  // A zero byte must still arrive as one character, which a push by C string would lose.
  EXPECT_EQ(EvalLua(state.L, "#pushkey(0)"), "1");
}

TEST_F(KeyTest, Errors) {
  struct ErrorCase {
    const char* code;
    const char* fragment;
  };
  // An unknown name is reported as the script wrote it, not in upper case. The last case fails
  // because a key value has no index hook.
  const ErrorCase cases[] = {
      {"local k = Key.F1", "QV.KeyHelper does not have field 'F1'"},
      {"local k = Key.escapee", "QV.KeyHelper does not have field 'escapee'"},
      {"local k = Key[27]", "string expected, got number"},
      {"local k = Key.LEFT.code", "attempt to index"},
  };
  for (const ErrorCase& c : cases) {
    const std::string error = Run(c.code);
    // Searches for a fragment, so any other text around it in the message does not matter.
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
}

}  // namespace
