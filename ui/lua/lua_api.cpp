#include "qvui/lua/lua_api.h"

#include <map>
#include <utility>
#include <vector>

namespace Lua {

namespace {

using GlobalRegistry = std::map<std::string, GlobalAPI*>;
using InstanceKey = std::pair<std::string, std::string>;  // name, state kind
using InstanceRegistry = std::map<InstanceKey, InstanceAPI*>;

// Never freed: objects with static storage may unregister at process exit,
// after the library's own statics would have gone.
GlobalRegistry& Globals() {
  static auto* registry = new GlobalRegistry;
  return *registry;
}

InstanceRegistry& Instances() {
  static auto* registry = new InstanceRegistry;
  return *registry;
}

// Removes the entry only while it still points at `object`: an object that
// was replaced under its name must not take its successor's entry along.
template <class Registry, class Key, class Object>
void Unregister(Registry& registry, const Key& key, const Object* object) {
  auto it = registry.find(key);
  if (it != registry.end() && it->second == object) registry.erase(it);
}

}  // namespace

API::~API() = default;

void API::Expose(lua_State* L, const char* name) {
  API* self = this;
  void* udata = lua_newuserdata(L, sizeof(API*));
  *static_cast<API**>(udata) = self;
  PushMetatable(L);
  lua_setmetatable(L, -2);
  lua_setglobal(L, name);
}

GlobalAPI::GlobalAPI(const char* name) : name_(name) { Globals()[name_] = this; }

GlobalAPI::~GlobalAPI() { Unregister(Globals(), name_, this); }

void GlobalAPI::Init(lua_State* L) {
  // A snapshot, so that an object's PushMetatable cannot upset the walk.
  std::vector<std::pair<std::string, GlobalAPI*>> entries(Globals().begin(), Globals().end());
  for (const auto& [name, object] : entries) {
    auto it = Globals().find(name);
    if (it != Globals().end() && it->second == object) object->Expose(L, name.c_str());
  }
}

InstanceAPI::InstanceAPI(const char* name, const char* stateKind, bool once)
    : name_(name), stateKind_(stateKind), once_(once) {
  Instances()[InstanceKey(name_, stateKind_)] = this;
}

InstanceAPI::~InstanceAPI() { Unregister(Instances(), InstanceKey(name_, stateKind_), this); }

void InstanceAPI::Init(lua_State* L, const char* stateKind) {
  std::vector<std::pair<InstanceKey, InstanceAPI*>> entries;
  for (const auto& entry : Instances())
    if (entry.first.second == stateKind) entries.push_back(entry);
  for (const auto& [key, object] : entries) {
    auto it = Instances().find(key);
    if (it == Instances().end() || it->second != object) continue;
    object->Expose(L, key.first.c_str());
    if (object->once_) Unregister(Instances(), key, object);
  }
}

}  // namespace Lua
