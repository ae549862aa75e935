/*
 * Tests how registered native objects become globals of new script states. Two small subclasses
 * supply a metatable carrying a tag; NewState runs both Init functions on a fresh state, and Tag
 * reads the tag back through the global. Tags rather than names identify the objects, so two
 * objects under one name can be told apart. Each PushMetatable also appends to g_exposed, a shared
 * list that the fixture clears before each test.
 */
#include "qvui/lua/lua_api.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvui/lua/lua_glue.h"
#include "qvui/testing/lua_run.h"
#include "qvui/testing/lua_state.h"

namespace {

using UI::testing::EvalLua;

// Every exposure, in order, by the object's tag.
std::vector<std::string> g_exposed;

// Leaves the one table that Expose needs on the stack. The table is its own __index, so indexing
// the userdata for "tag" finds the string stored here.
void PushTaggedMetatable(lua_State* L, const std::string& tag) {
  g_exposed.push_back(tag);
  lua_newtable(L);
  Lua::SetStringField(L, tag, "tag");
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
}

class Global : public Lua::GlobalAPI {
 public:
  Global(const char* name, std::string tag) : GlobalAPI(name), tag_(std::move(tag)) {}
  void PushMetatable(lua_State* L) override { PushTaggedMetatable(L, tag_); }

 private:
  std::string tag_;
};

class Instance : public Lua::InstanceAPI {
 public:
  Instance(const char* name, const char* kind, bool once, std::string tag)
      : InstanceAPI(name, kind, once), tag_(std::move(tag)) {}
  void PushMetatable(lua_State* L) override { PushTaggedMetatable(L, tag_); }

 private:
  std::string tag_;
};

class LuaApiTest : public ::testing::Test {
 protected:
  LuaApiTest() { g_exposed.clear(); }

  // A new state as the script host makes it: globals, then its kind's objects.
  std::unique_ptr<UI::testing::LuaState> NewState(const char* kind) {
    auto state = std::make_unique<UI::testing::LuaState>();
    UI::testing::OpenBaseLibrary(state->L);
    Lua::GlobalAPI::Init(state->L);
    Lua::InstanceAPI::Init(state->L, kind);
    return state;
  }

  // Answers the tag, or "false" when the global is not a userdata: the `and` then stops before the
  // index, which would raise an error on nil.
  static std::string Tag(lua_State* L, const char* global) {
    return EvalLua(L, std::string("type(") + global + ") == 'userdata' and " + global + ".tag");
  }
};

TEST_F(LuaApiTest, GlobalsAreExposedIntoEveryNewStateInNameOrder) {
  Global b("B", "b");
  // Registered after B, yet exposed first: the order comes from the name.
  Global a("A", "a");
  // Declared after the objects, so it is destroyed before them and never holds a dangling address.
  auto state = NewState("Any");
  EXPECT_EQ(g_exposed, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Tag(state->L, "A"), "a");
  EXPECT_EQ(Tag(state->L, "B"), "b");
  EXPECT_EQ(Tag(NewState("Other")->L, "B"), "b");
}

TEST_F(LuaApiTest, TheUserdataHoldsTheObjectsWholeAddress) {
  Global object("Object", "o");
  auto state = NewState("Any");
  lua_getglobal(state->L, "Object");
  EXPECT_EQ(lua_objlen(state->L, -1), sizeof(void*));
  EXPECT_EQ(Lua::API::FromUdata(lua_touserdata(state->L, -1)), &object);
}

TEST_F(LuaApiTest, AGlobalGoneBeforeTheStateIsAbsent) {
  auto gone = std::make_unique<Global>("Gone", "g");
  gone.reset();
  EXPECT_EQ(Tag(NewState("Any")->L, "Gone"), "false");
}

TEST_F(LuaApiTest, ALaterGlobalOfTheSameNameTakesTheEntry) {
  auto earlier = std::make_unique<Global>("Same", "earlier");
  auto later = std::make_unique<Global>("Same", "later");
  EXPECT_EQ(Tag(NewState("Any")->L, "Same"), "later");
  // The replaced object's end leaves its successor registered.
  earlier.reset();
  EXPECT_EQ(Tag(NewState("Any")->L, "Same"), "later");
  later.reset();
  EXPECT_EQ(Tag(NewState("Any")->L, "Same"), "false");
}

TEST_F(LuaApiTest, InstancesGoOnlyIntoStatesOfTheirKind) {
  Instance once("Once", "Boot_SC", true, "once");
  Instance always("Always", "Boot_SC", false, "always");
  Instance elsewhere("Elsewhere", "Scene", false, "elsewhere");

  // The kind differs only in case, so nothing matches and the `once` object is not used up.
  auto otherCase = NewState("BOOT_SC");
  EXPECT_EQ(Tag(otherCase->L, "Once"), "false");
  EXPECT_EQ(Tag(otherCase->L, "Always"), "false");

  auto first = NewState("Boot_SC");
  EXPECT_EQ(Tag(first->L, "Once"), "once");
  EXPECT_EQ(Tag(first->L, "Always"), "always");
  EXPECT_EQ(Tag(first->L, "Elsewhere"), "false");

  // The first Boot_SC state took the `once` entry out of the registry; the other entry stays.
  auto second = NewState("Boot_SC");
  EXPECT_EQ(Tag(second->L, "Once"), "false");
  EXPECT_EQ(Tag(second->L, "Always"), "always");
  EXPECT_EQ(Tag(NewState("Scene")->L, "Elsewhere"), "elsewhere");
  // The first state keeps the object it was given.
  EXPECT_EQ(Tag(first->L, "Once"), "once");
}

TEST_F(LuaApiTest, InstanceEntriesAreReplacedAndRemovedByTheirOwner) {
  auto earlier = std::make_unique<Instance>("Obj", "Kind", false, "earlier");
  auto later = std::make_unique<Instance>("Obj", "Kind", false, "later");
  // The key is the pair of name and kind, so this entry neither replaces nor is replaced by the
  // two above.
  Instance sameNameOtherKind("Obj", "Other", false, "other");
  EXPECT_EQ(Tag(NewState("Kind")->L, "Obj"), "later");
  earlier.reset();
  EXPECT_EQ(Tag(NewState("Kind")->L, "Obj"), "later");
  later.reset();
  EXPECT_EQ(Tag(NewState("Kind")->L, "Obj"), "false");
  EXPECT_EQ(Tag(NewState("Other")->L, "Obj"), "other");

  // An object that goes after its one exposure leaves nothing behind.
  auto once = std::make_unique<Instance>("Once", "Kind", true, "once");
  // The returned state is dropped at once; making it is enough to use up the entry.
  NewState("Kind");
  once.reset();
  auto replacement = std::make_unique<Instance>("Once", "Kind", true, "replacement");
  EXPECT_EQ(Tag(NewState("Kind")->L, "Once"), "replacement");
}

TEST_F(LuaApiTest, ExposeReplacesAnEarlierGlobal) {
  Global object("Object", "o");
  auto state = NewState("Any");
  lua_pushinteger(state->L, 5);
  lua_setglobal(state->L, "Name");
  object.Expose(state->L, "Name");
  EXPECT_EQ(Tag(state->L, "Name"), "o");
  // Expose takes its userdata and metatable off the stack again.
  EXPECT_EQ(lua_gettop(state->L), 0);
}

}  // namespace
