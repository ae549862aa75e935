#pragma once
// Rectangles in saved script data: 16 bytes, left, top, right, bottom, each a
// little-endian signed 32-bit integer.

#include <lua.hpp>

class MemIterator;
class OutputBuffer;

namespace Lua::Rect {

// Appends the "QV.Rect" at index (the library's type error otherwise).
void Save(lua_State* L, int index, OutputBuffer& out);
// Reads 16 bytes and pushes them as a new rectangle; one result. Short data
// is the iterator's fatal "Incorrect AR size: " error.
int Load(lua_State* L, MemIterator& in);

}  // namespace Lua::Rect
