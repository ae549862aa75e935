/*
 * Lets scripts build a whole path from a list of waypoint tables, each checked and inserted by the
 * Path functions.
 */
#include "scene/values/path_script.h"

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/values/path.h"

namespace Lua {

PathHelper::PathHelper() : GlobalAPI("Path") {}

void PathHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"New", &New}});
}

int PathHelper::New(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    CheckUdata(L, 1, kMetatable);
    if (!lua_istable(L, 2)) RaiseError(L, "Path:New must be fed a table as its sole parameter");
    // Extra arguments are dropped so that the path lands at 3 and each list entry at 4, the index
    // given to CheckWaypoint.
    lua_settop(L, 2);
    Path* path = Path::Push(L);  // at 3
    for (int i = 1; GetIndexValue(L, 2, i); ++i) {
      path->AddWaypoint(Path::CheckWaypoint(L, 4, 2));
      lua_pop(L, 1);
    }
    results = 1;
  });
  return results;
}

}  // namespace Lua
