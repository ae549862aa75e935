/*
 * Checks script matrices from the script side: building them, reading and writing rows, methods,
 * products and projections. Run executes a chunk and answers its error text, empty on success, so
 * globals set by one Run serve the expressions that follow in the same test. ExpectValues compares
 * the results of expressions with text, and ExpectErrors looks for messages. Where rounding
 * matters, the values are compared with a tolerance, either by the script function near or by
 * ExpectMatrixNear.
 */
#include "scene/values/matrix.h"

#include <gtest/gtest.h>

#include "geometry_script_test.h"

namespace {

using MatrixTest = GeometryScriptTest;

// The expected floats are listed row by row, so index 14 is m[3][2]. The index is printed on
// failure to show which element is off.
void ExpectMatrixNear(const platform::Matrix& actual, const float (&expected)[16]) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i / 4][i % 4], expected[i], 1e-6) << "float " << i;
}

TEST_F(MatrixTest, MakingMatrices) {
  // All sixteen numbers differ, so a swapped row or column would show in the results below.
  ASSERT_EQ(Run("m = Matrix:New(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)"), "");
  // The copy test writes to c and then reads m, which must still hold 1. The two tests with 0.1
  // belong together: the stored float is not equal to the script's double, yet it lies close to
  // it.
  ExpectValues({
      {"show(m)", "(1, 2, 3, 4) (5, 6, 7, 8) (9, 10, 11, 12) (13, 14, 15, 16)"},
      {"show(Matrix:New(m[1], m[2], m[3], m[4])) == show(m)", "true"},
      {"Matrix:New(m) == m", "true"},
      {"show(Matrix.identity)", "(1, 0, 0, 0) (0, 1, 0, 0) (0, 0, 1, 0) (0, 0, 0, 1)"},
      {"getmetatable(m) .. ' ' .. getmetatable(Matrix)", "QV.Matrix QV.MatrixHelper"},
      // A copy is a value of its own.
      {"(function() local c = Matrix:New(m); c[1] = Vector:New(0, 0, 0, 0); return m[1][1] end)()", "1"},
      // Numbers are kept in single precision.
      {"Matrix:New(0.1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)[1][1] == 0.1", "false"},
      {"near(Matrix:New(0.1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)[1], Vector:New(0.1, 0, 0, 0))", "true"},
  });
  // Some of these calls use a dot with the helper passed by hand, so that arguments keep their
  // stack numbers: the third row is then argument 4. Without the helper, Matrix.Translation(1, 2,
  // 3) fails on its first number.
  ExpectErrors({
      {"Matrix:New(1, 2, 3)", "Matrices can only be made from 16 numbers, 4 vectors or 1 matrix, not 3 parameters."},
      {"Matrix:New()", "not 0 parameters."},
      {"Matrix:New(m[1], m[2], Vector:New(1, 2, 3), m[4])", "Matrix rows are 4D not 3D"},
      {"Matrix.New(Matrix, m[1], m[2], Vector:New(1, 2, 3), m[4])", "bad argument #4 to 'New'"},
      {"Matrix:New(Vector:New(1, 2, 3, 4))", "QV.Matrix expected, got table"},
      {"local x = Matrix.unknown", "QV.MatrixHelper does not have field 'unknown'"},
      {"Matrix.Translation(1, 2, 3)", "QV.MatrixHelper expected, got number"},
  });
}

TEST_F(MatrixTest, RowsAndFields) {
  ASSERT_EQ(Run("m = Matrix:New(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)"), "");
  // The assignment to m[3] changes m itself, not a copy, so reading the row back must show the new
  // numbers.
  ExpectValues({
      {"show(m[2])", "(5, 6, 7, 8)"},
      {"#m[4]", "4"},
      {"(function() m[3] = Vector:New(-1, -2, -3, -4); return show(m[3]) end)()", "(-1, -2, -3, -4)"},
  });
  // Reading m.size and writing m.row give differently worded errors because reads with a
  // non-number key go through StrictIndex, while writes report every bad key in the matrix's own
  // words.
  ExpectErrors({
      {"local x = m[5]", "Matrix does not have field 5"},
      {"local x = m[0]", "Matrix does not have field 0"},
      {"local x = m[1.5]", "Matrix does not have field 1.5"},
      {"local x = m.size", "QV.Matrix does not have field 'size'"},
      {"m[5] = Vector:New(1, 2, 3, 4)", "Matrix does not have field 5"},
      {"m.row = Vector:New(1, 2, 3, 4)", "Matrix does not have field row"},
      {"m[1] = Vector:New(1, 2, 3)", "Matrix rows are 4D not 3D"},
      {"m[1] = 5", "Value at 3 does not have metatable QV.Vector"},
  });
  // The refused assignments to row 1 above must not have written part of their values.
  EXPECT_EQ(Eval("show(m[1])"), "(1, 2, 3, 4)");
}

TEST_F(MatrixTest, Methods) {
  // Inverses are checked against the opposite movement or turn. Transposing moves the translation
  // from the last row into the last column, so the first row ends in 1.
  ExpectValues({
      {"near(Matrix:Translation(1, 2, 3):Inverse(), Matrix:Translation(-1, -2, -3))", "true"},
      {"near(Matrix:RotationAngle('z', 0.3):Inverse(), Matrix:RotationAngle('z', -0.3))", "true"},
      // A singular matrix has no inverse: the identity is the answer.
      {"Matrix:Scaling(0, 1, 1):Inverse() == Matrix.identity", "true"},
      {"show(Matrix:Translation(1, 2, 3):Transpose()[1])", "(1, 0, 0, 1)"},
      // Byte comparison: -0 differs from +0.
      {"(function() local zero = 0; return Matrix:Scaling(-zero, 1, 1) == Matrix:Scaling(zero, 1, 1) end)()",
       "false"},
  });
  // One 3-D result per vector, in order; w of a 4-D vector is ignored.
  ASSERT_EQ(Run("a, b, c = Matrix:Translation(1, 2, 3):Transform('coord', Vector:New(1, 1, 1), Vector:New(0, 0, 0, 5))"),
            "");
  // Two vectors give exactly two results, so c stays nil. The second vector's w of 5 plays no
  // part: the origin moves to (1, 2, 3).
  ExpectValues({{"show(a) .. show(b) .. tostring(c)", "(2, 3, 4)(1, 2, 3)nil"}});
  // A normal ignores the translation and stays (1, 1, 1). With a last element of 2, w becomes 2
  // and (2, 4, 6) is halved.
  ExpectValues({
      {"show(Matrix:Translation(1, 2, 3):Transform('normal', Vector:New(1, 1, 1)))", "(1, 1, 1)"},
      {"select('#', Matrix.identity:Transform('coord'))", "0"},
      // The divide by w of a coordinate.
      {"show(Matrix:New(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2):Transform('coord', Vector:New(2, 4, 6)))",
       "(1, 2, 3)"},
  });
  // The faulty vector is at stack position 4 but is reported as argument 3, because in a colon
  // call Lua does not count the object itself.
  ExpectErrors({
      {"Matrix.identity:Transform('coord', Vector:New(1, 1, 1), Vector:New(1, 2))",
       "bad argument #3 to 'Transform' (Vector transform must be on a 3D or 4D vector)"},
      {"Matrix.identity:Transform('Coord', Vector:New(1, 1, 1))", "Transform type must be coord or normal"},
      {"Matrix.identity:Transform(1, Vector:New(1, 1, 1))", "Transform type must be coord or normal"},
      {"local x = Matrix.identity * Vector:New(1, 2, 3)", "QV.Matrix expected, got table"},
  });
}

TEST_F(MatrixTest, Builders) {
  // The quarter turn shows -4.37114e-08 instead of 0 because pi / 2 is rounded to a float before
  // its cosine is taken. The axis (0, 5, 0) checks that the axis need not have length 1.
  ExpectValues({
      {"show(Matrix:Translate(1, 2, 3)[4])", "(1, 2, 3, 1)"},
      {"show(Matrix:Scale(2, 3, 4))", "(2, 0, 0, 0) (0, 3, 0, 0) (0, 0, 4, 0) (0, 0, 0, 1)"},
      // RotationZ(a) takes (1, 0, 0) to (cos a, sin a, 0).
      {"show(Matrix:RotationAngle('Z', math.pi / 2)[1])", "(-4.37114e-08, 1, 0, 0)"},
      {"near(Matrix:RotateAngle('x', 0.4), Matrix:RotationAxis(Vector:New(1, 0, 0), 0.4))", "true"},
      {"near(Matrix:RotationAngle('Y', 0.4), Matrix:RotateAxis(Vector:New(0, 5, 0), 0.4))", "true"},
      // A zero axis has no direction: the identity.
      {"Matrix:RotationAxis(Vector:New(0, 0, 0), 1) == Matrix.identity", "true"},
      {"near(Matrix:RotateQuaternion(Quaternion:RotationZ(0.5)), Matrix:RotationAngle('z', 0.5))", "true"},
  });
  // The axis, eye and at vectors must have exactly three dimensions: too few and too many are both
  // refused.
  ExpectErrors({
      {"Matrix:RotationAngle('w', 1)", "Axis must be x, y or z"},
      {"Matrix:RotationAngle(1, 1)", "Axis must be x, y or z"},
      {"Matrix:RotationAxis(Vector:New(1, 0), 1)", "Axis must be a 3D vector"},
      {"Matrix:RotationQuaternion(Matrix.identity)", "QV.Quaternion expected, got userdata"},
      {"Matrix:Translation(1, 2)", "number expected, got no value"},
      {"Matrix:LookAt(Vector:New(0, 0), Vector:New(0, 0, 0), Vector:New(0, 1, 0))", "Eye vector must be 3D"},
      {"Matrix:LookAt(Vector:New(0, 0, 1), Vector:New(0, 0, 0, 0), Vector:New(0, 1, 0))", "At vector must be 3D"},
  });
}

TEST_F(MatrixTest, LookAtWithATwoDimensionalUpFailsOnArgumentFour) {
  // The up vector has two dimensions; it is the fourth argument when the helper is counted and the
  // third when it is not.
  const std::string call = "(Matrix, Vector:New(0, 0, 5), Vector.origin, Vector:New(0, 1))";
  // Called with a dot, the argument keeps its number; with a colon, the
  // script library counts from after the helper.
  const std::string dotted = Run("Matrix.LookAt" + call);
  EXPECT_NE(dotted.find("bad argument #4 to 'LookAt' (Up vector must be 3D)"), std::string::npos) << dotted;
  const std::string method = Run("Matrix:LookAt(Vector:New(0, 0, 5), Vector.origin, Vector:New(0, 1))");
  EXPECT_NE(method.find("bad argument #3 to 'LookAt' (Up vector must be 3D)"), std::string::npos) << method;
}

// Row vectors: in a * b, a applies first.
TEST_F(MatrixTest, ProductsApplyTheFirstMatrixFirst) {
  // The two orders give different results, so a reversed product cannot pass. With T * S the
  // origin moves to (1, 2, 3) and is then doubled to (2, 4, 6); with S * T, (1, 1, 1) is doubled
  // first and then moved to (3, 4, 5).
  ASSERT_EQ(Run("T = Matrix:Translation(1, 2, 3); S = Matrix:Scaling(2, 2, 2)"), "");
  ExpectValues({
      {"show(Vector.origin:Transform('coord', T * S))", "(2, 4, 6)"},
      {"show(Vector.origin:Transform('coord', S * T))", "(1, 2, 3)"},
      {"show(T * S)", "(2, 0, 0, 0) (0, 2, 0, 0) (0, 0, 2, 0) (2, 4, 6, 1)"},
      {"show(S * T)", "(2, 0, 0, 0) (0, 2, 0, 0) (0, 0, 2, 0) (1, 2, 3, 1)"},
      {"show(Vector:New(1, 1, 1):Transform('coord', S * T))", "(3, 4, 5)"},
  });
}

// The depth terms follow from near 1 and far 11: the orthographic scale is 1 / 10 = 0.1 with
// offset -0.1, and the perspective scale is 11 / 10 = 1.1 with offset -1.1.
TEST_F(MatrixTest, ProjectionAndViewSpotValues) {
  // w x h centred on the axis, depth 1..11 onto 0..1, left-handed.
  ExpectMatrixNear(EvalMatrix("Matrix:Orthographic(800, 600, 1, 11)"),
                   {0.0025f, 0, 0, 0, 0, 2.0f / 600, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.1f, 1});
  // 90 degrees vertically, aspect 2: y scale 1, x scale 0.5; w = z.
  ExpectMatrixNear(EvalMatrix("Matrix:Perspective(math.pi / 2, 2, 1, 11)"),
                   {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0});
  // Right-handed: looking from +x at the origin, the origin lies at z = -3.
  ExpectMatrixNear(EvalMatrix("Matrix:LookAt(Vector:New(3, 0, 0), Vector.origin, Vector:New(0, 1, 0))"),
                   {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -3, 1});
  // At z = 11 the depth is 1.1 * 11 - 1.1 = 11, divided by w = 11 to give 1. The point (2, 1, 1)
  // has w = 1, so its x becomes 2 * 0.5 = 1 and its depth 0.
  ExpectValues({
      // The far plane lands on depth 1, the near one on 0.
      {"show(Vector:New(0, 0, 11):Transform('coord', Matrix:Perspective(math.pi / 2, 2, 1, 11)))", "(0, 0, 1)"},
      {"near(Vector:New(2, 1, 1):Transform('coord', Matrix:Perspective(math.pi / 2, 2, 1, 11)), Vector:New(1, 1, 0))",
       "true"},
  });
}

}  // namespace
