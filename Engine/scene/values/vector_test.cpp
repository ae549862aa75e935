/*
 * Runs short Lua snippets against script vectors, with one table of snippets and results for what
 * works and one for the script errors. Each test checks one side of the vector: making, reading,
 * writing, arithmetic, methods and damaged entries. The fixture's state carries both the Vector
 * and the Matrix globals, so transforms are checked here too. Many results go through show, which
 * prints the components in parentheses and so reveals the dims as well as the numbers.
 */
#include "scene/values/vector.h"

#include <gtest/gtest.h>

#include "geometry_script_test.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_point.h"

namespace {

using VectorTest = GeometryScriptTest;

TEST_F(VectorTest, MakingVectors) {
  // One argument to New means a copy, two to four mean components. Adding a 2-D zero to (3.5, 4,
  // 5) keeps three dims, as the sum takes the larger of both. getmetatable answers with a name
  // instead of a table because Lua returns a metatable's __metatable field when it has one.
  ExpectValues({
      {"show(Vector:New(1, 2))", "(1, 2)"},
      {"show(Vector:New(1, 2, 3))", "(1, 2, 3)"},
      {"show(Vector:New(1, 2, 3, 4))", "(1, 2, 3, 4)"},
      {"show(Vector.origin)", "(0, 0, 0)"},
      // A copy keeps the dims and is a new table.
      {"show(Vector:New(Vector:New(5, 6, 7, 8)))", "(5, 6, 7, 8)"},
      {"(function() local v = Vector:New(1, 2); local c = Vector:New(v); c.x = 9; return v.x end)()", "1"},
      // Anything with number fields x and y: a point or a table.
      {"show(Vector:New({x = 3, y = 4}))", "(3, 4)"},
      {"show(Vector:New(Vector:New(3.5, 4, 5) + Vector:New(0, 0)))", "(3.5, 4, 5)"},
      {"getmetatable(Vector:New(1, 2))", "QV.Vector"},
      {"getmetatable(Vector)", "QV.VectorHelper"},
      // A plain table underneath: table functions see the numbers.
      {"#Vector:New(1, 2, 3)", "3"},
      {"table.concat(Vector:New(1, 2, 3), ',')", "1,2,3"},
  });
  // A lone 5 is taken as something to copy, hence the complaint about a table and not about the
  // count. Vector.New(1, 2) with a dot passes 1 as the helper itself, so the self check fails
  // before any component is read.
  ExpectErrors({
      {"Vector:New()", "Only 2D, 3D and 4D vectors are supported"},
      {"Vector:New(1, 2, 3, 4, 5)", "Only 2D, 3D and 4D vectors are supported"},
      {"Vector:New(5)", "Parameter must be a table"},
      {"Vector:New({x = 1})", "Table must have 'x' and 'y' fields"},
      {"Vector:New(1, 'a')", "number expected, got string"},
      {"Vector.New(1, 2)", "QV.VectorHelper expected, got number"},
      {"local x = Vector.unknown", "QV.VectorHelper does not have field 'unknown'"},
  });
}

TEST_F(VectorTest, APointBecomesATwoDimensionalVector) {
  // A global function for this test only, so that the snippets below can make a Point and hand it
  // to Vector:New. The lambda captures nothing, which lets it convert to a plain Lua C function.
  lua_register(state.L, "point", [](lua_State* L) {
    return Lua::Point::PushXY(L, Lua::CheckInteger(L, 1), Lua::CheckInteger(L, 2));
  });
  ExpectValues({
      {"show(Vector:New(point(3, 4)))", "(3, 4)"},
      {"getmetatable(Vector:New(point(-3, 0)))", "QV.Vector"},
  });
}

TEST_F(VectorTest, ReadingFields) {
  // Both vectors are globals because the later snippets run as separate chunks and could not see
  // locals. ASSERT stops the test here if the setup raises an error.
  ASSERT_EQ(Run("v2 = Vector:New(3, 4); v4 = Vector:New(1, 2, 2, 9)"), "");
  // The two-dot operator joins the components as text, so 3, 4, 0, 0 reads "3400". Reading past
  // the dims, or at a fractional key, gives 0 and no error. For v4 the length is the root of 1 + 4
  // + 4 = 9, so 3, and the w of 9 is left out.
  ExpectValues({
      {"v2.x .. v2.y .. v2.z .. v2.w", "3400"},
      {"v4.r .. v4.g .. v4.b .. v4.a", "1229"},
      {"v2[3] .. v2[7] .. v2[1.5]", "000"},
      {"v2.len .. ' ' .. v2.length .. ' ' .. v2.lenSq .. ' ' .. v2.lengthSq", "5 5 25 25"},
      // w never counts in a length.
      {"v4.length .. ' ' .. v4.lengthSq", "3 9"},
      {"Vector:New(3, 4, 12).length", "13"},
  });
  // Unknown names raise an error although unknown numeric keys read as 0. A boolean key has no
  // name to print, so its message differs.
  ExpectErrors({
      {"local x = v2.size", "QV.Vector does not have field 'size'"},
      {"local x = v2[true]", "QV.Vector does not have field requested"},
  });
}

TEST_F(VectorTest, WritingFields) {
  // Setting z makes the vector truly 3-D: Cross then accepts it, and (1, 2, 7) x (0, 0, 1) gives
  // (2*1 - 7*0, 7*0 - 1*1, 0) = (2, -1, 0). Writing a on a 2-D vector also stores a 0 at entry 3,
  // because a gap would make the table's length unreliable.
  ExpectValues({
      {"(function() local v = Vector:New(1, 2); v.x = 5; v.g = 6; return show(v) end)()", "(5, 6)"},
      // A higher component extends the vector.
      {"(function() local v = Vector:New(1, 2); v.z = 7; return #v .. show(v:Cross(Vector:New(0, 0, 1))) end)()",
       "3(2, -1, 0)"},
      {"(function() local v = Vector:New(1, 2); v[3] = 7; return show(v) end)()", "(1, 2, 7)"},
      // Missing components in between become 0, so the length counts them.
      {"(function() local v = Vector:New(1, 2); v.a = 9; return #v .. show(v) end)()", "4(1, 2, 0, 9)"},
      {"(function() local v = Vector:New(1, 2, 3, 4); v.w = 8; return show(v) end)()", "(1, 2, 3, 8)"},
  });
  // Writing is stricter than reading: v[5] and v[2.5] raise an error here, while reading such keys
  // gives 0.
  ExpectErrors({
      {"local v = Vector:New(1, 2); v.z = 'high'", "Expected value to be a number"},
      {"local v = Vector:New(1, 2); v[5] = 1", "numeric key must be 1, 2, 3 or 4"},
      {"local v = Vector:New(1, 2); v[2.5] = 1", "numeric key must be 1, 2, 3 or 4"},
      {"local v = Vector:New(1, 2); v.size = 1", "Vector does not have field size"},
      {"local v = Vector:New(1, 2); v[true] = 1", "key must be a string or a number"},
  });
  // A rejected write leaves the vector as it was.
  EXPECT_EQ(Eval("(function() local v = Vector:New(1, 2); pcall(function() v[5] = 1 end); return show(v) end)()"),
            "(1, 2)");
}

TEST_F(VectorTest, Arithmetic) {
  // Missing components count as 0 in sums and differences, but not in ==, where (1, 2) and (1, 2,
  // 0) differ by their dims. A scalar may stand on either side of *, and unary minus keeps all
  // four dims.
  ExpectValues({
      {"show(Vector:New(1, 2) + Vector:New(1, 2, 3))", "(2, 4, 3)"},
      {"show(Vector:New(1, 2, 3, 4) - Vector:New(1, 1))", "(0, 1, 3, 4)"},
      {"show(Vector:New(1, 2, 3) * Vector:New(2, 3, 4))", "(2, 6, 12)"},
      {"show(Vector:New(1, 2) * 3)", "(3, 6)"},
      {"show(3 * Vector:New(1, 2, 3, 4))", "(3, 6, 9, 12)"},
      {"show(Vector:New(2, 4, 6) / 2)", "(1, 2, 3)"},
      {"show(Vector:New(2, 4, 6) / Vector:New(2, 4, 3))", "(1, 1, 2)"},
      {"show(-Vector:New(1, -2))", "(-1, 2)"},
      {"#(-Vector:New(1, 2, 3, 4))", "4"},
      {"Vector:New(1, 2) == Vector:New(1, 2)", "true"},
      {"Vector:New(1, 2) == Vector:New(1, 2, 0)", "false"},
      {"Vector:New(1, 2, 3) == Vector:New(1, 2, 4)", "false"},
  });
  // The "local x =" is needed because Lua does not accept a bare operator expression as a
  // statement. A scalar works with * and / only, so the 1 in v + 1 is checked as a vector and
  // fails as value 2.
  ExpectErrors({
      {"local x = 2 / Vector:New(1, 2)", "Cannot divide a scalar by a vector"},
      {"local x = Vector:New(1, 2) + 1", "Value at 2 does not have metatable QV.Vector"},
      {"local x = {1, 2} - Vector:New(1, 2)", "Value at 1 does not have metatable QV.Vector"},
      {"local x = Vector:New(1, 2) * 'a'", "Value at 2 does not have metatable QV.Vector"},
  });
}

TEST_F(VectorTest, Methods) {
  // (1, 2) dot (3, 4, 5) is 3 + 8 = 11, without the 5. Norm of (0, 3, 4, 7) divides by 5 and
  // returns a 3-D vector, dropping w. Lerp limits 7 to 1 and -1 to 0. Reflect computes v -
  // 2(v.n)n: with n = (0, 2, 0) the dot is -2, so y becomes -1 + 4*2 = 7. Translation moves a
  // 'coord' but leaves a 'normal' unchanged.
  ExpectValues({
      // The dot product over the smaller dims.
      {"Vector:New(1, 2):Dot(Vector:New(3, 4, 5))", "11"},
      {"Vector:New(1, 2, 3):Dot(Vector:New(1, 1, 1, 9))", "6"},
      {"Vector:New(1, 2, 3, 4):Dot(Vector:New(1, 1, 1, 2))", "14"},
      {"show(Vector:New(1, 0, 0):Cross(Vector:New(0, 1, 0)))", "(0, 0, 1)"},
      {"show(Vector:New(3, 4):Normalize())", "(0.6, 0.8)"},
      {"show(Vector:New(0, 3, 4, 7):Norm())", "(0, 0.6, 0.8)"},
      // A zero vector has no direction: it stays zero.
      {"show(Vector:New(0, 0, 0):Normalize())", "(0, 0, 0)"},
      {"show(Vector:New(0, 0):Lerp(Vector:New(10, 20, 30), 0.25))", "(2.5, 5, 7.5)"},
      {"show(Vector:New(0, 0):Lerp(Vector:New(10, 20), 7))", "(10, 20)"},
      {"show(Vector:New(0, 0):Lerp(Vector:New(10, 20), -1))", "(0, 0)"},
      {"show(Vector:New(1, -1):Reflect(Vector:New(0, 1)))", "(1, 1)"},
      // The normal is used as given.
      {"show(Vector:New(1, -1, 0):Reflect(Vector:New(0, 2, 0)))", "(1, 7, 0)"},
      {"show(Vector:New(1, 2, 3):Transform('coord', Matrix:Translation(10, 20, 30)))", "(11, 22, 33)"},
      {"show(Vector:New(1, 2, 3, 4):Transform('normal', Matrix:Translation(10, 20, 30)))", "(1, 2, 3)"},
      // A 2-D vector goes through as (x, y, 0).
      {"show(Vector:New(1, 2):Transform('coord', Matrix:Translation(1, 1, 1)))", "(2, 3, 1)"},
  });
  // Cross needs exactly three dims on both sides, so neither a 2-D nor a 4-D vector is padded or
  // cut to fit.
  ExpectErrors({
      {"Vector:New(1, 2):Cross(Vector:New(1, 2, 3))", "Both vectors must be 3D"},
      {"Vector:New(1, 2, 3, 4):Cross(Vector:New(1, 2, 3))", "Both vectors must be 3D"},
      {"Vector:New(1, 2):Transform('point', Matrix.identity)", "Transform type must be coord or normal"},
      {"Vector:New(1, 2):Transform('coord', Vector:New(1, 2))", "QV.Matrix expected"},
      {"Vector:New(1, 2):Lerp(Vector:New(1, 2))", "number expected, got no value"},
      {"Vector:New(1, 2):Dot(5)", "Value at 2 does not have metatable QV.Vector"},
  });
}

TEST_F(VectorTest, EntriesThatAreNotNumbersAreRejected) {
  // rawset bypasses __newindex, so bad entries can get into the table and must be caught when the
  // vector is next used. With both entries cleared, the error names key 1, so the emptied table
  // does not pass as a zero vector.
  ExpectErrors({
      {"local v = Vector:New(1, 2); rawset(v, 2, 'b'); v:Dot(v)", "Vector expects a number set to the numeric key 2"},
      {"local v = Vector:New(1, 2, 3); rawset(v, 3, {}); local x = v.length",
       "Vector expects a number set to the numeric key 3"},
      {"local v = Vector:New(1, 2); rawset(v, 1, nil); rawset(v, 2, nil); local x = v + v",
       "Vector expects a number set to the numeric key 1"},
      // The metamethods reached through a vector check what they are given.
      {"local f = Vector:New(1, 2).__index; f(5, 'x')", "Value at 1 does not have metatable QV.Vector"},
      {"local f = Vector:New(1, 2).__newindex; f({}, 'x', 1)", "Value at 1 does not have metatable QV.Vector"},
  });
}

}  // namespace
