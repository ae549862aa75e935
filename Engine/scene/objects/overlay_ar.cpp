/*
 * Draws the source part of a picture either at one rectangle or once for each usable rectangle of
 * a script table. EngLoad fills the object from its constructor table, EngSetField changes it
 * later, and both pass onScreen through SetOnScreen, which picks one of the two forms. A single
 * rectangle is kept in C++, while a table stays in Lua, attached to the object, and is read again
 * at every draw. As scripts can alter that table in place, the checks made on assignment are
 * repeated while drawing.
 */
#include "scene/objects/overlay_ar.h"

#include <string_view>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "render/surface.h"
#include "scene/scripted_context.h"
#include "scene/values/matrix.h"
#include "script/script_state.h"

namespace {

// The rectangle of the value at the stack top when it is a Rect, else null;
// raises nothing.
const platform::IntRect* ToRect(lua_State* L) {
  // A userdata alone is not enough: its metatable must be the Rect one before the memory is read
  // as an IntRect. The read at -1 below relies on IsMetatable having taken the metatable off the
  // stack again.
  if (lua_type(L, -1) != LUA_TUSERDATA || !lua_getmetatable(L, -1) || !Lua::IsMetatable(L, Lua::Rect::kMetatable))
    return nullptr;
  return static_cast<const platform::IntRect*>(lua_touserdata(L, -1));
}

}  // namespace

OverlayAR::OverlayAR(UI::EventHandler& context, OverlayPicture::SurfaceSource surfaces)
    : AR(kMetatable, context), picture_(std::move(surfaces)) {}

OverlayAR* OverlayAR::Check(lua_State* L, int index) { return CheckKind<OverlayAR>(L, index); }

// The rectangles, transform and colour come from the caller, so one overlay's picture can be drawn
// with placements other than its own.
void OverlayAR::RenderAt(const OverlayAR& overlay, const platform::IntRect& source, const platform::IntRect& dest,
                         const platform::Matrix& transform, uint32_t color) {
  overlay.picture_.Draw(source, dest, transform, color);
}

void OverlayAR::EngRender() const {
  if (onScreenIsTable_) RenderTable();
  else RenderAt(*this, source_, onScreen_, GetTransform(), modColor_);
}

void OverlayAR::RenderTable() const {
  lua_State* L = GetScriptState();
  // Without a surface the table isn't walked at all, so bad entries go unreported too.
  if (!L || !picture_.GetSurface()) return;
  const int top = lua_gettop(L);
  // Raw reads only: nothing here may raise a script error. The table is
  // gone after the script's "Clean".
  Lua::GetObjectField(L, "onScreen", this);
  if (lua_istable(L, -1)) {
    // A nil key starts the walk. lua_next follows no defined order, so where placements overlap,
    // which one ends up on top is not fixed.
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      // The script may have changed a placement since it was checked.
      const platform::IntRect* dest = ToRect(L);
      if (dest && Lua::IsDrawnRectInReach(*dest)) {
        RenderAt(*this, source_, *dest, GetTransform(), modColor_);
      } else if (!reportedBadPlacement_) {
        // One warning per assigned table, not one per frame; SetOnScreen rearms it.
        reportedBadPlacement_ = true;
        const std::string what = dest ? Format("%s beyond the reach of drawing (%d to %d)", Lua::Rect::kMetatable,
                                               -Lua::kDrawnRectLimit, Lua::kDrawnRectLimit)
                                      : Format("%s, not a %s", luaL_typename(L, -1), Lua::Rect::kMetatable);
        ReportWarning("OverlayAR::EngRender",
                      Format("Overlay %s skips a value of its onScreen table that is a %s", picture_.Name().c_str(),
                             what.c_str()));
      }
      // Drops the value but keeps the key, which lua_next needs to find the next entry.
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
}

int OverlayAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "onScreen") {
    if (!onScreenIsTable_) return Lua::Rect::Push(L, onScreen_);
    // Hands out the attached table itself, so a script's changes to its entries show at the next
    // draw without passing SetOnScreen.
    Lua::GetObjectField(L, "onScreen", this);
    return 1;
  }
  if (name == "source") return Lua::Rect::Push(L, source_);
  if (name == "ovl") return Lua::PushString(L, picture_.Name());
  if (name == "tree") return Lua::PushString(L, tree_);
  if (name == "transform") return Lua::Matrix::Push(L, GetLocalTransform());
  if (name == "modColor") return Lua::PushColorValue(L, modColor_);
  return 0;
}

int OverlayAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  // In a field assignment the new value is at stack index 3, after the object and the key.
  if (name == "onScreen") SetOnScreen(L, 3);
  else if (name == "source") source_ = Lua::CheckDrawnRectValue(L, 3, "source");
  else if (name == "ovl") picture_.Change(Lua::CheckString(L, 3), tree_, Scene::ScriptedContext::DescribeCaller(L));
  else if (name == "tree") tree_ = Lua::CheckString(L, 3);  // used by the next change of picture
  else if (name == "transform") SetTransform(Lua::Matrix::Check(L, 3));
  else if (name == "modColor") modColor_ = Lua::CheckColorValue(L, 3);
  else return -1;
  return 0;
}

void OverlayAR::EngLoad(lua_State* L) {
  lua_getfield(L, 1, "source");
  source_ = Lua::CheckDrawnRectValue(L, lua_gettop(L), "source");
  lua_pop(L, 1);

  lua_getfield(L, 1, "onScreen");
  // The index must be absolute: SetOnScreen pushes keys and values while it uses it, so -1 would
  // soon point at something else.
  SetOnScreen(L, lua_gettop(L));
  lua_pop(L, 1);

  lua_getfield(L, 1, "ovl");
  // Tests the exact type, so a number is refused although Lua could convert it to a string.
  if (lua_type(L, -1) != LUA_TSTRING)
    Lua::RaiseError(L, Format("OverlayAR must be created with a %s parameter", "ovl"));
  const std::string picture = Lua::ToString(L, -1);
  lua_pop(L, 1);
  // Read before the picture is loaded, since Change takes the tree along with the name.
  Lua::GetStringField(L, "tree", tree_, 1);
  picture_.Change(picture, tree_, Scene::ScriptedContext::DescribeCaller(L));

  lua_getfield(L, 1, "transform");
  if (!lua_isnil(L, -1)) SetTransform(Lua::Matrix::Check(L, lua_gettop(L)));
  lua_pop(L, 1);

  lua_getfield(L, 1, "modColor");
  if (!lua_isnil(L, -1)) modColor_ = Lua::CheckColorValue(L, lua_gettop(L));
  lua_pop(L, 1);
}

// Every entry is checked before anything is stored, so an error raised in the loop leaves the
// previous placement in force. An empty table passes and draws nothing.
void OverlayAR::SetOnScreen(lua_State* L, int index) {
  if (!lua_istable(L, index)) {
    onScreen_ = Lua::CheckDrawnRectValue(L, index, "onScreen");
    onScreenIsTable_ = false;
    return;
  }
  // Refused here, where the script can be told; drawing could only skip it.
  lua_pushnil(L);
  while (lua_next(L, index)) {
    const platform::IntRect* placement = ToRect(L);
    // Names the entry by its key, so the error tells which placement is wrong.
    const std::string field = Format("onScreen[%s]", Lua::ValueText(L, -2).c_str());
    if (!placement)
      Lua::RaiseError(L, Format("%s: %s expected, got %s", field.c_str(), Lua::Rect::kMetatable, luaL_typename(L, -1)));
    Lua::CheckDrawnRect(L, *placement, field);
    lua_pop(L, 1);
  }
  lua_pushvalue(L, index);
  Lua::SetObjectField(L, "onScreen", this);
  onScreenIsTable_ = true;
  reportedBadPlacement_ = false;
}
