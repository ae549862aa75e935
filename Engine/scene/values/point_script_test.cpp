/*
 * Runs script expressions against the Point global and compares the printed result or the error
 * text. The value cases cover both argument forms, truncation and a new value for each read of
 * origin; the error cases cover wrong counts, wrong types and a call with a dot.
 */
#include "scene/values/point_script.h"

#include <gtest/gtest.h>

#include "value_script_test.h"

namespace {

class PointHelperTest : public ValueScriptTest {};

TEST_F(PointHelperTest, MakesPoints) {
  ExpectValues({
      {"Point:New(3, 4)", "P(3, 4)"},
      {"Point:New(3.9, -4.9)", "P(3, -4)"},
      {"Point:New({x = 1.9, y = -1.9})", "P(1, -1)"},  // truncated toward zero
      {"Point:New(Point:New(5, 6))", "P(5, 6)"},
      {"Point:New(Vector:New(7.5, 8.5, 9))", "P(7, 8)"},
      {"Point:New(3, 4) * 2", "P(6, 8)"},
      {"Point.origin", "P(0, 0)"},
      {"rawequal(Point.origin, Point.origin)", "false"},
      {"getmetatable(Point)", "QV.PointHelper"},
  });
  // Writing to b must leave a.x at 1, which shows that a point made from a point is a copy.
  ASSERT_EQ(Run("a = Point:New(1, 2); b = Point:New(a); b.x = 0"), "");
  EXPECT_EQ(Eval("a.x"), "1");
}

TEST_F(PointHelperTest, Errors) {
  ExpectErrors({
      {"Point:New()", "Points can only be made from 2 numbers or a vector or point, 0 parameters."},
      {"Point:New(1, 2, 3)", "Points can only be made from 2 numbers or a vector or point, 3 parameters."},
      {"Point:New(5)", "Parameter must be a table"},
      {"Point:New({x = 1})", "Table must have 'x' and 'y' fields"},
      {"Point:New({x = 1, y = '2'})", "Table must have 'x' and 'y' fields"},
      {"Point:New(1, 'a')", "number expected, got string"},
      {"Point.New(1, 2)", "QV.PointHelper expected, got number"},
      {"local x = Point.one", "QV.PointHelper does not have field 'one'"},
  });
}

}  // namespace
