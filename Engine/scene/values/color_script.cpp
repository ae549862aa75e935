/*
 * Builds script colours by reducing each accepted argument form to one packed 32-bit number or to
 * a copied colour, then pushing the result as a new value.
 */
#include "scene/values/color_script.h"

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"

namespace Lua {

namespace {

// Wraps before masking, so -1 becomes 0xFFFFFFFF and then 255, and 300 becomes 44.
uint32_t CheckChannel(lua_State* L, int index) { return NumberToUint32Wrapped(luaL_checknumber(L, index)) & 0xFF; }

}  // namespace

ColorHelper::ColorHelper() : GlobalAPI("Color") {}

void ColorHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"New", &New}});
}

int ColorHelper::New(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    CheckUdata(L, 1, kMetatable);
    // The count includes the Color table itself, so 2 means one argument; any other count is read
    // as four channels, where a missing one raises an error and extras are ignored.
    if (lua_gettop(L) == 2) {
      // Tests the actual type, so the string '5' is not converted but fails the colour check.
      if (lua_type(L, 2) == LUA_TNUMBER) results = Color::Push(L, NumberToUint32Wrapped(lua_tonumber(L, 2)));
      else results = Color::Push(L, Color::Check(L, 2));
      return;
    }
    const uint32_t a = CheckChannel(L, 2), r = CheckChannel(L, 3);
    const uint32_t g = CheckChannel(L, 4), b = CheckChannel(L, 5);
    results = Color::Push(L, a << 24 | r << 16 | g << 8 | b);
  });
  return results;
}

}  // namespace Lua
