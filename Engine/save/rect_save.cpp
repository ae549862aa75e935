/*
 * Moves a rectangle between the Lua stack and a byte stream. Both directions must keep the same
 * order of sides, as the bytes carry no tags.
 */
#include "save/rect_save.h"

#include "base/mem_iterator.h"
#include "base/output_buffer.h"
#include "qvui/values/lua_rect.h"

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
