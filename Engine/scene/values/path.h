#pragma once
// Script paths ("QV.Path"): a list of time-stamped waypoints, each a set of
// named numbers, read back as linear interpolation at any time, optionally
// looping. The userdata owns its path ("__gc" deletes it).
//   path:AddWaypoint{time = 2, x = 10, y = 5}
//   path:GetInterpolants(time, loop) -> {x = ..., y = ...}
//   path.count, path.time (of the last waypoint)

#include <lua.hpp>

#include <map>
#include <string>
#include <vector>

namespace Lua {

class Path {
 public:
  static constexpr const char* kMetatable = "QV.Path";

  using Values = std::map<std::string, double>;
  struct Waypoint {
    Values values;
    double time = 0;
  };

  // Inserted before the first waypoint whose time is at or after its own,
  // so that among equal times the newest comes first.
  void AddWaypoint(Waypoint waypoint);
  // Empty for no waypoints; the values of the waypoints around `time`,
  // interpolated; before the first or after the last, that one's values.
  // With loop, a time outside [0, last time) is first brought into it.
  Values Interpolate(double time, bool loop) const;

  size_t Count() const { return waypoints_.size(); }
  // The last waypoint's time; 0 when there is none.
  double Time() const { return waypoints_.empty() ? 0 : waypoints_.back().time; }
  const std::vector<Waypoint>& Waypoints() const { return waypoints_; }

  // A new "QV.Path" owning an empty path; answers the path.
  static Path* Push(lua_State* L);
  // The path of the "QV.Path" at index (the library's type error otherwise).
  static Path* Check(lua_State* L, int index);
  // The waypoint table at index, checked whole before anything is kept: a
  // number "time" and otherwise only names with numbers. The table is not
  // changed. Errors name argument `argument`.
  static Waypoint CheckWaypoint(lua_State* L, int index, int argument);
  // Fills "QV.Path" the first time in a state; leaves it on the stack top.
  static void PushMetatable(lua_State* L);

 private:
  static int Collect(lua_State* L);
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  static int AddWaypointMethod(lua_State* L);
  static int GetInterpolants(lua_State* L);

  std::vector<Waypoint> waypoints_;
};

}  // namespace Lua
