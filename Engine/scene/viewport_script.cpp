#include "scene/viewport_script.h"

#include <cstring>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_rect.h"
#include "render/viewport.h"
#include "scene/values/matrix.h"

namespace Lua {

namespace {

// Field `name` of argument 2, which must be a Rect.
platform::IntRect RectField(lua_State* L, const char* name) {
  lua_getfield(L, 2, name);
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

Viewport::Viewport(::Viewport& viewport) : GlobalAPI("Viewport"), viewport_(viewport) {}

void Viewport::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionField(L, &Index, "__index");
}

int Viewport::Index(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    auto* self = CheckApiObject<Viewport>(L, 1, kMetatable);
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (std::strcmp(key, "size") == 0)
      results = Rect::Push(L, self->viewport_.LocalRect());
    else if (std::strcmp(key, "location") == 0)
      results = Rect::Push(L, self->viewport_.ScreenRect());
    else if (std::strcmp(key, "transform") == 0)
      results = Matrix::Push(L, self->viewport_.Transform());
    else
      results = StrictIndex(L);
  });
  return results;
}

ViewportInit::ViewportInit(const std::string& stateKey) : InstanceAPI("ViewportInit", stateKey.c_str(), true) {}

void ViewportInit::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"Create", &Create}});
}

int ViewportInit::Create(lua_State* L) {
  CatchExcept(L, [&] {
    auto* self = CheckApiObject<ViewportInit>(L, 1, kMetatable);
    luaL_checktype(L, 2, LUA_TTABLE);
    const platform::IntRect location = RectField(L, "location");
    const platform::IntRect windowRes = RectField(L, "windowRes");
    const platform::IntRect left = RectField(L, "leftNodeHotspot");
    const platform::IntRect right = RectField(L, "rightNodeHotspot");
    const platform::IntRect uturn = RectField(L, "uturnNodeHotspot");
    CheckHasArea(L, location, "location");
    CheckHasArea(L, windowRes, "windowRes");
    // Kept only once the whole table passed.
    self->location_ = location;
    self->windowRes_ = windowRes;
    self->leftNodeHotspot_ = left;
    self->rightNodeHotspot_ = right;
    self->uturnNodeHotspot_ = uturn;
  });
  return 0;
}

}  // namespace Lua
