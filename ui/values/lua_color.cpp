/*
 * Gives scripts a colour type: a userdata of one 32-bit ARGB value with a shared metatable that
 * reads, writes and compares it. Push creates a colour and attaches the metatable, and the
 * metamethods reach the value through Check or CheckUdata, which raise a Lua error for any other
 * type. The functions at the end let C++ code take colours from the stack or from table fields.
 */
#include "qvui/values/lua_color.h"

#include <string>

#include "platform/os/text.h"
#include "qvui/internal/value_fields.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

namespace {

// The bit position of a channel named "r", "g", "b" or "a" in any case; -1
// for any other key.
int ChannelShift(lua_State* L, int keyIndex) {
  // A numeric key such as 1 is rejected by type, before any conversion to text.
  if (lua_type(L, keyIndex) != LUA_TSTRING) return -1;
  const std::string key = ToString(L, keyIndex);
  if (key.size() != 1) return -1;
  switch (platform::ToUpperAscii(key[0])) {
    case 'A': return 24;
    case 'R': return 16;
    case 'G': return 8;
    case 'B': return 0;
    default: return -1;
  }
}

bool IsNumberKey(lua_State* L, int keyIndex) {
  return lua_type(L, keyIndex) == LUA_TSTRING && platform::EqualsIgnoringAsciiCase(ToString(L, keyIndex), "number");
}

int Index(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    // For 0xFF102030, "g" shifts by 8 and gives 0x20 = 32, while "number" reads as -15720400
    // because the top bit becomes the sign.
    const uint32_t argb = Color::Check(L, 1);
    const int shift = ChannelShift(L, 2);
    if (shift >= 0) results = PushInteger(L, static_cast<int>((argb >> shift) & 0xFF));
    else if (IsNumberKey(L, 2)) results = PushInteger(L, static_cast<int32_t>(argb));
    else results = StrictIndex(L);
  });
  return results;
}

int NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    // A reference into the userdata, so each script variable holding this colour sees the change.
    uint32_t& argb = *Color::CheckUdata(L, 1);
    const int shift = ChannelShift(L, 2);
    if (shift >= 0) {
      const uint32_t channel = NumberToUint32Wrapped(luaL_checknumber(L, 3)) & 0xFF;
      // Clears the eight bits of the channel, then sets them: red = 300 keeps 44 (0x2C), and
      // 0xFF102030 becomes 0xFF2C2030. The argument was checked first, so a wrong type leaves the
      // colour as it was.
      argb = (argb & ~(0xFFu << shift)) | (channel << shift);
    } else if (IsNumberKey(L, 2)) {
      argb = NumberToUint32Wrapped(luaL_checknumber(L, 3));
    } else {
      RaiseError(L, "color does not have " + ValueText(L, 2) + " as a field");
    }
  });
  return 0;
}

int Equal(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] { results = PushBool(L, Color::Check(L, 1) == Color::Check(L, 2)); });
  return results;
}

}  // namespace

namespace Color {

void PushMetatable(lua_State* L) {
  // The metatable is on the stack on this early return too, as Push relies on it.
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index}, {"__newindex", &NewIndex}, {"__eq", &Equal}});
}

int Push(lua_State* L, uint32_t argb) {
  *static_cast<uint32_t*>(lua_newuserdata(L, sizeof(uint32_t))) = argb;
  PushMetatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

uint32_t Check(lua_State* L, int index) { return *CheckUdata(L, index); }

uint32_t* CheckUdata(lua_State* L, int index) {
  // An absolute index still means the same slot if the check pushes values of its own.
  return static_cast<uint32_t*>(luaL_checkudata(L, values::AbsoluteIndex(L, index), kMetatable));
}

}  // namespace Color

uint32_t CheckColorValue(lua_State* L, int index) { return Color::Check(L, index); }

int PushColorValue(lua_State* L, uint32_t argb) { return Color::Push(L, argb); }

bool PopColor(lua_State* L, uint32_t& out) {
  out = Color::Check(L, -1);
  lua_pop(L, 1);
  return true;
}

bool GetColorField(lua_State* L, const char* name, uint32_t& out, int index) {
  lua_getfield(L, index, name);
  // A userdata of another type raises an error in PopColor; it does not give false.
  if (lua_type(L, -1) == LUA_TUSERDATA) return PopColor(L, out);
  lua_pop(L, 1);
  return false;
}

}  // namespace Lua
