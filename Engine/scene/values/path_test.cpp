/*
 * Checks paths mostly through scripts and, at the end, directly in C++. The script function at,
 * defined before each test, turns the interpolated values into one line of text that can be
 * compared. The cases cover blending, looping, the order of waypoints, refused input and paths
 * with no or one waypoint.
 */
#include "scene/values/path.h"

#include <gtest/gtest.h>

#include "value_script_test.h"

namespace {

class PathTest : public ValueScriptTest {
 protected:
  // pairs visits names in no fixed order, so they are sorted first. The table.sort used here
  // returns the table and hands its comparison function five arguments, of which a and b are the
  // values.
  void SetUp() override {
    // at(path, time, loop): the interpolants as "name=value ..." in name order.
    ASSERT_EQ(Run(R"(
      function at(path, time, loop)
        local values, names = path:GetInterpolants(time, loop), {}
        for name in pairs(values) do names[#names + 1] = name end
        names = table.sort(names, function(t, i, a, j, b) return a < b end)
        local parts = {}
        for _, name in ipairs(names) do parts[#parts + 1] = name .. '=' .. values[name] end
        return table.concat(parts, ' ')
      end)"),
              "");
  }
};

TEST_F(PathTest, Interpolates) {
  ASSERT_EQ(Run("p = Path:New{{time = 0, x = 0}, {time = 2, x = 10, y = 5}}"), "");
  // Looping brings times into [0, 2): 3 - 1 * 2 = 1, -1 + 1 * 2 = 1 and 41 - 20 * 2 = 1, so all
  // three give the middle of the path. Without looping, 3 and -1 give the last and first
  // waypoints' own values.
  ExpectValues({
      {"at(p, 1, false)", "x=5 y=5"},  // y only in the later waypoint: its value
      {"at(p, 0.5, false)", "x=2.5 y=5"},
      {"at(p, 3, false)", "x=10 y=5"},
      {"at(p, -1, false)", "x=0"},
      {"at(p, 0, false)", "x=0"},
      {"at(p, 2, false)", "x=10 y=5"},
      {"at(p, 3, true)", "x=5 y=5"},
      {"at(p, -1, true)", "x=5 y=5"},
      {"at(p, 2, true)", "x=0"},  // the end of a loop is its start
      {"at(p, 41, true)", "x=5 y=5"},
      {"p.count", "2"},
      {"p.time", "2"},
      {"getmetatable(p)", "QV.Path"},
  });

  // Names only the earlier waypoint holds keep its value.
  ASSERT_EQ(Run("q = Path:New{{time = 1, a = 4, b = 1}, {time = 3, a = 8}}"), "");
  // The loop length is the last time, 3, not the span from 1 to 3. A single waypoint answers with
  // its values at any time.
  ExpectValues({
      {"at(q, 2, false)", "a=6 b=1"},
      {"at(q, 0, true)", "a=4 b=1"},  // 0 is inside [0, 3): not moved, before the first
      {"at(Path:New{}, 1, false)", ""},
      {"at(Path:New{{time = 5, v = 1}}, -100, true)", "v=1"},
  });

  // A last time of 0 or less never loops.
  ASSERT_EQ(Run("n = Path:New{{time = -2, v = 0}, {time = 0, v = 4}}"), "");
  // Time 5 stays past the end and gives the last value; -1 lies halfway from -2 to 0, giving 2.
  ExpectValues({{"at(n, -1, true)", "v=2"}, {"at(n, 5, true)", "v=4"}});
}

TEST_F(PathTest, WaypointsAreSortedAndTheNewestOfEqualTimesComesFirst) {
  ASSERT_EQ(Run("p = Path:New{}; p:AddWaypoint{time = 4, v = 40}; p:AddWaypoint{time = 0, v = 0}; "
                "p:AddWaypoint{time = 2, v = 1}; p:AddWaypoint{time = 2, v = 2}"),
            "");
  // The stored order of v is 0, 2, 1, 40. Time 3 blends the older waypoint at 2 with the last: (1
  // + 40) / 2 = 20.5. Time 1 blends 0 with the newer one's 2.
  ExpectValues({
      {"p.count", "4"},
      {"p.time", "4"},
      {"at(p, 2, false)", "v=2"},   // the first waypoint at time 2 is the newest
      {"at(p, 3, false)", "v=20.5"},  // between the older one at 2 and the one at 4
      {"at(p, 1, false)", "v=1"},
  });
}

// The table w is used twice, in the list and on its own, so its time field must survive the first
// use for the second to work.
TEST_F(PathTest, TheCallersTableIsLeftAlone) {
  ASSERT_EQ(Run("w = {time = 3, x = 1}; list = {{time = 0, x = 0}, w}; p = Path:New(list); "
                "p:AddWaypoint(w)"),
            "");
  ExpectValues({{"w.time", "3"}, {"w.x", "1"}, {"p.count", "3"}, {"list[1].time", "0"}});
}

TEST_F(PathTest, Errors) {
  ASSERT_EQ(Run("p = Path:New{{time = 1, x = 1}}"), "");
  // A time given as the string '1' is refused, not converted. In the lists with a bad second
  // entry, the good first entry does not save the call.
  ExpectErrors({
      {"p:AddWaypoint({x = 1})", "AddWaypoint must be fed a table with a 'time' field"},
      {"p:AddWaypoint({time = '1', x = 1})", "AddWaypoint must be fed a table with a 'time' field"},
      {"p:AddWaypoint(5)", "AddWaypoint must be fed a table as its sole parameter"},
      {"p:AddWaypoint()", "AddWaypoint must be fed a table as its sole parameter"},
      {"p:AddWaypoint({time = 2, x = 'a'})", "Waypoint value 'x' must be a number"},
      {"p:AddWaypoint({time = 2, 5})", "Waypoint names must be strings"},
      {"p.count = 3", "Path does not have assignable fields"},
      {"p.x = 3", "Path does not have assignable fields"},
      {"p:GetInterpolants(1)", "boolean expected, got no value"},
      {"p:GetInterpolants(1, 1)", "boolean expected, got number"},
      {"p:GetInterpolants('a', true)", "number expected, got string"},
      {"local v = p.length", "QV.Path does not have field 'length'"},
      {"p.AddWaypoint({}, {time = 1})", "QV.Path expected, got table"},
      {"Path:New(5)", "Path:New must be fed a table as its sole parameter"},
      {"Path:New()", "Path:New must be fed a table as its sole parameter"},
      {"Path:New{{time = 0}, {x = 1}}", "AddWaypoint must be fed a table with a 'time' field"},
      {"Path:New{{time = 0}, 7}", "AddWaypoint must be fed a table as its sole parameter"},
      {"Path.New({})", "QV.PathHelper expected, got table"},
      {"local v = Path.empty", "QV.PathHelper does not have field 'empty'"},
  });
  // Nothing of a refused waypoint was kept.
  ExpectValues({{"p.count", "1"}, {"at(p, 5, false)", "x=1"}});
}

// Works on the class without a Lua state. With one waypoint, its values come back before any
// looping is done, even for time -7.
TEST(PathInterpolate, EmptyAndSingle) {
  Lua::Path path;
  EXPECT_TRUE(path.Interpolate(1, true).empty());
  EXPECT_EQ(path.Count(), 0u);
  EXPECT_EQ(path.Time(), 0);
  path.AddWaypoint({{{"x", 3}}, 5});
  EXPECT_EQ(path.Interpolate(-7, true), (Lua::Path::Values{{"x", 3}}));
  EXPECT_EQ(path.Time(), 5);
}

}  // namespace
