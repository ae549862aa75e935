#include "scene/values/rect_script.h"

#include <gtest/gtest.h>

#include "qvui/values/lua_rect.h"
#include "value_script_test.h"

namespace {

class RectHelperTest : public ValueScriptTest {};

TEST_F(RectHelperTest, MakesRectangles) {
  ExpectValues({
      {"Rect:New(1, 2, 3, 4)", "(1,2,3,4) - 2x2"},
      {"Rect:New(1.9, -2.9, 3, 4)", "(1,-2,3,4) - 2x6"},
      {"Rect:New(Rect:New(1, 2, 3, 4))", "(1,2,3,4) - 2x2"},
      {"Rect:LTRB(5, 5, 3, 3)", "(5,5,3,3) - -2x-2"},
      {"Rect:LTWH(5, 5, -2, -2)", "(5,5,3,3) - -2x-2"},
      {"Rect:LTWH(5, 5, -2, -2).width", "-2"},
      {"Rect:LTWH(2147483647, 0, 1, 0).right", "-2147483648"},  // wraps
      {"Rect.empty", "(0,0,0,0) - 0x0"},
      {"rawequal(Rect.empty, Rect.empty)", "false"},  // a new value each time
      {"getmetatable(Rect)", "QV.RectHelper"},
  });
  // A copy is a new value: changing it leaves the original.
  ASSERT_EQ(Run("a = Rect:New(1, 2, 3, 4); b = Rect:New(a); b.left = 0"), "");
  EXPECT_EQ(Eval("a.left"), "1");
}

TEST_F(RectHelperTest, Errors) {
  ExpectErrors({
      {"Rect:New(1, 2, 3)", "Rectangles can only be made from 4 numbers or 1 rectangle, not 3 parameters."},
      {"Rect:New()", "Rectangles can only be made from 4 numbers or 1 rectangle, not 0 parameters."},
      {"Rect:New(1, 2, 3, 4, 5)", "not 5 parameters."},
      {"Rect:New(Point:New(1, 2))", "QV.Rect expected, got userdata"},
      {"Rect:New(1, 2, 'a', 4)", "number expected, got string"},
      {"Rect:LTRB(1, 2, 3)", "number expected, got no value"},
      {"Rect:LTWH(1, 2, 3, {})", "number expected, got table"},
      {"Rect.New(1, 2, 3, 4)", "QV.RectHelper expected, got number"},
      {"Rect.LTRB(Point, 1, 2, 3, 4)", "QV.RectHelper expected, got userdata"},
      {"local x = Rect.full", "QV.RectHelper does not have field 'full'"},
      {"Rect:Offset(1, 1)", "QV.RectHelper does not have field 'Offset'"},
  });
}

// Rectangles hand out the program's own vectors and take its matrices.
TEST_F(RectHelperTest, VectorsAndMatrices) {
  ExpectValues({
      {"getmetatable(Rect:New(0, 0, 5, 5).centerV)", "QV.Vector"},
      {"#Rect:New(0, 0, 5, 5).centerV", "2"},
      {"Rect:New(0, 0, 5, 5).centerV.x .. ',' .. Rect:New(0, 0, 5, 5).centerV.y", "2.5,2.5"},
      {"Rect:New(0, 0, 10, 10):Contains(Vector:New(9.5, 0))", "true"},
      {"Rect:New(0, 0, 10, 10):Contains(Vector:New(10, 0, 0))", "false"},
      {"Rect:New(0, 0, 10, 10):Offset(Vector:New(1, 2))", "(1,2,11,12) - 10x10"},
      {"Point:New(Rect:New(0, 0, 5, 5).centerV)", "P(2, 2)"},
  });
  ASSERT_EQ(Run("function bounds(r, m) "
                "  local low, high = r:Transform(m) "
                "  assert(getmetatable(low) == 'QV.Vector' and #low == 3 and #high == 3) "
                "  return string.format('%g,%g,%g %g,%g,%g', low.x, low.y, low.z, high.x, high.y, high.z) "
                "end"),
            "");
  ExpectValues({
      {"bounds(Rect:New(0, 0, 10, 20), Matrix.identity)", "0,0,0 10,20,0"},
      {"bounds(Rect:New(0, 0, 10, 20), Matrix:Translation(5, -5, 7))", "5,-5,0 15,15,0"},
      // A negative scale swaps the corners; bounds are over all four.
      {"bounds(Rect:New(0, 0, 10, 20), Matrix:Scaling(-2, 1, 1))", "-20,0,0 0,20,0"},
      // Coordinates are divided by w.
      {"bounds(Rect:New(0, 0, 10, 20), Matrix:New(1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,2))", "0,0,0 5,10,0"},
      // An inverted rectangle gives the same bounds.
      {"bounds(Rect:New(10, 20, 0, 0), Matrix.identity)", "0,0,0 10,20,0"},
  });
  ExpectErrors({{"Rect:New(0, 0, 1, 1):Transform(Vector:New(1, 2))", "QV.Matrix expected, got table"}});
}

// Library and program share one rectangle type: a rectangle the library
// pushes first into a state has every method, and each side takes the
// other's values.
TEST_F(RectHelperTest, TheLibrarysRectanglesAreComplete) {
  ScopedLuaState fresh(Lua::State::CreateAndInit(false, "Values_SC"));
  Lua::Rect::PushLTRB(fresh.L, 0, 0, 4, 6);
  lua_setglobal(fresh.L, "fromLibrary");
  EXPECT_EQ(EvalLua(fresh.L, "fromLibrary.centerV.y"), "3");
  EXPECT_EQ(EvalLua(fresh.L, "select(2, fromLibrary:Transform(Matrix.identity)).x"), "4");
  EXPECT_EQ(EvalLua(fresh.L, "fromLibrary == Rect:New(0, 0, 4, 6)"), "true");

  ASSERT_EQ(RunLua(fresh.L, "fromScript = Rect:LTWH(1, 2, 3, 4)"), "");
  lua_getglobal(fresh.L, "fromScript");
  EXPECT_EQ(Lua::CheckRectValue(fresh.L, -1), (platform::IntRect{1, 2, 4, 6}));
  lua_pop(fresh.L, 1);
}

}  // namespace
