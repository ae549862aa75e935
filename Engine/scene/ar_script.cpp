// The script side of scene objects: handles, their metatables, metamethods
// and the methods every kind shares.
#include <string>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/ar.h"
#include "qvui/lua/live_registry.h"

namespace {

// The key of every handle metatable that marks it as one: a light userdata,
// which scripts cannot make.
const char kHandleMarker = 0;
// The registry key of the one "__eq" function that every handle metatable
// shares: Lua compares two userdata only when their "__eq" is the same value.
const char kEqualKey = 0;

bool IsHandle(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
  lua_pushlightuserdata(L, const_cast<char*>(&kHandleMarker));
  lua_rawget(L, -2);
  const bool marked = lua_toboolean(L, -1);
  lua_pop(L, 2);
  return marked;
}

// The type name that a handle's metatable carries ("QV.Summary").
std::string HandleTypeName(lua_State* L, int index) {
  std::string name;
  if (lua_getmetatable(L, index)) {
    lua_getfield(L, -1, "__metatable");
    name = Lua::ToString(L, -1);
    lua_pop(L, 2);
  }
  return name;
}

bool IsKey(const char* key, const char* name) { return std::string(key) == name; }

}  // namespace

// A handle names the object and its serial, so a handle that outlived its
// object (or whose address was reused) is recognised.
void AR::RegisterLive() { serial_ = LiveRegistry::Enter(this); }

void AR::Retire() { LiveRegistry::Remove(this); }

AR* AR::FromHandle(lua_State* L, int index) {
  if (!IsHandle(L, index)) return nullptr;
  const auto* handle = static_cast<const Handle*>(lua_touserdata(L, index));
  return LiveRegistry::IsLive(handle->object, handle->serial) ? handle->object : nullptr;
}

AR* AR::CheckHandle(lua_State* L, int index) {
  if (!IsHandle(L, index)) luaL_typerror(L, index, "scene object");
  AR* object = FromHandle(L, index);
  if (!object)
    Lua::RaiseError(L, Format("The scene object of this %s handle has been deleted", HandleTypeName(L, index).c_str()));
  return object;
}

void AR::RaiseNotOfKind(lua_State* L, int index, const char* kindMetatable) {
  if (IsHandle(L, index) && !FromHandle(L, index)) CheckHandle(L, index);  // the deleted object's error
  luaL_typerror(L, index, kindMetatable);
}

void AR::PushUserdata(lua_State* L) {
  if (!collected_) ++scriptReferences_;
  auto* handle = static_cast<Handle*>(lua_newuserdata(L, sizeof(Handle)));
  handle->object = this;
  handle->serial = serial_;
  PushMetatable(L);
  lua_setmetatable(L, -2);
}

void AR::PushMetatable(lua_State* L) {
  const std::string name = collected_ ? metatableName_ + "GC" : metatableName_;
  if (!Lua::NewMetatable(L, name.c_str())) return;
  lua_pushlightuserdata(L, const_cast<char*>(&kHandleMarker));
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  Lua::SetFunctionFields(L, {{"__index", &Index},
                             {"__newindex", &NewIndex},
                             {"Reset", &ResetMethod},
                             {"Restart", &RestartMethod},
                             {"Clean", &CleanMethod}});
  lua_pushlightuserdata(L, const_cast<char*>(&kEqualKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushcfunction(L, &Equal);
    lua_pushlightuserdata(L, const_cast<char*>(&kEqualKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_setfield(L, -2, "__eq");
  if (!collected_) Lua::SetFunctionField(L, &Collect, "__gc");
  AddMethods(L);
}

int AR::Index(lua_State* L) {
  AR* self = CheckHandle(L, 1);
  lua_settop(L, 2);
  if (lua_type(L, 2) != LUA_TSTRING) {
    Lua::GetObjectValue(L, self);
    return 1;
  }
  const char* key = lua_tostring(L, 2);
  if (IsKey(key, "active")) return Lua::PushBool(L, self->active_ && !self->done_);
  if (IsKey(key, "done")) return Lua::PushBool(L, self->done_);
  if (IsKey(key, "z")) return Lua::PushNumber(L, self->GetLocalZ());
  lua_getmetatable(L, 1);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (!lua_isnil(L, -1)) return 1;
  lua_settop(L, 2);
  int pushed = 0;
  Lua::CatchExcept(L, [&] { pushed = self->EngGetField(L, key); });
  if (pushed > 0) return pushed;
  lua_settop(L, 2);
  Lua::GetObjectValue(L, self);
  return 1;
}

int AR::NewIndex(lua_State* L) {
  AR* self = CheckHandle(L, 1);
  lua_settop(L, 3);
  if (lua_type(L, 2) == LUA_TSTRING) {
    const char* key = lua_tostring(L, 2);
    if (IsKey(key, "active")) {
      if (lua_isfunction(L, 3)) {
        self->hasActiveFunction_ = true;
        Lua::SetObjectField(L, "active", self);
      } else {
        self->active_ = lua_toboolean(L, 3);
        self->hasActiveFunction_ = false;
      }
      return 0;
    }
    if (IsKey(key, "z")) {
      self->SetScriptZ(luaL_checknumber(L, 3));
      return 0;
    }
    int taken = -1;
    Lua::CatchExcept(L, [&] { taken = self->EngSetField(L, key); });
    if (taken != -1) return 0;
    lua_settop(L, 3);
  }
  Lua::SetObjectValue(L, self);
  return 0;
}

int AR::Equal(lua_State* L) {
  const auto* a = static_cast<const Handle*>(lua_touserdata(L, 1));
  const auto* b = static_cast<const Handle*>(lua_touserdata(L, 2));
  return Lua::PushBool(L, a && b && IsHandle(L, 1) && IsHandle(L, 2) && a->serial == b->serial);
}

int AR::Collect(lua_State* L) {
  AR* self = FromHandle(L, 1);
  if (!self) return 0;
  if (self->scriptReferences_ > 0) --self->scriptReferences_;
  // While the state closes nothing but the count changes: the object is
  // deleted with its scene, and no hook may run in a closing state.
  if (self->scriptReferences_ > 0 || !self->scriptOwns_ || self->collected_ || !self->L_) return 0;
  self->collected_ = true;
  self->Die();
  Lua::ReleaseObjectTable(L, self);
  self->active_ = false;
  self->hasActiveFunction_ = false;
  self->done_ = true;
  return 0;
}

int AR::ResetMethod(lua_State* L) {
  CheckHandle(L, 1)->Reset(L);
  return 0;
}

int AR::RestartMethod(lua_State* L) {
  AR* self = CheckHandle(L, 1);
  self->active_ = true;
  self->hasActiveFunction_ = false;
  self->Reset(L);
  return 0;
}

int AR::CleanMethod(lua_State* L) {
  AR* self = CheckHandle(L, 1);
  Lua::ReleaseObjectTable(L, self);
  self->hasActiveFunction_ = false;
  return 0;
}
