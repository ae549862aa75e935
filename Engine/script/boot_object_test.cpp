/*
 * Checks the common base of the boot objects with two instances of one class, registered under
 * different names for the same state key. The fixture builds both before it makes the state, whose
 * creation exposes them as globals; the test then calls them from Lua and reads the results on the
 * C++ side. A second state made with the same key shows that the first one used up the exposure.
 */
#include "script/boot_object.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "fatal_trap.h"
#include "lua_script.h"
#include "script/script_state.h"

namespace {

// Two boot objects that share their members through one class.
class Probe : public Lua::BootObject {
 public:
  Probe(const char* name, const std::string& stateKey)
      : BootObject(name, stateKey, {{"Set", Method<&Probe::Set>}, {"Fail", Method<&Probe::Fail>}}) {}
  std::string value;

 private:
  void Set(lua_State* L) { value = Lua::CheckString(L, 2); }
  void Fail(lua_State*) { throw std::runtime_error("the probe failed"); }
};

class BootObjectTest : public ::testing::Test {
 protected:
  FatalTrap trap;
  Probe first{"FirstProbe", "Probe_SC"};
  Probe second{"SecondProbe", "Probe_SC"};
  // Members are built in declaration order, so both probes are registered by the time this state
  // is made. Declared above them, it would be created without the two globals.
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Probe_SC")};
};

TEST_F(BootObjectTest, MembersRunOnTheObjectTheyWereCalledOn) {
  EXPECT_EQ(first.Metatable(), "QV.FirstProbe");
  EXPECT_EQ(EvalLua(state.L, "getmetatable(FirstProbe) .. ' ' .. getmetatable(SecondProbe)"),
            "QV.FirstProbe QV.SecondProbe");
  ASSERT_EQ(RunLua(state.L, "FirstProbe:Set('one') SecondProbe:Set('two')"), "");
  EXPECT_EQ(first.value, "one");
  EXPECT_EQ(second.value, "two");

  struct Case {
    const char* code;
    const char* fragment;
  };
  const Case errors[] = {
      // A member set on one object refuses the other, though both share it.
      {"FirstProbe.Set(SecondProbe, 'x')", "QV.FirstProbe expected, got userdata"},
      {"SecondProbe.Set(FirstProbe, 'x')", "QV.SecondProbe expected, got userdata"},
      {"FirstProbe.Set('x')", "QV.FirstProbe expected, got string"},
      // Our exceptions become script errors with their text.
      {"FirstProbe:Fail()", "the probe failed"},
      {"FirstProbe:Create{}", "QV.FirstProbe does not have field 'Create'"},
      {"local x = SecondProbe.value", "QV.SecondProbe does not have field 'value'"},
  };
  for (const Case& c : errors) {
    const std::string error = RunLua(state.L, c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
  // The refused calls passed 'x' and must not have reached Set on either object, so the values of
  // the two accepted calls are still there.
  EXPECT_EQ(first.value, "one");
  EXPECT_EQ(second.value, "two");

  // Exposed into the next state of its kind only.
  ScopedLuaState next(Lua::State::CreateAndInit(false, "Probe_SC"));
  EXPECT_EQ(EvalLua(next.L, "type(FirstProbe) .. type(SecondProbe)"), "nilnil");
}

}  // namespace
