#pragma once
// Small helpers the control kinds share: points in rectangles, tables made
// where missing, and wide arithmetic (brought back into the int range by
// internal::ClampToInt).

#include <lua.hpp>

#include <algorithm>
#include <cstdint>

#include "platform/os/rect.h"
#include "qvui/internal/int_range.h"
#include "qvui/dialog/dialog.h"
#include "qvui/dialog/dialog_host.h"
#include "qvui/render/renderer.h"

namespace UI {

// Pushes the table t[field] of the table at `index`, made empty and stored
// in t when missing. Anything else than a table raises "<field> field must
// be a table" (std::runtime_error), leaving the stack as it was.
void PushTableField(lua_State* L, int index, const char* field);

// Right and bottom edges excluded.
inline bool InRect(const platform::IntRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

inline int64_t HeightOf(const platform::IntRect& r) { return int64_t{r.bottom} - r.top; }
inline int64_t WidthOf(const platform::IntRect& r) { return int64_t{r.right} - r.left; }

}  // namespace UI
