#include "scene/summary_ar.h"

#include <string_view>

#include "lua_color.h"
#include "lua_errors.h"
#include "lua_glue.h"
#include "lua_rect.h"
#include "scene/matrix.h"

SummaryAR::SummaryAR(UI::EventHandler& context) : AR(kMetatable, context) { SetZ(-1.0); }

void SummaryAR::SetView(int32_t) {}

int SummaryAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "frame") return Lua::PushInteger(L, currentView_);
  if (name == "onScreen") return Lua::Rect::PushLTRB(L, 0, 0, 0, 0);
  if (name == "transform") return Lua::Matrix::Push(L, GetLocalTransform());
  if (name == "modColor") return Lua::PushColorValue(L, modColor_);
  if (name == "enableRotate") return Lua::PushBool(L, enableRotate_);
  if (name == "enableUturn") return Lua::PushBool(L, enableUturn_);
  return 0;
}

int SummaryAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "onScreen") Lua::CheckRectValue(L, 3);  // the movie's rectangle: there is no movie
  else if (name == "transform") SetTransform(Lua::Matrix::Check(L, 3));
  else if (name == "modColor") modColor_ = Lua::CheckColorValue(L, 3);
  else if (name == "enableRotate") enableRotate_ = Lua::CheckBool(L, 3);
  else if (name == "enableUturn") enableUturn_ = Lua::CheckBool(L, 3);
  else return -1;
  return 0;
}

void SummaryAR::EngLoad(lua_State* L) {
  if (!Lua::GetStringField(L, "env", environment_, 1)) Lua::RaiseError(L, "No environment specified");
  Lua::GetStringField(L, "bg", background_, 1);
  Lua::GetBoolField(L, "facade", facade_, 1);
  Lua::GetBoolField(L, "wrap", wrap_, 1);
  Lua::GetBoolField(L, "enableUturn", enableUturn_, 1);
  Lua::GetBoolField(L, "enableRotate", enableRotate_, 1);
  lua_getfield(L, 1, "transform");
  if (!lua_isnil(L, -1)) SetTransform(Lua::Matrix::Check(L, lua_gettop(L)));
  lua_pop(L, 1);
  Lua::GetColorField(L, "modColor", modColor_, 1);
}
