/*
 * Checks "QV.Rect" userdata by running scripts and comparing printed results or error fragments,
 * then by calling the C++ helpers on the Lua stack. Most tests run without vector and matrix
 * functions installed; a derived fixture installs fakes for its own lifetime. Two further tests
 * cover the size arithmetic of platform::IntRect and the limits on rectangles to be drawn. Printed
 * rectangles have the form "(left,top,right,bottom) - widthxheight", so one comparison covers
 * edges and sizes together.
 */
#include "qvui/values/lua_rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qvui/testing/value_types.h"

namespace {

using UI::testing::ErrorCase;
using UI::testing::EvalCase;

// Adds nothing of its own, and serves as the base for the fixture that installs vectors and
// matrices.
class LuaRectTest : public UI::testing::ValueTypesTest {};

TEST_F(LuaRectTest, FieldsRead) {
  // Each row evaluates one expression on a fresh rectangle. The center rows use odd sizes to show
  // the dropped half, and the last two rows step past the int32 range.
  const EvalCase cases[] = {
      {"R(1, 2, 11, 7).left", "1"},
      {"R(1, 2, 11, 7).top", "2"},
      {"R(1, 2, 11, 7).right", "11"},
      {"R(1, 2, 11, 7).bottom", "7"},
      {"R(1, 2, 11, 7).width", "10"},
      {"R(1, 2, 11, 7).height", "5"},
      {"R(0, 0, 5, 5).center", "P(2, 2)"},
      // Integer division truncates toward zero: -5 / 2 is -2, not -3.
      {"R(0, 0, -5, -5).center", "P(-2, -2)"},
      {"R(1, 2, 11, 7).size", "P(10, 5)"},
      {"R(1, 2, 11, 7).leftTop", "P(1, 2)"},
      {"R(1, 2, 11, 7).rightTop", "P(11, 2)"},
      {"R(1, 2, 11, 7).leftBottom", "P(1, 7)"},
      {"R(1, 2, 11, 7).rightBottom", "P(11, 7)"},
      {"R(5, 5, 3, 3).width", "-2"},  // never normalised
      {"R(1, 2, 11, 7)", "(1,2,11,7) - 10x5"},
      {"R(1, 2, 11, 7):Print()", "(1,2,11,7) - 10x5"},
      {"getmetatable(R(0, 0, 0, 0))", "QV.Rect"},
      {"R(1, 2, 3, 4) == R(1, 2, 3, 4)", "true"},
      {"R(1, 2, 3, 4) == R(1, 2, 3, 5)", "false"},
      // 32-bit arithmetic wraps.
      {"R(-2147483648, 0, 2147483647, 0).width", "-1"},
      {"R(2147483647, 0, 2147483647, 0):Expand(1).right", "-2147483648"},
  };
  for (const EvalCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(LuaRectTest, FieldsWriteInPlaceThroughEveryReference) {
  // Setting the width through alias moves the right edge from 20 to 17, and r shows it because
  // both names hold the same userdata.
  ASSERT_EQ(Run("r = R(10, 0, 20, 5); alias = r; alias.width = 7"), "");
  EXPECT_EQ(Eval("r"), "(10,0,17,5) - 7x5");
  ASSERT_EQ(Run("r.left = 0"), "");  // right stays
  EXPECT_EQ(Eval("r"), "(0,0,17,5) - 17x5");
  // The order matters: the height puts bottom at -3, moving top to 1 leaves it there, and the last
  // write replaces it with -1. The final height is therefore -2, not -3.
  ASSERT_EQ(Run("r.height = -3; r.top = 1; r.right = 4.9; r.bottom = -1.9"), "");
  EXPECT_EQ(Eval("r"), "(0,1,4,-1) - 4x-2");

  // The wording depends on the access: a write quotes the key, even the number 1, while a read of
  // r[2] names the number without quotes. "center" can be read but not written.
  const ErrorCase errors[] = {
      {"r.center = P(1, 1)", "Object QV.Rect does not have field 'center'"},
      {"r.Left = 1", "Object QV.Rect does not have field 'Left'"},
      {"r[1] = 1", "Object QV.Rect does not have field '1'"},
      {"r.left = 'x'", "number expected, got string"},
      {"r.width = nil", "number expected, got nil"},
      {"local x = r.nothing", "QV.Rect does not have field 'nothing'"},
      {"local x = r[2]", "QV.Rect does not have field 2"},
      {"r:Nothing()", "QV.Rect does not have field 'Nothing'"},
  };
  for (const ErrorCase& c : errors) EXPECT_NE(Run(c.code).find(c.fragment), std::string::npos) << c.code;
  // None of the failed statements may have changed an edge.
  EXPECT_EQ(Eval("r"), "(0,1,4,-1) - 4x-2");
}

TEST_F(LuaRectTest, Contains) {
  const EvalCase cases[] = {
      {"R(0, 0, 10, 10):Contains(P(10, 5))", "false"},  // right and bottom exclusive
      {"R(0, 0, 10, 10):Contains(P(5, 10))", "false"},
      {"R(0, 0, 10, 10):Contains(P(9, 9))", "true"},
      {"R(0, 0, 10, 10):Contains(P(0, 0))", "true"},
      {"R(0, 0, 10, 10):Contains(P(-1, 0))", "false"},
      {"R(0, 0, 10, 10):Contains({x = 9.9, y = 0})", "true"},
      {"R(10, 10, 0, 0):Contains(P(5, 5))", "false"},  // inverted: nothing
      {"R(0, 0, 0, 0):Contains(P(0, 0))", "false"},
  };
  for (const EvalCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

  const char* message = "Single parameter must be a Point, a Vector or a table with x and y fields";
  // Contains takes a single argument, so (5, 5) fails on its first number just as a missing
  // argument does. A table needs both fields, and both must be numbers.
  for (const char* code : {"R(0, 0, 1, 1):Contains({x = 1})", "R(0, 0, 1, 1):Contains({x = 1, y = 'a'})",
                           "R(0, 0, 1, 1):Contains(5, 5)", "R(0, 0, 1, 1):Contains()"})
    EXPECT_NE(Run(code).find(message), std::string::npos) << code;
}

TEST_F(LuaRectTest, MethodsMakeNewRectanglesAndLeaveTheOperand) {
  ASSERT_EQ(Run("r = R(0, 0, 10, 10)"), "");
  // The rows share one r, and the last row prints it again to show that no method changed it. For
  // LeftTopSet(-0.5, 0) the horizontal edges are -0.5 and 9.5, which truncate to 0 and 9, so the
  // width drops to 9.
  const EvalCase cases[] = {
      {"r:Offset(2, -3)", "(2,-3,12,7) - 10x10"},
      {"r:Offset(P(2, -3))", "(2,-3,12,7) - 10x10"},
      {"r:Offset({x = 2.7, y = -3.7})", "(2,-3,12,7) - 10x10"},
      {"r:Expand(2)", "(-2,-2,12,12) - 14x14"},
      {"r:Expand(-6)", "(6,6,4,4) - -2x-2"},
      {"r:CenterSet(100, 50)", "(95,45,105,55) - 10x10"},
      {"r:CenterSet(P(100, 50))", "(95,45,105,55) - 10x10"},
      {"r:CenterSet({x = 0.9, y = -0.9})", "(-4,-5,6,5) - 10x10"},  // trunc(0.9 - 5), trunc(-0.9 - 5)
      {"r:LeftTopSet(-0.5, 0)", "(0,0,9,10) - 9x10"},  // each edge truncated on its own
      {"r:LeftTopSet(20, 30)", "(20,30,30,40) - 10x10"},
      {"r:RightTopSet(20, 30)", "(10,30,20,40) - 10x10"},
      {"r:LeftBottomSet(20, 30)", "(20,20,30,30) - 10x10"},
      {"r:RightBottomSet(P(20, 30))", "(10,20,20,30) - 10x10"},
      {"r:RightBottomSet(2.5, 2.5)", "(-7,-7,2,2) - 9x9"},
      {"r", "(0,0,10,10) - 10x10"},
  };
  for (const EvalCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

  // Offset and the corner setters word their errors differently because they read their arguments
  // through different helpers. The last row calls Expand with a dot, so a point stands where the
  // rectangle is expected.
  const ErrorCase errors[] = {
      {"r:Offset({x = 1})", "Single parameter must be a Point or a table with x and y fields"},
      {"r:Offset('a')", "Single parameter must be a Point or a table with x and y fields"},
      {"r:Offset(1, 'a')", "number expected, got string"},
      {"r:Expand()", "number expected, got no value"},
      {"r:CenterSet(5)", "number expected, got no value"},
      {"r:LeftTopSet('a')", "Parameter must be a table"},
      {"r:RightTopSet({x = 1})", "Table must have 'x' and 'y' fields"},
      {"r.Expand(P(1, 1), 2)", "QV.Rect expected, got userdata"},
  };
  for (const ErrorCase& c : errors) EXPECT_NE(Run(c.code).find(c.fragment), std::string::npos) << c.code;
}

TEST_F(LuaRectTest, Intersect) {
  // Intersect returns two values; both joins them into one string so that a single Eval can
  // compare the flag and the rectangle.
  ASSERT_EQ(Run("function both(a, b) local ok, r = a:Intersect(b) return tostring(ok) .. ' ' .. tostring(r) end"), "");
  const EvalCase cases[] = {
      {"both(R(0, 0, 10, 10), R(5, 5, 20, 20))", "true (5,5,10,10) - 5x5"},
      {"both(R(0, 0, 10, 10), R(20, 20, 30, 30))", "false (0,0,0,0) - 0x0"},
      {"both(R(0, 0, 10, 10), R(10, 0, 20, 10))", "false (0,0,0,0) - 0x0"},  // touching edges
      {"both(R(0, 0, 10, 10), R(2, 2, 2, 8))", "false (0,0,0,0) - 0x0"},    // an empty operand
      {"both(R(10, 10, 0, 0), R(0, 0, 10, 10))", "false (0,0,0,0) - 0x0"},  // an inverted one
      {"both(R(0, 0, 10, 10), R(2, 3, 4, 5))", "true (2,3,4,5) - 2x2"},
  };
  for (const EvalCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  // The second operand gets the same type check as the first.
  EXPECT_NE(Run("R(0, 0, 1, 1):Intersect(P(1, 1))").find("QV.Rect expected, got userdata"), std::string::npos);
}

// The program's vectors and matrices, as far as rectangles need them: a
// vector is a table {x, y, z, dims}; a matrix is a "QV.Matrix" userdata.
int PushFakeVector(lua_State* L, double x, double y, double z, int dims) {
  // The number of dimensions is stored next to the coordinates so that a test can tell a request
  // for two components from one for three.
  lua_createtable(L, 0, 4);
  Lua::SetNumberField(L, x, "x");
  Lua::SetNumberField(L, y, "y");
  Lua::SetNumberField(L, z, "z");
  Lua::SetIntegerField(L, dims, "dims");
  return 1;
}

platform::Matrix CheckFakeMatrix(lua_State* L, int index) {
  return *static_cast<platform::Matrix*>(luaL_checkudata(L, index, "QV.Matrix"));
}

// The installed functions are shared by the whole process, so the constructor sets them and the
// destructor clears them. Left in place, they would break the test that expects errors without
// them.
class LuaRectGeometryTest : public LuaRectTest {
 protected:
  LuaRectGeometryTest() {
    Lua::Rect::SetGeometry({&PushFakeVector, &CheckFakeMatrix});
    Global("vec", [](lua_State* L) {
      lua_getfield(L, 1, "x");
      lua_getfield(L, 1, "y");
      lua_getfield(L, 1, "z");
      lua_getfield(L, 1, "dims");
      // The four fields were pushed in order, so x is at -4 and dims at -1. In lua_pushfstring, %f
      // writes a Lua number in Lua's own form, which is why the expected texts have 2.5 and 0
      // without trailing zeros.
      lua_pushfstring(L, "%f,%f,%f/%d", lua_tonumber(L, -4), lua_tonumber(L, -3), lua_tonumber(L, -2),
                      static_cast<int>(lua_tointeger(L, -1)));
      return 1;
    });
    // scale(s, dx, dy): a scaling by s then a move by (dx, dy).
    Global("scale", [](lua_State* L) {
      auto* m = new (lua_newuserdata(L, sizeof(platform::Matrix))) platform::Matrix;
      // The scale goes on the diagonal and the move in row 3, as points are transformed as row
      // vectors.
      m->m[0][0] = m->m[1][1] = static_cast<float>(lua_tonumber(L, 1));
      m->m[3][0] = static_cast<float>(lua_tonumber(L, 2));
      m->m[3][1] = static_cast<float>(lua_tonumber(L, 3));
      // Pushes the metatable whether this call creates it or finds it from an earlier one, so
      // scale can be called repeatedly.
      luaL_newmetatable(L, "QV.Matrix");
      lua_setmetatable(L, -2);
      return 1;
    });
  }
  ~LuaRectGeometryTest() override { Lua::Rect::SetGeometry({}); }
};

TEST_F(LuaRectGeometryTest, CenterVAndTransformHandOutTheProgramsVectors) {
  // Half units survive in centerV, where the integer "center" of the same rectangle is P(2, 2).
  EXPECT_EQ(Eval("vec(R(0, 0, 5, 5).centerV)"), "2.5,2.5,0/2");
  EXPECT_EQ(Eval("vec(R(-3, 1, 2, 2).centerV)"), "-0.5,1.5,0/2");
  // With x' = -2x + 1, the edges 0 and 10 become 1 and -19; with y' = -2y, 0 and 20 become 0 and
  // -40. Low therefore takes its values from the right and bottom edges.
  ASSERT_EQ(Run("low, high = R(0, 0, 10, 20):Transform(scale(-2, 1, 0))"), "");
  // A negative scale swaps the corners: bounds are taken over all four.
  EXPECT_EQ(Eval("vec(low)"), "-19,-40,0/3");
  EXPECT_EQ(Eval("vec(high)"), "1,0,0/3");
}

TEST_F(LuaRectTest, WithoutTheProgramsVectorsCenterVAndTransformAreScriptErrors) {
  EXPECT_NE(Run("local v = R(0, 0, 1, 1).centerV").find("Rectangles cannot make vectors"), std::string::npos);
  // The argument is no matrix either, yet the error is about the program: the installed function
  // is looked for before the argument is read.
  EXPECT_NE(Run("R(0, 0, 1, 1):Transform(5)").find("Rectangles cannot be transformed"), std::string::npos);
}

TEST_F(LuaRectTest, GlueHelpers) {
  ASSERT_EQ(Run("t = {r = R(1, 2, 3, 4), p = P(1, 2), n = 5}"), "");
  lua_getglobal(L, "t");
  // Starts with values found nowhere in t, so a helper that failed to write would be noticed.
  platform::IntRect rect{9, 9, 9, 9};
  EXPECT_TRUE(Lua::GetRectField(L, "r", rect, -1));
  EXPECT_EQ(rect, (platform::IntRect{1, 2, 3, 4}));
  EXPECT_FALSE(Lua::GetRectField(L, "n", rect, -1));
  // An absent field reads as nil and is treated like a number: false, with the rectangle still
  // holding the values from "r".
  EXPECT_FALSE(Lua::GetRectField(L, "missing", rect, -1));
  EXPECT_EQ(rect, (platform::IntRect{1, 2, 3, 4}));
  EXPECT_EQ(lua_gettop(L), 1);

  // The table must be on the stack top here, and the depth check after the call shows that it
  // stays there.
  Lua::SetIndexRect(L, 7, {5, 6, 7, 8});
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(Eval("t[7]"), "(5,6,7,8) - 2x2");

  Lua::Rect::PushLTRB(L, -1, -2, -3, -4);
  EXPECT_TRUE(Lua::PopRect(L, rect));
  EXPECT_EQ(rect, (platform::IntRect{-1, -2, -3, -4}));
  EXPECT_EQ(lua_gettop(L), 1);

  // A userdata of another type is refused by the type check.
  Global("rectField", [](lua_State* L) {
    platform::IntRect r;
    return Lua::PushBool(L, Lua::GetRectField(L, "p", r, 1));
  });
  EXPECT_NE(Run("rectField(t)").find("QV.Rect expected, got userdata"), std::string::npos);
  Global("check", [](lua_State* L) { return Lua::Rect::Push(L, Lua::CheckRectValue(L, 1)); });
  // The message names the argument and the function because the check ran on a real argument
  // position of a called function.
  EXPECT_NE(Run("check({})").find("bad argument #1 to 'check' (QV.Rect expected, got table)"), std::string::npos);
}

// Edges far apart have a distance beyond 32 bits: it ends at the int32 range
// rather than overflowing (the sanitizer build reports an overflow).
TEST(IntRectTest, WidthAndHeightOfEdgesFarApartStayInTheInt32Range) {
  // These are IntRect's own sizes, which stop at the ends of the range, while the script fields
  // wrap. The last row is the narrowest overflow: from -1 to INT32_MAX is 2147483648, one more
  // than fits.
  struct Case {
    platform::IntRect rect;
    int32_t width, height;
  } const cases[] = {
      {{1, 2, 11, 7}, 10, 5},
      {{5, 5, 3, 3}, -2, -2},
      {{-2000000000, 0, 2000000000, 10}, INT32_MAX, 10},
      {{0, -2000000000, 10, 2000000000}, 10, INT32_MAX},
      {{2000000000, 2000000000, -2000000000, -2000000000}, INT32_MIN, INT32_MIN},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX},
      {{-1, 0, INT32_MAX, 0}, INT32_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
    EXPECT_EQ(c.rect.Width(), c.width);
    EXPECT_EQ(c.rect.Height(), c.height);
  }
}

TEST_F(LuaRectTest, RectanglesToDrawMustLieWithinTheReachOfDrawing) {
  constexpr int32_t kLimit = Lua::kDrawnRectLimit;
  // The limit itself is allowed and one unit beyond it is not. The rows from -1 to kLimit and from
  // 1 to -kLimit have all edges in reach and fail only on the size.
  struct Case {
    platform::IntRect rect;
    bool inReach;
  } const cases[] = {
      {{0, 0, 800, 600}, true},
      {{5, 5, 3, 3}, true},  // inverted rectangles are the drawing's own business
      {{-kLimit, -kLimit, 0, 0}, true},
      {{0, 0, kLimit, kLimit}, true},
      {{kLimit, kLimit, 0, 0}, true},
      {{-kLimit - 1, 0, 0, 10}, false},
      {{0, -kLimit - 1, 10, 0}, false},
      {{0, 0, kLimit + 1, 10}, false},
      {{0, 0, 10, kLimit + 1}, false},
      {{-1, 0, kLimit, 10}, false},  // edges in reach, width beyond it
      {{0, 1, 10, -kLimit}, false},  // height beyond it the other way
      {{-2000000000, 0, 2000000000, 10}, false},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false},
  };
  // The field name given here must open the error message, so the test looks for "onScreen"
  // followed by the edges.
  Global("check", [](lua_State* L) { return Lua::Rect::Push(L, Lua::CheckDrawnRectValue(L, 1, "onScreen")); });
  for (const Case& c : cases) {
    // The same text builds the script call and the expected message, which prints the edges in
    // this form.
    const std::string rect = std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," +
                             std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom);
    SCOPED_TRACE(rect);
    // Each rectangle goes through both the plain C++ predicate and the script error path, so the
    // two must agree.
    EXPECT_EQ(Lua::IsDrawnRectInReach(c.rect), c.inReach);
    const std::string error = Run("check(R(" + rect + "))");
    if (c.inReach) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find("onScreen (" + rect + "): edges, width and height must lie between -1000000 and 1000000"),
                std::string::npos)
          << error;
    }
  }
  // Rectangles only held by scripts keep any edges and their wrapping sizes.
  EXPECT_EQ(Eval("R(-2000000000, 0, 2000000000, 10).width"), "-294967296");
}

}  // namespace
