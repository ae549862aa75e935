#pragma once
// The global "Cursor": cursor indexes by name, the held item, the mouse
// points, and moving the pointer.
//   Cursor.magglass              -- a cursor index for any scene or inventory cursor
//   Cursor.currentInv            -- the held item's cursor index, or nil
//   Cursor.currentInv = nil      -- the held item goes back to the backpack
//   Cursor.activeUIPoint         -- the mouse in window pixels
//   Cursor.activePoint           -- the mouse in the viewport; (-1, -1) outside it
//   Cursor.inViewport
//   Cursor:MoveTo(Point:New(400, 300))  -- a viewport point

#include <functional>
#include <string>

#include "qvui/lua/lua_api.h"

class CCursor;

namespace Lua {

class Cursor : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Cursor";

  // Puts the held item back into the current player's backpack, without
  // selecting it. Empty: the item only leaves the cursor.
  using ItemReturner = std::function<void(const std::string& item)>;

  explicit Cursor(CCursor& cursor, ItemReturner returnToBackpack = {});
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  static int MoveTo(lua_State* L);

  CCursor& cursor_;
  ItemReturner returnToBackpack_;
};

}  // namespace Lua
