// The cursor as scripts see it: "CursorInit" in the boot script, the global
// "Cursor" and its cursor index values in a scene's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cursor_fixture.h"
#include "scene/values/cursor_index_value.h"
#include "state/cursor_script.h"

namespace {

using platform::IntPoint;

// One row of a script check. ExpectValues compares the whole result with the expected text, while
// ExpectErrors only looks for it inside the error.
struct Case {
  const char* code;
  const char* expected;  // tostring of the value, or a fragment of the error
};

// Runs boot script code against its own CursorInit and reads the parsed definitions straight from
// that object.
class CursorInitScript : public CursorFixture {
 protected:
  // Members are built before this body runs, so the boot state is already open when BootItems is
  // called.
  CursorInitScript() { BootItems(); }

  // Runs `code` in the boot script's state; "" or the error.
  std::string RunBoot(const std::string& code) { return RunLua(state->L, code); }

  // Gives an entry with the four required fields, all with different values, so that a mix-up
  // between regular and hot would show. The extra text goes inside the braces and must bring its
  // own leading comma.
  static std::string Cursor(const std::string& name, const std::string& extra = "") {
    return name +
           " = { regSrc = Rect:New(0, 0, 4, 4), hotSrc = Rect:New(4, 0, 8, 4), regActivePt = Point:New(1, 2), "
           "hotActivePt = Point:New(3, 1)" +
           extra + " }";
  }
  // All four names default to a, so a call whose entries leave that cursor out relies on an
  // earlier call having defined it.
  static std::string Create(
      const std::string& entries,
      const std::string& names = "default = 'a', rightNode = 'a', leftNode = 'a', uturnNode = 'a'") {
    return "CursorInit:Create{ ovl = 'Sheet', " + names + ", " + entries + " }";
  }

  // Members are destroyed in reverse order, so the Lua state closes while this object still
  // exists.
  Lua::CursorInit init{"Cursors_SC"};
  // The object reaches one state only: made after it.
  std::unique_ptr<ScopedLuaState> state =
      std::make_unique<ScopedLuaState>(Lua::State::CreateAndInit(false, "Cursors_SC"));
};

// Three calls in one chunk: the first defines A and BUSY and has a number entry to skip, the
// second adds R from another sheet, and the third defines an inventory item. The scene cursors of
// both Create calls stay, while the four names are replaced.
TEST_F(CursorInitScript, CreateAndCreateInvAddUpAcrossCalls) {
  ASSERT_EQ(RunBoot(Create(Cursor("a") + ", " + Cursor("Busy", ", overrideInv = true") + ", skipped = 3") +
                    "CursorInit:Create{ ovl = 'Other', default = 'Busy', rightNode = 'r', leftNode = 'l', "
                    "uturnNode = 'u', " +
                    Cursor("r") +
                    " }"
                    "CursorInit:CreateInv{ ovl = 'Held', [Inventory.LANTERN] = { regSrc = Rect:New(0, 0, 9, 9), "
                    "hotSrc = Rect:New(9, 0, 18, 9), regActivePt = Point:New(0, 0), hotActivePt = Point:New(1, 1), "
                    "overrideInv = true } }"),
            "");
  // The second call does not define Busy itself; its default passes because the first call did.
  EXPECT_EQ(init.DefaultName(), "BUSY") << "the last call's names";
  EXPECT_EQ(init.RightNodeName(), "R");
  // No cursor is called L or U: Create checks that the default exists but takes the other names as
  // given.
  EXPECT_EQ(init.LeftNodeName(), "L");
  EXPECT_EQ(init.UturnNodeName(), "U");
  ASSERT_EQ(init.SceneCursors().size(), 3u);
  const CursorDefinition& busy = init.SceneCursors().at("BUSY");
  // A cursor keeps the sheet of the call that defined it, whatever sheet a later call uses.
  EXPECT_EQ(busy.image, "Sheet");
  EXPECT_EQ(busy.regSrc, (platform::IntRect{0, 0, 4, 4}));
  EXPECT_EQ(busy.hotSrc, (platform::IntRect{4, 0, 8, 4}));
  EXPECT_EQ(busy.regActivePt, (IntPoint{1, 2}));
  EXPECT_EQ(busy.hotActivePt, (IntPoint{3, 1}));
  EXPECT_TRUE(busy.overrideInv);
  EXPECT_FALSE(init.SceneCursors().at("A").overrideInv);
  EXPECT_EQ(init.SceneCursors().at("R").image, "Other");
  ASSERT_EQ(init.InventoryCursors().size(), 1u);
  EXPECT_EQ(init.InventoryCursors().at("LANTERN").image, "Held");
  EXPECT_FALSE(init.InventoryCursors().at("LANTERN").overrideInv) << "not read for items";
}

TEST_F(CursorInitScript, RefusesIncompleteOrRepeatedDefinitions) {
  const std::string a = Cursor("a");
  // One good call first, so that a definition of A in a later call has something to clash with and
  // the final checks have a known state to compare with.
  ASSERT_EQ(RunBoot(Create(a)), "");
  // The rows with a missing field define a once more, yet they fail on the field and not on the
  // duplicate, because Create reads the sheet and the names before it walks the entries.
  const std::string cases[][2] = {
      {"CursorInit:Create{ default = 'a', " + a + " }", "CursorInit:Create fed with table that has no 'ovl' field"},
      {"CursorInit:Create{ ovl = 'S', " + a + " }", "CursorInit:Create fed with table that has no 'default' field"},
      {"CursorInit:Create{ ovl = 'S', default = 'a', " + a + " }",
       "CursorInit:Create fed with table that has no 'rightNode' field"},
      {"CursorInit:Create{ ovl = 'S', default = 'a', rightNode = 'a', uturnNode = 'a', " + a + " }",
       "CursorInit:Create fed with table that has no 'leftNode' field"},
      {"CursorInit:Create{ ovl = 'S', default = 'a', rightNode = 'a', leftNode = 'a', " + a + " }",
       "CursorInit:Create fed with table that has no 'uturnNode' field"},
      {Create(Cursor("c"), "default = 'b', rightNode = 'a', leftNode = 'a', uturnNode = 'a'"),
       "CursorInit:Create specified default as B but there's no cursor by that name"},
      {Create(Cursor("b") + ", " + Cursor("B")), "Cursor B specified twice"},
      {Create(Cursor("A")), "Cursor A specified twice"},
      {Create("c = { regSrc = Rect:New(0, 0, 1, 1), hotSrc = Rect:New(0, 0, 1, 1), regActivePt = Point:New(0, 0) }"),
       "Expecting fields regSrc, hotSrc, regActivePt and hotActivePt"},
      {Create("[7] = {}"), "string expected, got number"},
      {Create("c = { regSrc = Point:New(0, 0), hotSrc = Rect:New(0, 0, 1, 1), regActivePt = Point:New(0, 0), "
              "hotActivePt = Point:New(0, 0) }"),
       "QV.Rect"},
      {"CursorInit:Create('a')", "table expected, got string"},
      {"CursorInit.Create({}, {})", "QV.CursorInit expected"},
      {"CursorInit:CreateInv{ [Inventory.Lantern] = {} }", "CursorInit:Create fed with table that has no 'ovl' field"},
      {"CursorInit:CreateInv{ ovl = 'H', lantern = {} }", "QV.InventoryItem expected"},
      {"CursorInit:CreateInv{ ovl = 'H', [Inventory.Lantern] = { regSrc = Rect:New(0, 0, 1, 1) } }",
       "Expecting fields regSrc, hotSrc, regActivePt and hotActivePt"},
      {"local t = { regSrc = Rect:New(0, 0, 1, 1), hotSrc = Rect:New(0, 0, 1, 1), regActivePt = Point:New(0, 0), "
       "hotActivePt = Point:New(0, 0) } "
       "CursorInit:CreateInv{ ovl = 'H', [Inventory.Lantern] = t, [Inventory.LANTERN] = t }",
       "Cursor LANTERN specified twice"},
      {"local x = CursorInit.Destroy", "does not have field 'Destroy'"},
  };
  // The rows share one state, so leftovers would show in later rows. The refused default B comes
  // with a valid cursor c; had C been kept, the next row defining c would report a duplicate and
  // not the missing fields.
  for (const auto& [code, fragment] : cases) {
    const std::string error = RunBoot(code);
    EXPECT_NE(error.find(fragment), std::string::npos) << code << "\n  gave: " << error;
  }
  // A refused call keeps nothing.
  EXPECT_EQ(init.SceneCursors().size(), 1u);
  // Still the first call's default, although later calls were refused at different stages.
  EXPECT_EQ(init.DefaultName(), "A");
  EXPECT_TRUE(init.InventoryCursors().empty());
}

// The global "Cursor" in a scene's state, with the cursors of CursorFixture.
class CursorObject : public CursorFixture {
 protected:
  // The state is opened last, after Boot and after the Cursor object was built as a member, so
  // that the global is there for the scene's scripts.
  CursorObject() {
    Boot();
    state = std::make_unique<ScopedLuaState>(Lua::State::CreateAndInit(false, "Scene_SC"));
  }

  std::string Run(const std::string& code) { return RunLua(state->L, code); }
  void ExpectValues(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(EvalLua(state->L, c.code), c.expected) << c.code;
  }
  // Run gives an empty string when the code succeeds, so a row that unexpectedly works fails here
  // too.
  void ExpectErrors(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      const std::string error = Run(c.code);
      EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n  gave: " << error;
    }
  }

  std::vector<std::string> returned;
  // Plays the backpack's part: it notes the name and then clears the cursor itself, since NewIndex
  // leaves that to the returner.
  Lua::Cursor object{cursor, [this](const std::string& item) {
                       returned.push_back(item);
                       cursor.ClearItem();
                     }};
  std::unique_ptr<ScopedLuaState> state;
};

TEST_F(CursorObject, NamesCursorsInAnyCaseAsIndexValues) {
  // Equality looks at the name alone, so it cannot tell hot from regular. The last three rows use
  // rawequal, which asks whether both sides are the very same Lua value.
  ExpectValues({
      {"getmetatable(Cursor.glass)", "QV.CursorIndex"},
      {"Cursor.glass == Cursor.GLASS", "true"},
      {"Cursor.Glass.Hot == Cursor.glass", "true"},  // hot is not compared
      {"Cursor.GLASS.Hot.Regular == Cursor.GLASS", "true"},
      {"Cursor.talk == Cursor.glass", "false"},
      {"Cursor.lantern == Cursor.LANTERN", "true"},  // inventory cursors too
      // A variant the value already is, is the value itself.
      {"(function() local hot = Cursor.glass.hot return rawequal(hot, hot.HOT) end)()", "true"},
      {"(function() local glass = Cursor.glass return rawequal(glass, glass.regular) end)()", "true"},
      {"(function() local glass = Cursor.glass return rawequal(glass, glass.hot) end)()", "false"},
  });
  // The first and third rows end in StrictIndex, one as an unknown name and the other as a key
  // that is no string. The second is refused by the index value, not by Cursor.
  ExpectErrors({
      {"local x = Cursor.nowhere", "does not have field 'nowhere'"},
      {"local x = Cursor.glass.colour", "does not have field 'colour'"},
      {"local x = Cursor[1]", "does not have field"},
  });
}

TEST_F(CursorObject, AnswersFromTheCursorState) {
  // The viewport point is half the window point here: (1000, 500) in the window gives (500, 250).
  FrameAt({1000, 500});
  ExpectValues({
      {"Cursor.activeUIPoint", "P(1000, 500)"},
      {"Cursor.activePoint", "P(500, 250)"},
      {"Cursor.inViewport", "true"},
      {"Cursor.currentInv", "nil"},
  });
  // Outside the viewport activePoint is the fixed pair (-1, -1), whatever the mapped point would
  // be.
  FrameAt({1700, 10});
  ExpectValues({{"Cursor.activePoint", "P(-1, -1)"}, {"Cursor.inViewport", "false"}});

  // The item is put in hand hot. Both comparisons hold regardless, because hot is not compared.
  ASSERT_TRUE(cursor.SetItem({true, "LANTERN"}));
  ExpectValues({{"Cursor.currentInv == Cursor.lantern", "true"}, {"Cursor.currentInv == Cursor.LANTERN.Hot", "true"}});
  // Kept in a global so that both sides of rawequal start from one value. Asking for the variant a
  // value already is gives that value back, so this proves that the hot flag reached the script.
  ASSERT_EQ(Run("held = Cursor.currentInv"), "");
  ExpectValues({{"rawequal(held, held.Hot)", "true"}});
}

TEST_F(CursorObject, CurrentInvCanOnlyBeEmptied) {
  // With nothing in hand the assignment is accepted, but NewIndex returns before it reaches the
  // returner.
  ASSERT_EQ(Run("Cursor.currentInv = nil"), "");
  EXPECT_TRUE(returned.empty()) << "no item, nothing to return";
  ASSERT_TRUE(cursor.SetItem({false, "LANTERN"}));
  ASSERT_EQ(Run("Cursor.currentInv = nil"), "");
  EXPECT_EQ(returned, std::vector<std::string>{"LANTERN"});
  // Emptied by the fixture's returner.
  EXPECT_EQ(cursor.ItemCursor().name, "");
  // Putting an item in hand this way, writing a field that can only be read, and using a key that
  // is no string are each refused.
  ExpectErrors({
      {"Cursor.currentInv = Cursor.lantern",
       "Inventory cursor is only settable to nil. Use Player:AddInventoryItem(...) to put in hand."},
      {"Cursor.inViewport = false", "Cursor does not have field inViewport"},
      {"Cursor[3] = 1", "Cursor does not have field 3"},
  });
}

TEST_F(CursorObject, MoveToPutsThePointerOnTheViewportPoint) {
  // The reverse of the mapping above: viewport point (500, 250) becomes window point (1000, 500).
  ASSERT_EQ(Run("Cursor:MoveTo(Point:New(500, 250))"), "");
  EXPECT_EQ(pointer.movedTo, (IntPoint{1000, 500}));
  // The mouse state has the new point at once, with no frame run in between.
  EXPECT_EQ(mouse.Point(), (IntPoint{1000, 500}));
  // The second row calls with a dot, so the number 1 arrives where the Cursor object belongs.
  ExpectErrors(
      {{"Cursor:MoveTo(Rect:New(0, 0, 1, 1))", "QV.Point"}, {"Cursor.MoveTo(1, Point:New(0, 0))", "QV.Cursor"}});
}

// Checks the C++ side of an index value: a script leaves one in a global, and Read and Check take
// it from the Lua stack.
TEST_F(CursorObject, SceneObjectsAnswerTheQueryWithIndexValues) {
  ASSERT_EQ(Run("answer = Cursor.talk.hot"), "");
  lua_getglobal(state->L, "answer");
  Lua::CursorIndex read;
  Lua::CursorIndexValue::Read(state->L, -1, read);
  EXPECT_TRUE(read.hot);
  EXPECT_EQ(read.name, "TALK");
  const Lua::CursorIndex checked = Lua::CursorIndexValue::Check(state->L, -1);
  EXPECT_EQ(checked.name, "TALK");
  lua_pop(state->L, 1);

  // Anything else is not read.
  Lua::CursorIndex untouched{false, "KEPT"};
  // Two values that are not indexes: the Cursor object itself and a plain string. The string is
  // refused even though it spells a cursor's name, and Read leaves its target as it was.
  lua_getglobal(state->L, "Cursor");
  Lua::CursorIndexValue::Read(state->L, -1, untouched);
  lua_pushstring(state->L, "TALK");
  Lua::CursorIndexValue::Read(state->L, -1, untouched);
  // Removes both values pushed above.
  lua_pop(state->L, 2);
  EXPECT_EQ(untouched.name, "KEPT");
}

}  // namespace
