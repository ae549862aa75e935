/*
 * Places shared pictures as tiles in scene coordinates and answers a script's questions about
 * them. A handle is a userdata with the object's address; the script methods get the object back
 * through CheckUdata, check the other arguments and push the result. At and SampleArea find the
 * tiles concerned and subtract the tile's corner to reach picture coordinates. Each tile owns one
 * use of its picture, which goes back through Remove, a refused Add or the destructor.
 */
#include "scene/ref_script.h"

#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "scene/ref_global_script.h"
#include "script/script_state.h"

using platform::IntRect;

namespace Lua {

namespace {

bool IsRectEmpty(const IntRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// The sides are widened before subtracting, since a rectangle across the whole int32_t range is
// 4294967295 wide. Inverted rectangles count as 0; without that check two negative sides would
// multiply to a positive area.
uint64_t Area(const IntRect& rect) {
  if (IsRectEmpty(rect)) return 0;
  return static_cast<uint64_t>(int64_t{rect.right} - rect.left) *
         static_cast<uint64_t>(int64_t{rect.bottom} - rect.top);
}

bool SameSize(const IntRect& a, const IntRect& b) {
  return int64_t{a.right} - a.left == int64_t{b.right} - b.left &&
         int64_t{a.bottom} - a.top == int64_t{b.bottom} - b.top;
}

// The one tile of `ref`, when it has exactly one and that holds `rect`.
const Ref::Tile* SingleTileHolding(const Ref& ref, const IntRect& rect) {
  // CompareAreas reads one picture for each of its three roles, so a rectangle spread over several
  // tiles cannot be served.
  if (ref.Tiles().size() != 1) return nullptr;
  const Ref::Tile& tile = ref.Tiles().front();
  const IntRect& at = tile.placement;
  const bool holds = at.left <= rect.left && at.right >= rect.right && at.top <= rect.top && at.bottom >= rect.bottom;
  return holds ? &tile : nullptr;
}

// The point of argument 2: a Point or a table with "x" and "y", truncated.
void CheckPoint(lua_State* L, int32_t& x, int32_t& y) {
  const XY xy = CheckXY(L, 2, false);
  x = NumberToInt(xy.x);
  y = NumberToInt(xy.y);
}

uint32_t PixelAtArgument(lua_State* L, const Ref& ref) {
  int32_t x = 0, y = 0;
  CheckPoint(L, x, y);
  return ref.At(x, y);
}

[[noreturn]] void TableError(lua_State* L, const char* message) {
  luaL_argerror(L, 2, message);
  std::abort();  // luaL_argerror does not return
}

// Field `name` of the table at argument 2, which must be a Ref.
const Ref& RefField(lua_State* L, const char* name, const char* message) {
  // On success the field's value is left on the stack top, where CheckUdata reads it. After the
  // pop the table at argument 2 still refers to the handle, which keeps the object from being
  // collected during the call.
  if (!HasField(L, name, true, 2)) TableError(L, message);
  const Ref& ref = Ref::CheckUdata(L, lua_gettop(L));
  lua_pop(L, 1);
  return ref;
}

}  // namespace

Ref::~Ref() {
  // The uses go back through the owner, so the helper must outlive its objects.
  for (const Tile& tile : tiles_) RefFile::Release(owner_.Cache(), tile.file);
}

void Ref::Push(lua_State* L) {
  // Every call makes a new userdata with the same address, and collecting any one of them deletes
  // the object. An object must therefore be pushed only once.
  PushPointerUdata(L, reinterpret_cast<uintptr_t>(this));
  PushMetatable(L);
  lua_setmetatable(L, -2);
}

Ref& Ref::CheckUdata(lua_State* L, int index) {
  const uintptr_t address = PointerUdataValue(luaL_checkudata(L, index, kMetatable));
  // Zero is what Collect leaves in a handle whose object is gone.
  if (!address) RaiseError(L, "The Ref has been freed");
  return *reinterpret_cast<Ref*>(address);
}

void Ref::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex},
                        {"__gc", &Collect},
                        {"Add", &AddMethod},
                        {"Remove", &RemoveMethod},
                        {"At", &AtMethod},
                        {"IsAt", &IsAtMethod},
                        {"IsOpaqueAt", &IsOpaqueAtMethod},
                        {"SampleArea", &SampleAreaMethod},
                        {"Difference", &DifferenceMethod}});
}

// The caller hands over one use of the file whatever the outcome. The placement may be larger than
// the picture; the addressing mode then fills the remainder, so a picture 100 wide placed 400 wide
// in wrap mode shows four times across.
bool Ref::Add(RefFile* file, IntRect rect) {
  if (IsRectEmpty(rect)) rect = {0, 0, file->Width(), file->Height()};
  for (const Tile& tile : tiles_) {
    IntRect overlap;
    if (Rect::Intersect(tile.placement, rect, overlap)) {
      RefFile::Release(owner_.Cache(), file);
      return false;
    }
  }
  tiles_.push_back({file, rect});
  return true;
}

bool Ref::Remove(const IntRect& rect) {
  for (auto it = tiles_.begin(); it != tiles_.end(); ++it) {
    if (it->placement != rect) continue;
    // Copied out first, because erasing the tile invalidates the iterator.
    RefFile* file = it->file;
    tiles_.erase(it);
    RefFile::Release(owner_.Cache(), file);
    return true;
  }
  return false;
}

uint32_t Ref::At(int32_t x, int32_t y) const {
  // A point at x = 410 in a tile whose left edge is 400 reads column 10 of the picture. The 64-bit
  // subtraction cannot overflow, even for corners far apart.
  for (const Tile& tile : tiles_)
    if (Rect::ContainsPoint(tile.placement, x, y))
      return tile.file->GetPixel(mode_, int64_t{x} - tile.placement.left, int64_t{y} - tile.placement.top);
  return borderColor_;
}

RefFile::ColorCounts Ref::SampleArea(const IntRect& rect) const {
  RefFile::ColorCounts counts;
  // Counts the pixels served by tiles, so that the remainder goes to the border colour. For an
  // area from x = 390 to 420, 10 high, and a tile that covers it from x = 400 on, 200 of the 300
  // pixels come from columns 0 to 20 of the picture and 100 count as border. A remainder of 0 adds
  // no entry.
  uint64_t covered = 0;
  for (const Tile& tile : tiles_) {
    IntRect part;
    if (!Rect::Intersect(tile.placement, rect, part)) continue;
    const int64_t left = tile.placement.left, top = tile.placement.top;
    tile.file->SampleArea(counts, mode_, part.left - left, part.top - top, part.right - left, part.bottom - top);
    covered += Area(part);
  }
  // Tiles never overlap, so what they cover lies within the area.
  if (const uint64_t rest = Area(rect) - covered; rest > 0) counts[borderColor_] += rest;
  return counts;
}

// ---- script methods -------------------------------------------------------------

int Ref::Collect(lua_State* L) {
  // Reads the address directly instead of through CheckUdata, which would raise an error for a
  // handle that is already empty. The address is cleared before the object is freed, so a second
  // call finds nothing to do.
  auto* address = static_cast<uintptr_t*>(luaL_checkudata(L, 1, kMetatable));
  if (Ref* ref = reinterpret_cast<Ref*>(*address)) {
    *address = 0;
    ref->owner_.Free(ref);
  }
  return 0;
}

int Ref::AddMethod(lua_State* L) {
  CatchExcept(L, [&] {
    Ref& self = CheckUdata(L, 1);
    const std::string name = CheckString(L, 2);
    const std::string tree = CheckString(L, 3);
    // Checked before the file is requested: an argument error after RefFile::Get would leave a use
    // that no tile holds.
    const IntRect rect = Rect::Check(L, 4);
    PushBool(L, self.Add(RefFile::Get(self.owner_.Cache(), State::GetConfig().archive, name, tree), rect));
  });
  return 1;
}

int Ref::RemoveMethod(lua_State* L) {
  CatchExcept(L, [&] {
    Ref& self = CheckUdata(L, 1);
    PushBool(L, self.Remove(Rect::Check(L, 2)));
  });
  return 1;
}

int Ref::AtMethod(lua_State* L) {
  CatchExcept(L, [&] { Color::Push(L, PixelAtArgument(L, CheckUdata(L, 1))); });
  return 1;
}

int Ref::IsAtMethod(lua_State* L) {
  CatchExcept(L, [&] {
    const Ref& self = CheckUdata(L, 1);
    // The whole word is compared, alpha included, and a point outside the tiles compares with the
    // border colour.
    const uint32_t color = Color::Check(L, 3);
    PushBool(L, PixelAtArgument(L, self) == color);
  });
  return 1;
}

int Ref::IsOpaqueAtMethod(lua_State* L) {
  // A point that no tile covers is judged by the border colour. The default 0x7FFFFFFF has alpha
  // 0x7F, so such a point counts as opaque unless the script chose a border with alpha 0.
  CatchExcept(L, [&] { PushBool(L, (PixelAtArgument(L, CheckUdata(L, 1)) >> 24) != 0); });
  return 1;
}

int Ref::SampleAreaMethod(lua_State* L) {
  CatchExcept(L, [&] {
    const Ref& self = CheckUdata(L, 1);
    const RefFile::ColorCounts counts = self.SampleArea(Rect::Check(L, 2));
    lua_createtable(L, 0, static_cast<int>(counts.size()));
    for (const auto& [color, count] : counts) {
      Color::Push(L, color);
      // As a double, a count stays exact up to 2^53.
      lua_pushnumber(L, static_cast<lua_Number>(count));
      lua_settable(L, -3);
    }
  });
  return 1;
}

// The object it is called on supplies the mask, while the two pictures to compare come from the
// Ref objects in the table. Every field is required, and each failed check ends the call with an
// argument error before any pixel is read.
int Ref::DifferenceMethod(lua_State* L) {
  CatchExcept(L, [&] {
    const Ref& self = CheckUdata(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    IntRect beforeRect, afterRect, source;
    if (!GetRectField(L, "beforeRect", beforeRect, 2))
      TableError(L, "Table must have an 'beforeRect' field that is a Rect");
    if (!GetRectField(L, "afterRect", afterRect, 2))
      TableError(L, "Table must have an 'afterRect' field that is a Rect");
    if (!GetRectField(L, "source", source, 2)) TableError(L, "Table must have an 'source' field that is a Rect");
    const Ref& before = RefField(L, "before", "Table must have a 'before' field that is a Ref");
    const Ref& after = RefField(L, "after", "Table must have an 'after' field that is a Ref");
    uint32_t beforeColor = 0, afterColor = 0;
    if (!GetColorField(L, "beforeColor", beforeColor, 2))
      TableError(L, "Table must have a 'beforeColor' field that is a Color");
    if (!GetColorField(L, "afterColor", afterColor, 2))
      TableError(L, "Table must have an 'afterColor' field that is a Color");
    int tolerance = 0;
    if (!GetIntegerField(L, "tolerance", tolerance, 2))
      TableError(L, "Table must have a 'tolerance' field that is a number");

    // The three areas are walked in step, pixel by pixel, so they may lie in different places but
    // must agree in width and height.
    if (!SameSize(source, beforeRect) || !SameSize(source, afterRect))
      TableError(L, "source, beforeRect and afterRect rects must have same width/height");
    const Tile* sourceTile = SingleTileHolding(self, source);
    if (!sourceTile) TableError(L, "Ref object must have one tile that contains the source rect");
    const Tile* beforeTile = SingleTileHolding(before, beforeRect);
    if (!beforeTile) TableError(L, "'before' ref object must have one tile that contains the beforeRect rect");
    const Tile* afterTile = SingleTileHolding(after, afterRect);
    if (!afterTile) TableError(L, "'after' ref object must have one tile that contains the afterRect rect");

    const RefFile::DifferenceCounts counts =
        RefFile::CompareAreas(*sourceTile->file, source, *beforeTile->file, beforeRect, *afterTile->file, afterRect,
                              beforeColor, afterColor, tolerance);
    lua_createtable(L, 0, 4);
    SetNumberField(L, static_cast<double>(counts.beforePass), "beforePass");
    SetNumberField(L, static_cast<double>(counts.beforeFail), "beforeFail");
    SetNumberField(L, static_cast<double>(counts.afterPass), "afterPass");
    SetNumberField(L, static_cast<double>(counts.afterFail), "afterFail");
  });
  return 1;
}

}  // namespace Lua
