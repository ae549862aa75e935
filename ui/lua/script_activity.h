#pragma once
// Whether anything in a script state can have become garbage since a mark,
// so that a full collection that could find nothing is left out. The
// objects of a state change only when its code runs, when it allocates or
// frees, or when the program lets go of a reference it held there; the
// watch counts all three:
// - the state's allocator, wrapped: every allocation, resize and free;
// - a call hook on the state's main thread, armed at each mark and taken off
//   by the first call it sees (one hook call per mark at most). Code runs on
//   another thread only when code that runs on the main thread resumes it,
//   or when the program calls into it under a ThreadHold, which counts;
// - NoteReferenceDropped, which the glue calls wherever the program lets go
//   of a reference (ReleaseObjectTable, ReleaseReference, ThreadHold).
// After a full collection every object left is reachable; with nothing
// counted since, the next collection would find the same.
//
//   ScriptActivity activity(L);          // before any code runs in L
//   if (activity.Changed()) { activity.Mark(); lua_gc(L, LUA_GCCOLLECT, 0); }

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

namespace Lua {

class ScriptActivity {
 public:
  // Wraps L's allocator: it must outlive L (closing L frees through it).
  explicit ScriptActivity(lua_State* L);
  ScriptActivity(const ScriptActivity&) = delete;
  ScriptActivity& operator=(const ScriptActivity&) = delete;

  // Whether anything was counted since the last Mark; true before the first.
  bool Changed() const { return events_ != 0; }
  // Counting starts again from nothing, and the call hook is armed.
  void Mark();

  // The program let go of a reference it held in L (any thread of it):
  // counted by L's watch, when it has one.
  static void NoteReferenceDropped(lua_State* L);

 private:
  static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize);
  static void OnCall(lua_State* L, lua_Debug* debug);
  static ScriptActivity* Of(lua_State* L);

  lua_State* L_;
  lua_Alloc allocate_;
  void* allocateData_;
  uint64_t events_ = 1;
};

// luaL_unref of a registry reference the program held, counted by the
// state's watch.
void ReleaseReference(lua_State* L, int ref);

}  // namespace Lua
