/*
 * Stores named numbers at points in time and blends between them, and makes this available to
 * scripts. A script table becomes a waypoint in CheckWaypoint, AddWaypoint puts it in time order,
 * and Interpolate relies on that order to find the neighbours of a time. The userdata holds only a
 * pointer to the path, which Push allocates and Collect deletes.
 */
#include "scene/values/path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

void Path::AddWaypoint(Waypoint waypoint) {
  auto at = std::find_if(waypoints_.begin(), waypoints_.end(),
                         [&](const Waypoint& w) { return w.time >= waypoint.time; });
  waypoints_.insert(at, std::move(waypoint));
}

Path::Values Path::Interpolate(double time, bool loop) const {
  if (waypoints_.empty()) return {};
  if (waypoints_.size() == 1) return waypoints_.front().values;
  const double last = waypoints_.back().time;
  if (loop && last > 0 && (time >= last || time < 0)) time -= std::floor(time / last) * last;
  // The waypoint found is the first at or after time, so the one before it is strictly earlier.
  // The division below therefore never has a zero span, even when waypoints share a time.
  auto after = std::find_if(waypoints_.begin(), waypoints_.end(), [&](const Waypoint& w) { return w.time >= time; });
  if (after == waypoints_.end()) return waypoints_.back().values;
  if (after == waypoints_.begin()) return after->values;
  const Waypoint& a = *(after - 1);
  const Waypoint& b = *after;
  const double f = (time - a.time) / (b.time - a.time);
  Values result = b.values;  // names only b holds keep b's value
  for (const auto& [name, value] : a.values) {
    auto other = b.values.find(name);
    // A name missing from b keeps a's value. Halfway from 0 to 10, f is 0.5 and the result 0 + 0.5
    // * 10 = 5.
    result[name] = other == b.values.end() ? value : value + f * (other->second - value);
  }
  return result;
}

Path* Path::Push(lua_State* L) {
  auto** slot = static_cast<Path**>(lua_newuserdata(L, sizeof(Path*)));
  *slot = nullptr;  // "__gc" finds nothing to delete should the allocation fail
  PushMetatable(L);
  lua_setmetatable(L, -2);
  *slot = new Path;
  return *slot;
}

// The slot is null once Collect has run, so a path used after that raises an error instead of
// following a dead pointer.
Path* Path::Check(lua_State* L, int index) {
  Path* path = *static_cast<Path**>(luaL_checkudata(L, index, kMetatable));
  if (!path) RaiseError(L, "Path has been deleted");
  return path;
}

Path::Waypoint Path::CheckWaypoint(lua_State* L, int index, int argument) {
  // The iteration below pushes onto the stack, which would shift what a negative index refers to;
  // with four entries, -1 becomes 4.
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  if (!lua_istable(L, index)) RaiseError(L, "AddWaypoint must be fed a table as its sole parameter");
  Waypoint waypoint;
  if (!GetNumberField(L, "time", waypoint.time, index))
    RaiseError(L, "AddWaypoint must be fed a table with a 'time' field");
  for (TableIterator it(L, index, false); !it.Done(); it.Next()) {
    // The type is tested before the key is read as text, because converting a number key in place
    // would confuse Lua's table traversal.
    if (lua_type(L, -2) != LUA_TSTRING) luaL_argerror(L, argument, "Waypoint names must be strings");
    const std::string name = ToString(L, -2);
    if (name == "time") continue;
    if (lua_type(L, -1) != LUA_TNUMBER) {
      const std::string message = "Waypoint value '" + name + "' must be a number";
      luaL_argerror(L, argument, message.c_str());
    }
    waypoint.values[name] = lua_tonumber(L, -1);
  }
  return waypoint;
}

void Path::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__gc", &Collect},
                        {"__index", &Index},
                        {"__newindex", &NewIndex},
                        {"AddWaypoint", &AddWaypointMethod},
                        {"GetInterpolants", &GetInterpolants}});
}

int Path::Collect(lua_State* L) {
  auto** slot = static_cast<Path**>(luaL_checkudata(L, 1, kMetatable));
  // Deleting null does nothing, so a second call is harmless.
  delete *slot;
  *slot = nullptr;
  return 0;
}

int Path::Index(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const Path* path = Check(L, 1);
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (std::strcmp(key, "count") == 0) results = PushNumber(L, static_cast<double>(path->Count()));
    else if (std::strcmp(key, "time") == 0) results = PushNumber(L, path->Time());
    else results = StrictIndex(L);
  });
  return results;
}

int Path::NewIndex(lua_State* L) {
  CatchExcept(L, [&] { RaiseError(L, "Path does not have assignable fields"); });
  return 0;
}

int Path::AddWaypointMethod(lua_State* L) {
  CatchExcept(L, [&] {
    Path* path = Check(L, 1);
    path->AddWaypoint(CheckWaypoint(L, 2, 2));
  });
  return 0;
}

int Path::GetInterpolants(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const Path* path = Check(L, 1);
    const double time = luaL_checknumber(L, 2);
    const bool loop = CheckBool(L, 3);
    const Values values = path->Interpolate(time, loop);
    // The count is only a size hint, capped to fit an int; the table still grows for further
    // names.
    lua_createtable(L, 0, static_cast<int>(std::min<size_t>(values.size(), 1 << 20)));
    for (const auto& [name, value] : values) {
      PushString(L, name);
      lua_pushnumber(L, value);
      lua_rawset(L, -3);
    }
    results = 1;
  });
  return results;
}

}  // namespace Lua
