/*
 * Takes the viewport's place and node hot spots from one table given by the boot script. Create
 * reads the five fields through RectField, then checks the two rectangles that need an area, and
 * stores the values last. An error on the way therefore leaves the earlier rectangles in place.
 */
#include "scene/viewport_init.h"

#include <string>

#include "qvui/values/lua_rect.h"

namespace Lua {

namespace {

// Field `name` of argument 2, which must be a Rect.
platform::IntRect RectField(lua_State* L, const char* name) {
  lua_getfield(L, 2, name);
  // The type test comes first, so the metatable is looked at only for userdata. A missing field
  // reads as nil and raises the same error as a wrong type.
  bool isRect = lua_type(L, -1) == LUA_TUSERDATA && lua_getmetatable(L, -1) && IsMetatable(L, Rect::kMetatable);
  if (!isRect) RaiseError(L, std::string("Expected field '") + name + "' to be a Rect.");
  platform::IntRect rect;
  PopRect(L, rect);
  return rect;
}

// The viewport's own size and the design size divide the screen mapping.
void CheckHasArea(lua_State* L, const platform::IntRect& rect, const char* name) {
  if (rect.Width() <= 0 || rect.Height() <= 0)
    RaiseError(L, std::string("Expected field '") + name + "' to be a Rect with a positive width and height.");
}

}  // namespace

ViewportInit::ViewportInit(const std::string& stateKey)
    : BootObject("ViewportInit", stateKey, {{"Create", Method<&ViewportInit::Create>}}) {}

void ViewportInit::Create(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  const platform::IntRect location = RectField(L, "location");
  const platform::IntRect windowRes = RectField(L, "windowRes");
  const platform::IntRect left = RectField(L, "leftNodeHotspot");
  const platform::IntRect right = RectField(L, "rightNodeHotspot");
  const platform::IntRect uturn = RectField(L, "uturnNodeHotspot");
  // Hot spots are not checked for an area, so an empty Rect is accepted there.
  CheckHasArea(L, location, "location");
  CheckHasArea(L, windowRes, "windowRes");
  CheckDrawnRect(L, location, "location");
  CheckDrawnRect(L, windowRes, "windowRes");
  // Kept only once the whole table passed.
  location_ = location;
  windowRes_ = windowRes;
  leftNodeHotspot_ = left;
  rightNodeHotspot_ = right;
  uturnNodeHotspot_ = uturn;
}

}  // namespace Lua
