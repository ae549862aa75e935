/*
 * Answers the script global from the live CCursor: reads go through Index, the one permitted
 * assignment through NewIndex, and MoveTo hands a viewport point on. No cursor state is kept here,
 * so a script sees what the cursor holds at that moment.
 */
#include "state/cursor_script.h"

#include <string>
#include <utility>

#include "base/names.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_point.h"
#include "scene/values/cursor_index_value.h"
#include "state/cursor.h"

namespace Lua {

namespace {

constexpr const char* kCurrentInv = "currentInv";

}  // namespace

Cursor::Cursor(CCursor& cursor, ItemReturner returnToBackpack)
    : GlobalAPI("Cursor"), cursor_(cursor), returnToBackpack_(std::move(returnToBackpack)) {}

void Cursor::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index}, {"__newindex", &NewIndex}, {"MoveTo", &MoveTo}});
}

int Cursor::Index(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    const CCursor& cursor = CheckApiObject<Cursor>(L, 1, kMetatable)->cursor_;
    // lua_tostring would turn a number key into a string in place, so such keys go to StrictIndex
    // first.
    if (lua_type(L, 2) != LUA_TSTRING) {
      results = StrictIndex(L);
      return;
    }
    // Cursor names come before the fields.
    const std::string key = lua_tostring(L, 2);
    // Only cursor names ignore case; the fields below are compared with the key as written.
    const std::string name = MakeUpperCopy(key);
    if (cursor.IsSceneCursor(name) || cursor.IsInventoryCursor(name)) {
      CursorIndexValue::Push(L, {false, name});
    } else if (key == kCurrentInv) {
      // Keeps the item's hot flag, while the lookup by name above gives the regular variant.
      if (cursor.ItemCursor().name.empty()) PushNil(L);
      else CursorIndexValue::Push(L, cursor.ItemCursor());
    } else if (key == "activeUIPoint") {
      Point::Push(L, cursor.MousePoint());
    } else if (key == "activePoint") {
      Point::Push(L, cursor.InViewport() ? cursor.ViewportPoint() : platform::IntPoint{-1, -1});
    } else if (key == "inViewport") {
      PushBool(L, cursor.InViewport());
    } else {
      results = StrictIndex(L);
    }
  });
  return results;
}

int Cursor::NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    Cursor& self = *CheckApiObject<Cursor>(L, 1, kMetatable);
    // The type test must come first: lua_tostring gives null for a table key, and std::string
    // cannot be built from null.
    if (lua_type(L, 2) != LUA_TSTRING || std::string(lua_tostring(L, 2)) != kCurrentInv)
      luaL_error(L, "%s does not have field %s", "Cursor", ValueText(L, 2).c_str());
    if (!lua_isnil(L, 3))
      luaL_error(L, "Inventory cursor is only settable to nil. Use Player:AddInventoryItem(...) to put in hand.");
    // A copy, because the callback gets the name by reference and may clear the held item while
    // using it.
    const std::string item = self.cursor_.ItemCursor().name;
    if (item.empty()) return;
    // When a returner is set, taking the item off the cursor is left to it.
    if (self.returnToBackpack_)
      self.returnToBackpack_(item);
    else
      self.cursor_.ClearItem();
  });
  return 0;
}

int Cursor::MoveTo(lua_State* L) {
  CatchExcept(L, [&] {
    Cursor& self = *CheckApiObject<Cursor>(L, 1, kMetatable);
    self.cursor_.MoveTo(Point::Check(L, 2));
  });
  return 0;
}

}  // namespace Lua
