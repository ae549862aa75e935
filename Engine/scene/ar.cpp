/*
 * Carries a scene object through its life: reading the creation table, stepping each frame, taking
 * input, drawing, ending or starting over. Most events go one of two ways, chosen by
 * scriptDriven_: to a hook from the object's script table or to the kind's Eng... handler. Hooks
 * go through CallOverride or its checked form, which work on L_; Load sets that state, and while
 * it is null hooks are skipped. Reset and Update share touched_ and ranOnce_, so a restart in the
 * middle of a step repeats the once-only work.
 */
#include "scene/ar.h"

#include <string>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_point.h"
#include "scene/creation_keys.h"
#include "scene/scripted_context.h"
#include "scene/values/cursor_index_value.h"
#include "scene/values/key.h"
#include "qvui/lua/checked_call.h"

namespace {

// Compares metatables by identity. The index is used only before anything is pushed, so a relative
// one works as well; a value without a metatable leaves nothing to pop, since lua_getmetatable
// then pushes nothing.
bool IsCursorIndexOrNil(lua_State* L, int index) {
  if (lua_isnil(L, index)) return true;
  if (!lua_isuserdata(L, index) || !lua_getmetatable(L, index)) return false;
  luaL_getmetatable(L, Lua::CursorIndexValue::kMetatable);
  const bool matches = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return matches;
}

const Lua::ResultRule kCursorIndexOrNil{"a cursor index or nil", &IsCursorIndexOrNil};

// The save/load manager of the parent (the scene context) when the parent is
// a savable; null otherwise.
CLoadSave* ManagerOf(UI::EventHandler& parent) {
  const auto* savable = dynamic_cast<const Savable*>(&parent);
  return savable ? savable->Manager() : nullptr;
}

}  // namespace

AR::AR(std::string metatableName, UI::EventHandler& parent)
    : Savable(ManagerOf(parent)), metatableName_(std::move(metatableName)) {
  RegisterLive();
  UI::EventHandler::CreateLink(&parent, this);
}

AR::~AR() { Retire(); }

void AR::SetScriptZ(double z) {
  if (!RangeCheckZ(z))
    ReportWarning("UI::EventHandler::RangeCheckZ", Format("Z value %f was clamped to [%f, %f]", z, kMinZ, kMaxZ));
}

// ---- life ---------------------------------------------------------------------

void AR::Load(lua_State* L, const std::string& creator) {
  // Hooks run later in the scene's own state: the creator may run in a
  // coroutine, whose thread is collected once the script lets it go.
  lua_State* sceneState = Scene::ScriptedContext::SceneStateOf(L);
  L_ = sceneState ? sceneState : L;
  for (Lua::TableIterator it(L, 1, false); !it.Done(); it.Next()) {
    if (lua_type(L, -2) != LUA_TSTRING) continue;
    // Copies for SetObjectValue, while the originals stay for the iterator: once the key's copy is
    // on top, the value has moved from -1 to -2, so the same index serves twice.
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    Lua::SetObjectValue(L, this);
  }
  const bool watched = !KeepsEveryCreationKey();
  // Watching starts after the copying loop and before the first field below is read, so the base's
  // own keys are looked up in a watched table.
  if (watched) CreationKeys::Watch(L);

  lua_getfield(L, 1, "z");
  if (lua_isnumber(L, -1)) SetScriptZ(lua_tonumber(L, -1));
  else if (!lua_isnil(L, -1)) Lua::RaiseError(L, "Field 'z' must be a number");
  lua_pop(L, 1);

  Lua::GetBoolField(L, "scriptOwns", scriptOwns_, 1);

  lua_getfield(L, 1, "active");
  // A boolean settles the state here, a function is asked in Update, and any other value leaves
  // active_ as it is, true by default.
  if (lua_isboolean(L, -1)) active_ = lua_toboolean(L, -1);
  else if (lua_isfunction(L, -1)) hasActiveFunction_ = true;  // the table copy holds it under "active"
  lua_pop(L, 1);

  EngLoad(L);
  // Only after EngLoad have the kind's own keys been read; asked earlier, they would be reported
  // as unread.
  if (watched) ReportUnreadKeys(L, creator);
  loaded_ = true;
  lua_settop(L, 0);
}

void AR::ReportUnreadKeys(lua_State* L, const std::string& creator) const {
  if (!ErrorReporting::DebugOutput()) return;
  const std::string place = Lua::CallerPlace(L);
  const std::string object = "AR:" + creator + (place.empty() ? "" : " at " + place);
  for (const CreationKeys::UnreadKey& unread : CreationKeys::Unread(L)) {
    const std::string why = unread.meant.empty() ? "it is kept only as a script field"
                                                  : "it reads \"" + unread.meant + "\"";
    ReportScriptMistake("AR", Format("%s reads no key \"%s\": %s", object.c_str(), unread.key.c_str(), why.c_str()));
  }
}

void AR::Update() {
  if (done_) return;
  if (hasActiveFunction_ && L_) {
    Lua::GetObjectField(L_, "active", this);
    PushUserdata(L_);
    if (lua_pcall(L_, 1, 1, 0) != 0) Lua::RaiseCallError(L_, "Error in AR's active function: %s");
    active_ = lua_toboolean(L_, -1);
    lua_pop(L_, 1);
  }
  // A change of activation is noticed even while paused, since the pause is tested after it.
  // wasActive_ starts false, so an object active from the start gets EngOnActivation in its first
  // step.
  if (!wasActive_ && active_) EngOnActivation();
  else if (wasActive_ && !active_) EngOnDeactivation();
  wasActive_ = active_;
  if (!active_ || GetPaused()) return;

  // Has to be set before the steps: set after them, it would hide a Reset made by one of them.
  touched_ = true;
  if (!ranOnce_) {
    EngRunOnce();
    if (L_) CallOverride("RunOnce", 0, 0);
  }
  if (!scriptDriven_) {
    EngRun();
  } else if (L_) {
    lua_pushnumber(L_, GetParentTime());
    lua_pushnumber(L_, GetElapsedTime());
    CallOverride("Run", 2, 0);
  }
  // A reset during the steps above cleared touched: the once-only step runs again.
  if (touched_) ranOnce_ = true;
}

void AR::Done() {
  // Set before the hook, so OnDone already sees a finished object and a Reset made inside it is
  // not overwritten.
  done_ = true;
  if (L_) CallOverride("OnDone", 0, 0);
}

void AR::Die() {
  if (!scriptDriven_) EngDie();
  else if (L_) CallOverride("OnDie", 0, 0);
}

bool AR::CallOverride(const char* name, int nargs, int nresults) {
  lua_State* L = L_;
  Lua::GetObjectField(L, name, this);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, nargs + 1);
    return false;
  }
  // With arguments a, b the stack goes from a b f to f a b, then with the handle pushed from f a b
  // self to f self a b, the order lua_pcall wants.
  lua_insert(L, -(nargs + 1));
  PushUserdata(L);
  lua_insert(L, -(nargs + 1));
  if (lua_pcall(L, nargs + 1, nresults, 0) != 0)
    Lua::RaiseCallError(L, (std::string("Error running override '") + name + "': %s").c_str());
  return true;
}

bool AR::CallCheckedOverride(const char* name, int nargs, const Lua::ResultRule& rule) {
  lua_State* L = L_;
  Lua::GetObjectField(L, name, this);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, nargs + 1);
    return false;
  }
  lua_insert(L, -(nargs + 1));
  PushUserdata(L);
  lua_insert(L, -(nargs + 1));
  if (Lua::PCallWithResult(L, nargs + 1, rule, name) != 0)
    Lua::RaiseCallError(L, (std::string("Error running override '") + name + "': %s").c_str());
  return true;
}

// No hook and a nil answer both give false and leave the cursor untouched. Without a hook the
// arguments are already popped, so the pop at the end is for the hook's result alone.
bool AR::CallCursorOverride(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) {
  lua_State* L = L_;
  Lua::Point::Push(L, point);
  lua_pushboolean(L, inViewport);
  if (!CallCheckedOverride("ChangeCursor", 2, kCursorIndexOrNil)) return false;
  const bool chosen = !lua_isnil(L, -1);
  if (chosen) Lua::CursorIndexValue::Read(L, -1, cursor);
  lua_pop(L, 1);
  return chosen;
}

void AR::OnSave(const std::string& saveName) {
  if (!scriptDriven_ || !L_) return;
  Lua::PushString(L_, saveName);
  CallOverride("OnSave", 1, 0);
}

void AR::Reset(lua_State* L) {
  // Comes first: when the kind refuses, the error leaves the method before any of the base's state
  // has changed.
  if (!EngReset(L)) Lua::RaiseError(L, "Cannot reset AR");
  lastMouse_ = {-1, -1};
  ranOnce_ = false;
  done_ = false;
  touched_ = false;
  if (L_) CallOverride("OnReset", 0, 0);
}

// ---- input ----------------------------------------------------------------------

bool AR::PointHook(const char* name, const platform::IntPoint& point, bool inViewport) {
  if (!L_) return false;
  Lua::Point::Push(L_, point);
  lua_pushboolean(L_, inViewport);
  return CallOverride(name, 2, 0);
}

// A missing hook does not take the event; a hook that returns nothing yields nil, since one result
// is asked for, and does not take it either.
bool AR::PointQueryHook(const char* name, const platform::IntPoint& point, bool inViewport) {
  if (!L_) return false;
  Lua::Point::Push(L_, point);
  lua_pushboolean(L_, inViewport);
  if (!CallOverride(name, 2, 1)) return false;
  const bool taken = lua_toboolean(L_, -1);
  lua_pop(L_, 1);
  return taken;
}

// With nresults above 0 the caller has to pop the results, but only when this answers true.
bool AR::KeyHook(const char* name, uint32_t key, int nresults) {
  if (!L_) return false;
  Lua::Key::Push(L_, key);
  return CallOverride(name, 1, nresults);
}

void AR::OnMouseMove(const platform::IntPoint& point, bool inViewport) {
  // Both must repeat for a move to be dropped: the same point with a changed inViewport still goes
  // on. Moves refused while inactive are not remembered.
  if (!IsActive() || (point == lastMouse_ && inViewport == lastMouseFlag_)) return;
  lastMouse_ = point;
  lastMouseFlag_ = inViewport;
  touched_ = true;
  if (scriptDriven_) PointHook("OnMouseMove", point, inViewport);
  else EngOnMouseMove(point, inViewport);
}

bool AR::ChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) {
  if (!IsActive()) return false;
  touched_ = true;
  if (!scriptDriven_) return EngChangeCursor(point, inViewport, cursor);
  return L_ && CallCursorOverride(point, inViewport, cursor);
}

bool AR::OnLeftClick(const platform::IntPoint& point, bool inViewport) {
  if (!IsActive()) return false;
  touched_ = true;
  return scriptDriven_ ? PointQueryHook("OnLeftClick", point, inViewport) : EngOnLeftClick(point, inViewport);
}

bool AR::OnRightClick(const platform::IntPoint& point, bool inViewport) {
  if (!IsActive()) return false;
  touched_ = true;
  return scriptDriven_ ? PointQueryHook("OnRightClick", point, inViewport) : EngOnRightClick(point, inViewport);
}

bool AR::OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta) {
  if (!IsActive()) return false;
  touched_ = true;
  if (!scriptDriven_) {
    EngOnMouseScroll(point, inViewport, delta);
  } else if (L_) {
    Lua::Point::Push(L_, point);
    lua_pushboolean(L_, inViewport);
    lua_pushinteger(L_, delta);
    CallOverride("OnMouseScroll", 3, 0);
  }
  return false;
}

bool AR::OnLButtonDown(const platform::IntPoint& point, bool inViewport) {
  if (!IsActive()) return false;
  touched_ = true;
  if (scriptDriven_) PointHook("OnLeftDown", point, inViewport);
  else EngOnLeftDown(point, inViewport);
  return false;
}

bool AR::OnLButtonDoubleDown(const platform::IntPoint& point, bool inViewport) {
  // The qualified call skips virtual dispatch: a kind that overrides OnLButtonDown has to override
  // this one too if it wants the double press.
  return AR::OnLButtonDown(point, inViewport);
}

bool AR::OnLButtonUp(const platform::IntPoint& point, bool inViewport) {
  // IsActive would also refuse while paused, and a button pressed before the pause would never be
  // seen released.
  if (!active_ || done_) return false;
  touched_ = true;
  if (scriptDriven_) PointHook("OnLeftUp", point, inViewport);
  else EngOnLeftUp(point, inViewport);
  return false;
}

bool AR::OnRButtonDown(const platform::IntPoint& point, bool inViewport) {
  if (!IsActive()) return false;
  touched_ = true;
  if (scriptDriven_) PointHook("OnRightDown", point, inViewport);
  else EngOnRightDown(point, inViewport);
  return false;
}

bool AR::OnRButtonUp(const platform::IntPoint& point, bool inViewport) {
  if (!active_ || done_) return false;
  touched_ = true;
  if (scriptDriven_) PointHook("OnRightUp", point, inViewport);
  else EngOnRightUp(point, inViewport);
  return false;
}

bool AR::OnKeyDown(uint32_t key, intptr_t) {
  if (!IsActive()) return false;
  touched_ = true;
  if (scriptDriven_) KeyHook("OnKeyDown", key, 0);
  else EngOnKeyDown(key);
  return false;
}

bool AR::OnKey(uint32_t key, intptr_t) {
  if (!IsActive()) return false;
  touched_ = true;
  if (!scriptDriven_) return EngOnKey(key);
  if (!KeyHook("OnKey", key, 1)) return false;
  const bool taken = lua_toboolean(L_, -1);
  lua_pop(L_, 1);
  return taken;
}

bool AR::OnKeyUp(uint32_t key, intptr_t) {
  if (!active_ || done_) return false;
  touched_ = true;
  if (scriptDriven_) KeyHook("OnKeyUp", key, 0);
  else EngOnKeyUp(key);
  return false;
}

bool AR::OnChar(uint32_t, intptr_t) { return false; }

void AR::Render() const {
  // Tests no pause, so a paused object is still drawn.
  if (!active_ || done_) return;
  if (!scriptDriven_) EngRender();
  // Drawing is const for the tree; a script's drawing hook gets a handle,
  // which counts a reference.
  else if (L_) const_cast<AR*>(this)->CallOverride("Render", 0, 0);
}

// Pause, resume and transform go to the kind even for script-driven objects; no hook is called for
// them here.
void AR::OnPaused() { EngPause(); }
void AR::OnResumed() { EngResume(); }
void AR::OnTransform() { EngOnTransform(); }
