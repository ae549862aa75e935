/*
 * Counts what may leave garbage in a Lua state, through a wrapped allocator and a call hook that
 * removes itself. The allocator's data pointer is the watch itself, so the static functions find
 * it from any thread of the state.
 */
#include "qvui/lua/script_activity.h"

namespace Lua {

ScriptActivity::ScriptActivity(lua_State* L) : L_(L) {
  allocate_ = lua_getallocf(L, &allocateData_);
  lua_setallocf(L, &Allocate, this);
}

void ScriptActivity::Mark() {
  events_ = 0;
  lua_sethook(L_, &OnCall, LUA_MASKCALL, 0);
}

void ScriptActivity::NoteReferenceDropped(lua_State* L) {
  if (ScriptActivity* activity = Of(L)) ++activity->events_;
}

void* ScriptActivity::Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
  auto* self = static_cast<ScriptActivity*>(data);
  // Frees count too: a collection after Mark that frees something makes Changed true again.
  ++self->events_;
  return self->allocate_(self->allocateData_, block, oldSize, newSize);
}

void ScriptActivity::OnCall(lua_State* L, lua_Debug*) {
  if (ScriptActivity* activity = Of(L)) ++activity->events_;
  lua_sethook(L, nullptr, 0, 0);
}

ScriptActivity* ScriptActivity::Of(lua_State* L) {
  void* data = nullptr;
  return lua_getallocf(L, &data) == &Allocate ? static_cast<ScriptActivity*>(data) : nullptr;
}

void ReleaseReference(lua_State* L, int ref) {
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  ScriptActivity::NoteReferenceDropped(L);
}

}  // namespace Lua
