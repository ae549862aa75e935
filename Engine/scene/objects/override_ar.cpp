/*
 * Passes the engine's calls for a scene object on to functions in its script table and ties the
 * object to a messaging name in the scene's host. Loading checks the creation table and stores the
 * name, the first active frame registers it, and the destructor gives it up. `messagingName_` and
 * `registered_` change together: a refused name is cleared, a rename registers the new name before
 * it drops the old one, and "Send" is offered only while there is a name. The host's callbacks may
 * be empty, so each is tested before it is called.
 */
#include "scene/objects/override_ar.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/errors.h"
#include "qvui/lua/checked_call.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/message_script.h"
#include "scene/scripted_context.h"

namespace {

// The keys whose values must be functions.
constexpr std::string_view kEventFunctions[] = {
    "OnReset",     "OnActivation", "OnDeactivation", "OnDone",      "Send",      "OnMouseMove", "ChangeCursor",
    "OnLeftClick", "OnRightClick", "OnMouseScroll",  "OnLeftDown",  "OnLeftUp",  "OnRightDown", "OnRightUp",
    "OnKey",       "Run",          "RunOnce",        "Render",      "OnSave"};

bool IsEventFunction(std::string_view key) {
  return std::find(std::begin(kEventFunctions), std::end(kEventFunctions), key) != std::end(kEventFunctions);
}

}  // namespace

// The host is kept by reference and used again in the destructor, so it has to outlive the object.
OverrideAR::OverrideAR(Scene::ScriptedContext& context) : AR(kMetatable, context), host_(context.GetHost()) {
  SetScriptDriven(true);
}

OverrideAR::~OverrideAR() {
  // Only a name this object really holds is given up. Otherwise the host would keep a pointer to a
  // destroyed receiver.
  if (registered_ && host_.unregisterReceiver) host_.unregisterReceiver(messagingName_, this);
}

void OverrideAR::EngLoad(lua_State* L) {
  // The creation table is the creator's argument 2 (after the "AR" object),
  // though it sits at index 1 by now.
  constexpr int kTableArgument = 2;
  lua_getfield(L, 1, "messagingName");
  // lua_type and not lua_isstring, which also accepts numbers: messagingName = 7 has to be an
  // error.
  if (lua_type(L, -1) == LUA_TSTRING) messagingName_ = Lua::ToString(L, -1);
  else if (!lua_isnil(L, -1)) luaL_argerror(L, kTableArgument, "messagingName must be a string");
  lua_pop(L, 1);

  for (Lua::TableIterator it(L, 1, false); !it.Done(); it.Next()) {
    // The key's type is checked before lua_tostring, which would turn a number key into a string
    // in place and upset the walk over the table.
    if (lua_type(L, -2) != LUA_TSTRING)
      luaL_argerror(L, kTableArgument, Format("string key expected, got %s", luaL_typename(L, -2)).c_str());
    const char* key = lua_tostring(L, -2);
    if (IsEventFunction(key) && !lua_isfunction(L, -1))
      luaL_argerror(L, kTableArgument, Format("%s must be set to a function", key).c_str());
  }
}

bool OverrideAR::Register(const std::string& name, bool force) {
  if (force) {
    if (host_.replaceReceiver) host_.replaceReceiver(name, this);
    return true;
  }
  if (host_.registerReceiver && host_.registerReceiver(name, this)) return true;
  ReportWarning(kWarningModule, Format("Name '%s' already registered for messaging.", name.c_str()));
  return false;
}

void OverrideAR::EngRunOnce() {
  // The once-only step runs again after a reset: the name stays registered.
  if (messagingName_.empty() || registered_) return;
  registered_ = Register(messagingName_, false);
  // Without its name the object no longer offers "Send", so a refused twin cannot send under a
  // name that belongs to another.
  if (!registered_) messagingName_.clear();
}

void OverrideAR::EngOnActivation() {
  if (GetScriptState()) CallOverride("OnActivation", 0, 0);
}

void OverrideAR::EngOnDeactivation() {
  if (GetScriptState()) CallOverride("OnDeactivation", 0, 0);
}

int OverrideAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "Done") return Lua::PushFunction(L, &DoneMethod);
  if (name == "Send" && !messagingName_.empty()) return Lua::PushFunction(L, &SendMethod);
  if (name == "SetMessagingName") return Lua::PushFunction(L, &SetMessagingNameMethod);
  return 0;
}

int OverrideAR::EngSetField(lua_State* L, const char* key) {
  // -1 leaves the key to the general handling, and 0 reports it as stored.
  if (!IsEventFunction(key)) return -1;
  if (!lua_isfunction(L, 3) && !lua_isnil(L, 3))
    luaL_argerror(L, 3, Format("%s must be set to a function or to nil", key).c_str());
  lua_settop(L, 3);
  Lua::SetObjectValue(L, this);
  return 0;
}

bool OverrideAR::TakeAction(const UI::ActionContext& context) {
  lua_State* L = GetScriptState();
  if (!L) return false;
  Lua::Message::PushActionContext(L, context);
  // On false there is no result to pop. On true one value lies on the stack, a boolean or nil, and
  // nil reads as false.
  if (!CallCheckedOverride("ReceiveMessage", 1, Lua::kBooleanOrNil)) return false;
  const bool taken = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return taken;
}

// ---- script methods ---------------------------------------------------------------

OverrideAR& OverrideAR::CheckSelf(lua_State* L) { return *CheckKind<OverrideAR>(L, 1); }

int OverrideAR::DoneMethod(lua_State* L) {
  OverrideAR& self = CheckSelf(L);
  // A second call does nothing, so "OnDone" runs once.
  if (!self.IsDone()) self.Done();
  return 0;
}

int OverrideAR::SendMethod(lua_State* L) {
  Lua::CatchExcept(L, [&] {
    OverrideAR& self = CheckSelf(L);
    // A function kept from while the object had a name.
    if (self.messagingName_.empty()) Lua::RaiseError(L, "Send needs a messagingName");
    const UI::ActionContext action =
        Lua::Message::MakeSendAction(L, self.host_, Lua::Message::ReadSendArgs(L, 2), self.messagingName_);
    Lua::PushBool(L, self.host_.takeAction && self.host_.takeAction(action));
  });
  return 1;
}

int OverrideAR::SetMessagingNameMethod(lua_State* L) {
  Lua::CatchExcept(L, [&] {
    OverrideAR& self = CheckSelf(L);
    const std::string name = Lua::CheckString(L, 2);
    // The argument count decides, so an explicit nil as third argument is a type error and not an
    // omitted `force`.
    const bool force = lua_gettop(L) >= 3 && Lua::CheckBool(L, 3);
    // The object's own name would look taken to the host, so it is answered here without asking.
    if (name == self.messagingName_) {
      Lua::PushBool(L, true);
      return;
    }
    // The new name first: when it is refused, the old one stays registered.
    if (!name.empty() && !self.Register(name, force)) {
      Lua::PushBool(L, false);
      return;
    }
    // Before the first active frame the old name is not registered yet, and there is nothing to
    // give up.
    if (self.registered_ && self.host_.unregisterReceiver) self.host_.unregisterReceiver(self.messagingName_, &self);
    self.messagingName_ = name;
    self.registered_ = !name.empty();
    Lua::PushBool(L, true);
  });
  return 1;
}
