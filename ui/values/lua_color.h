#pragma once
// Script colours ("QV.Color"): a full userdata holding a 32-bit ARGB value
// (alpha in bits 24-31, then red, green, blue). Library and program share
// this one definition, so a state's metatable is complete whichever side
// pushes the first colour.
//   c.r, c.g, c.b, c.a (0-255; names in any case), c.number (the whole colour
//   as a signed 32-bit integer); writes keep the low 8 bits of a channel and
//   wrap a number modulo 2^32; c1 == c2.

#include <lua.hpp>

#include <cstdint>

namespace Lua {

namespace Color {

inline constexpr const char* kMetatable = "QV.Color";

// A new "QV.Color" holding the value; one result.
int Push(lua_State* L, uint32_t argb);
// The value at index, which must be a "QV.Color" (the library's type error).
uint32_t Check(lua_State* L, int index);
// The same check; the userdata's own storage, for changes in place.
uint32_t* CheckUdata(lua_State* L, int index);
// Fills "QV.Color" the first time in a state; leaves it on the stack top.
void PushMetatable(lua_State* L);

}  // namespace Color

uint32_t CheckColorValue(lua_State* L, int index);
int PushColorValue(lua_State* L, uint32_t argb);
// The stack top must be a "QV.Color"; copied into out and popped. True.
bool PopColor(lua_State* L, uint32_t& out);
// t[name] of the table at index: a userdata is popped into out by PopColor
// (true); anything else is popped and out left as it was (false).
bool GetColorField(lua_State* L, const char* name, uint32_t& out, int index);

}  // namespace Lua
