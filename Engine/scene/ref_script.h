#pragma once
// "QV.Ref": a set of reference pictures (tiles), each placed at a rectangle
// of scene coordinates that no other tile overlaps, read with one addressing
// mode and a border colour for points that no tile covers.
//
//   local map = Ref:New{ ref = "s12map" }                 -- clamp, border 0x7FFFFFFF
//   local wide = Ref:New{ mode = "wrap", borderColor = Color:New(0, 0, 0, 0) }
//   wide:Add("left", "", Rect:New(0, 0, 400, 300))       -- false when it overlaps a tile
//   map:At(p), map:IsAt(p, colour), map:IsOpaqueAt(p)     -- p: a Point or {x =, y =}
//   map:SampleArea(rect)   -- { [Color] = count, ... }, uncovered pixels under the border colour
//   map:Difference{ source =, beforeRect =, afterRect =, before =, after =,
//                   beforeColor =, afterColor =, tolerance = }
//
// Each tile holds one use of its shared picture. Objects belong to their
// scene's "Ref" (ref_global_script.h); the one handle a script gets frees its
// object when it is collected.

#include <lua.hpp>

#include <cstdint>
#include <vector>

#include "platform/os/rect.h"
#include "scene/ref_file.h"

namespace Lua {

class RefHelper;

class Ref {
 public:
  static constexpr const char* kMetatable = "QV.Ref";
  static constexpr uint32_t kDefaultBorderColor = 0x7FFFFFFF;

  struct Tile {
    RefFile* file;
    platform::IntRect placement;
  };

  Ref(RefHelper& owner, RefFile::Addressing mode, uint32_t borderColor)
      : owner_(owner), mode_(mode), borderColor_(borderColor) {}
  // Gives every tile's use back.
  ~Ref();
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // Pushes the handle (a new userdata holding the object's address).
  void Push(lua_State* L);
  // The object of the handle at `index` (the argument type error otherwise).
  static Ref& CheckUdata(lua_State* L, int index);

  // Takes the file's use as a tile at `rect` ((0, 0, width, height) when
  // empty); false, giving the use back, when that overlaps a tile.
  bool Add(RefFile* file, platform::IntRect rect);
  // The first tile placed exactly at `rect` goes; false when none is.
  bool Remove(const platform::IntRect& rect);
  // The pixel of the first tile that covers the point, else the border colour.
  uint32_t At(int32_t x, int32_t y) const;
  // Pixels of `rect` by colour; those no tile covers count as the border colour.
  RefFile::ColorCounts SampleArea(const platform::IntRect& rect) const;

  const std::vector<Tile>& Tiles() const { return tiles_; }
  RefFile::Addressing Mode() const { return mode_; }
  uint32_t BorderColor() const { return borderColor_; }

  // Fills the metatable the first time in a state; leaves it on the stack top.
  static void PushMetatable(lua_State* L);

 private:
  static int Collect(lua_State* L);
  static int AddMethod(lua_State* L);
  static int RemoveMethod(lua_State* L);
  static int AtMethod(lua_State* L);
  static int IsAtMethod(lua_State* L);
  static int IsOpaqueAtMethod(lua_State* L);
  static int SampleAreaMethod(lua_State* L);
  static int DifferenceMethod(lua_State* L);

  RefHelper& owner_;
  RefFile::Addressing mode_;
  uint32_t borderColor_;
  std::vector<Tile> tiles_;
};

}  // namespace Lua
