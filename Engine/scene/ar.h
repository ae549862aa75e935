#pragma once
// The base of every scene object. A scene object is a node of the handler
// tree under its scene context (it draws, takes input, inherits Z, transform,
// time and pause), a script object (the scene script holds it through
// handles and keeps fields and hook functions in the object's script table),
// and a savable.
//
// The base fixes the protocol every kind implements through the Eng...
// operations: the per-frame step (Update), activation, input going either to
// script hooks (script-driven objects) or to the kind's engine handlers, the
// split of script field access between the kind and the script table, and
// when the object dies.
//
// Handles: every push makes a new userdata holding the object's address and
// a serial number. Handles made while the object lives count references and
// carry the kind's metatable ("QV.Summary"); when the last one is collected
// and the script owns the object, the object is marked collected, dies, and
// its context deletes it at the start of the next frame. Handles made after
// that carry the "GC" variant ("QV.SummaryGC") and count nothing. A handle
// whose object has been deleted raises a script error when used.

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "qvui/handlers/cursor_index.h"
#include "qvui/handlers/event_handler.h"
#include "save/savable.h"

namespace Lua {
struct ResultRule;
}

class AR : public UI::EventHandler, public Savable {
 public:
  // The range of a Z that scripts give, local to the context.
  static constexpr double kMinZ = -1.0;
  static constexpr double kMaxZ = 8.9;

  // Linked under `parent`, its scene context; registered with the save/load
  // manager the parent is registered with, when the parent is a savable.
  AR(std::string metatableName, UI::EventHandler& parent);
  ~AR() override;

  // ---- handler tree -----------------------------------------------------------
  // Input reaches an object only while it is active and running (releases also
  // while paused). Only clicks, the cursor query and OnKey can take an event
  // away from the handlers below.
  void OnMouseMove(const platform::IntPoint& point, bool inViewport) override;
  bool ChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) override;
  bool OnLeftClick(const platform::IntPoint& point, bool inViewport) override;
  bool OnRightClick(const platform::IntPoint& point, bool inViewport) override;
  bool OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta) override;
  bool OnLButtonDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnLButtonDoubleDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnLButtonUp(const platform::IntPoint& point, bool inViewport) override;
  bool OnRButtonDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnRButtonUp(const platform::IntPoint& point, bool inViewport) override;
  bool OnKeyDown(uint32_t key, intptr_t keyData) override;
  bool OnKey(uint32_t key, intptr_t keyData) override;
  bool OnKeyUp(uint32_t key, intptr_t keyData) override;
  bool OnChar(uint32_t key, intptr_t keyData) override;
  void Render() const override;
  void OnPaused() override;
  void OnResumed() override;
  void OnTransform() override;

  virtual bool IsLoaded() const { return loaded_; }

  // ---- life ---------------------------------------------------------------------
  // The common part of loading, with the creation table at stack index 1:
  // string-keyed entries into the script table, "z", "scriptOwns", "active",
  // then the kind's keys. Bad values are script errors. Clears the stack.
  // The object's hooks run in the scene's own state, also when `L` is a
  // coroutine's thread. A key that nothing read is a script mistake, named
  // with `creator` ("NavLogic" for AR:NavLogic) and the script's line.
  void Load(lua_State* L, const std::string& creator);
  // Pushes a new handle.
  void PushUserdata(lua_State* L);
  // The per-frame step.
  void Update();
  // Sets done, then runs the hook "OnDone".
  void Done();
  // Hook "OnDie" (script-driven) or the kind's EngDie.
  void Die();
  // With `nargs` arguments on the stack: calls the hook `name` protected as
  // name(self, arguments...) with `nresults` results left on the stack, and
  // answers true; without such a hook pops the arguments and answers false.
  // A script error in the hook is fatal.
  bool CallOverride(const char* name, int nargs, int nresults);
  // CallOverride with one result, which must pass `rule`: the check runs
  // inside the protected call, so a wrong result is the hook's fatal error
  // like any other. The result stays on the stack when the hook ran.
  bool CallCheckedOverride(const char* name, int nargs, const Lua::ResultRule& rule);
  // Savable: hook "OnSave"(self, saveName) of script-driven objects.
  void OnSave(const std::string& saveName) override;
  void OnLoad() override {}
  // The scene's state is closing: from now on no hook runs, and collected
  // handles only drop their count.
  void ForgetScriptState() { L_ = nullptr; }
  // No handle reaches the object any more; it is about to be deleted.
  void Retire();

  // ---- state ------------------------------------------------------------------------
  const std::string& GetMetatableName() const { return metatableName_; }
  lua_State* GetScriptState() const { return L_; }
  // Active, not done and not effectively paused.
  bool IsActive() const { return active_ && !done_ && !GetPaused(); }
  bool IsDone() const { return done_; }
  bool IsCollected() const { return collected_; }
  bool ScriptOwns() const { return scriptOwns_; }
  bool IsScriptDriven() const { return scriptDriven_; }
  int32_t ScriptReferences() const { return scriptReferences_; }

  // The object of the handle at `index`: a value that is no scene-object
  // handle is an argument error, a handle of a deleted object a script error.
  static AR* CheckHandle(lua_State* L, int index);
  // The same without errors: null for both.
  static AR* FromHandle(lua_State* L, int index);
  // The object of kind `Kind` at `index`: a handle of a deleted object gets
  // CheckHandle's script error, whatever its kind; any other value that is no
  // object of the kind an argument error naming the kind's metatable.
  template <class Kind>
  static Kind* CheckKind(lua_State* L, int index) {
    if (auto* object = dynamic_cast<Kind*>(FromHandle(L, index))) return object;
    RaiseNotOfKind(L, index, Kind::kMetatable);
    return nullptr;  // not reached: the error has been raised
  }

 protected:
  void SetScriptDriven(bool scriptDriven) { scriptDriven_ = scriptDriven; }
  // A Z from a script: clamped to [kMinZ, kMaxZ] with a warning.
  void SetScriptZ(double z);
  // The next mouse move reaches the kind even at the point and flag of the last one.
  void ForgetLastMouse() { lastMouse_ = {-1, -1}; }

  // The kind's engine handlers: the base does nothing, answers false.
  virtual void EngOnMouseMove(const platform::IntPoint&, bool) {}
  virtual bool EngChangeCursor(const platform::IntPoint&, bool, Lua::CursorIndex&) { return false; }
  virtual bool EngOnLeftClick(const platform::IntPoint&, bool) { return false; }
  virtual bool EngOnRightClick(const platform::IntPoint&, bool) { return false; }
  virtual void EngOnMouseScroll(const platform::IntPoint&, bool, int) {}
  virtual void EngOnLeftDown(const platform::IntPoint&, bool) {}
  virtual void EngOnLeftUp(const platform::IntPoint&, bool) {}
  virtual void EngOnRightDown(const platform::IntPoint&, bool) {}
  virtual void EngOnRightUp(const platform::IntPoint&, bool) {}
  virtual void EngOnKeyDown(uint32_t) {}
  virtual bool EngOnKey(uint32_t) { return false; }
  virtual void EngOnKeyUp(uint32_t) {}
  virtual void EngRun() {}
  virtual void EngRender() const {}
  virtual void EngPause() {}
  virtual void EngResume() {}
  virtual void EngOnTransform() {}
  // Pushes the kind's value of `key` and answers the count pushed; 0: not a
  // field of the kind.
  virtual int EngGetField(lua_State* L, const char* key) = 0;
  // Takes the value at stack index 3 for `key`; -1: not a field of the kind.
  virtual int EngSetField(lua_State* L, const char* key) = 0;
  // Reads the kind's keys from the creation table at stack index 1.
  virtual void EngLoad(lua_State* L) = 0;
  virtual void EngRunOnce() {}
  virtual void EngOnActivation() {}
  virtual void EngOnDeactivation() {}
  // Restarts the kind's own state; false: this kind cannot be reset.
  virtual bool EngReset(lua_State* L) = 0;
  virtual void EngDie() {}
  // Adds the kind's script methods to the handle metatable on the stack top.
  virtual void AddMethods(lua_State*) {}
  // Whether every key of a creation table is the kind's, read or not (an
  // override keeps any value for its own hooks): then none is named unread.
  virtual bool KeepsEveryCreationKey() const { return false; }

 private:
  // What a handle userdata holds.
  struct Handle {
    AR* object;
    uint64_t serial;
  };

  // CallOverride with its one result checked inside the protected call.
  bool CallCursorOverride(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor);
  // A hook with the point and flag as arguments and no result; true when it ran.
  bool PointHook(const char* name, const platform::IntPoint& point, bool inViewport);
  // A hook with the point and flag as arguments, answered as its result's truth.
  bool PointQueryHook(const char* name, const platform::IntPoint& point, bool inViewport);
  bool KeyHook(const char* name, uint32_t key, int nresults);
  // Script "Reset": raises "Cannot reset AR" when the kind refuses.
  void Reset(lua_State* L);

  // Metamethods and methods of handles (ar_script.cpp).
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  static int Equal(lua_State* L);
  static int Collect(lua_State* L);
  static int ResetMethod(lua_State* L);
  static int RestartMethod(lua_State* L);
  static int CleanMethod(lua_State* L);
  void PushMetatable(lua_State* L);
  // With "DebugOutput": the keys of the watched creation table that nothing read.
  void ReportUnreadKeys(lua_State* L, const std::string& creator) const;
  // Raises CheckKind's errors.
  static void RaiseNotOfKind(lua_State* L, int index, const char* kindMetatable);
  // Enters the object in the registry of live objects with a new serial.
  void RegisterLive();

  std::string metatableName_;
  uint64_t serial_ = 0;
  lua_State* L_ = nullptr;
  int32_t scriptReferences_ = 0;
  bool scriptOwns_ = false;
  bool collected_ = false;
  bool hasActiveFunction_ = false;
  bool touched_ = false;
  bool active_ = true;
  bool wasActive_ = false;
  bool done_ = false;
  bool ranOnce_ = false;
  bool loaded_ = false;
  bool scriptDriven_ = false;
  platform::IntPoint lastMouse_{-1, -1};
  bool lastMouseFlag_ = true;
};
