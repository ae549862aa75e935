#pragma once
// Native objects that scripts see as named globals: a userdata holding the
// object's address and carrying the object's metatable.
//
// GlobalAPI objects are exposed into every state created while they exist;
// InstanceAPI objects only into states of one kind (the key a state is
// created with), and with `once` only into the next such state. The registries
// only point: whoever creates an object owns it. A state must not outlive the
// objects exposed into it, or must stop using them.

#include <lua.hpp>

#include <string>

namespace Lua {

class API {
 public:
  API() = default;
  API(const API&) = delete;
  API& operator=(const API&) = delete;
  virtual ~API();

  // Must leave exactly one table, the object's metatable, on the stack top.
  virtual void PushMetatable(lua_State* L) = 0;

  // Sets the global `name` of L to a new userdata that holds this object's
  // address and carries its metatable.
  void Expose(lua_State* L, const char* name);

  // The object held by a userdata that Expose made.
  static API* FromUdata(void* udata) { return *static_cast<API**>(udata); }
};

// The object behind argument `index`, which must carry `metatable`
// (luaL_checkudata's error otherwise).
template <class T>
T* CheckApiObject(lua_State* L, int index, const char* metatable) {
  return static_cast<T*>(API::FromUdata(luaL_checkudata(L, index, metatable)));
}

class GlobalAPI : public API {
 public:
  ~GlobalAPI() override;
  const std::string& Name() const { return name_; }

  // Exposes every registered object into L under its name, in name order.
  static void Init(lua_State* L);

 protected:
  // Registers the object; a later object of the same name takes the entry.
  explicit GlobalAPI(const char* name);

 private:
  std::string name_;
};

class InstanceAPI : public API {
 public:
  ~InstanceAPI() override;
  const std::string& Name() const { return name_; }
  const std::string& StateKind() const { return stateKind_; }
  bool Once() const { return once_; }

  // Exposes every object registered for `stateKind` (compared exactly) into L,
  // in (name, kind) order; objects with `once` are then unregistered.
  static void Init(lua_State* L, const char* stateKind);

 protected:
  // Registers the object under (name, stateKind), replacing an earlier one.
  InstanceAPI(const char* name, const char* stateKind, bool once);

 private:
  std::string name_;
  std::string stateKind_;
  bool once_;
};

}  // namespace Lua
