/*
 * Gives scripts a read-only look at the render viewport through the global "Viewport". Index asks
 * the viewport anew at each read, so a script gets its current values.
 */
#include "scene/viewport_script.h"

#include <cstring>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_rect.h"
#include "render/viewport.h"
#include "scene/values/matrix.h"

namespace Lua {

// Only a reference is kept, so the render viewport must outlive this object.
Viewport::Viewport(::Viewport& viewport) : GlobalAPI("Viewport"), viewport_(viewport) {}

void Viewport::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionField(L, &Index, "__index");
}

int Viewport::Index(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    auto* self = CheckApiObject<Viewport>(L, 1, kMetatable);
    // lua_tostring would turn a number key into a string in place, so other types become "", which
    // matches no name and falls through to StrictIndex.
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

}  // namespace Lua
