/*
 * Writes a Lua rectangle as its four edges and reads it back; both functions must keep the order
 * left, top, right, bottom.
 */
#include "scene/rect_save.h"

#include "lua_rect.h"
#include "save/mem_iterator.h"
#include "save/output_buffer.h"

namespace Lua::Rect {

void Save(lua_State* L, int index, OutputBuffer& out) {
  const platform::IntRect rect = Check(L, index);
  out << rect.left << rect.top << rect.right << rect.bottom;
}

int Load(lua_State* L, MemIterator& in) {
  platform::IntRect rect;
  in >> rect.left >> rect.top >> rect.right >> rect.bottom;
  return Push(L, rect);
}

}  // namespace Lua::Rect
