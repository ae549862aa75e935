/*
 * Checks script quaternions by running Lua snippets and comparing the values or error texts they
 * give. The fixture first defines two script helpers, quat and negated, which the tests use to
 * build exact inputs. Fields and errors come first, then the builders, and then the algebra, where
 * results are mostly turned into matrices so that rotations are compared rather than the signs of
 * components.
 */
#include "scene/values/quaternion.h"

#include <gtest/gtest.h>

#include "geometry_script_test.h"

namespace {

class QuaternionTest : public GeometryScriptTest {
 protected:
  // quat starts from a copy of the identity and sets the fields one by one, because Quaternion:New
  // takes a quaternion and not four numbers. negated turns all four signs; unary minus would not
  // do, since it gives the conjugate and keeps w.
  void SetUp() override {
    GeometryScriptTest::SetUp();
    // q(x, y, z, w) from numbers, and the negation (the same rotation).
    ASSERT_EQ(Run(R"(
      function quat(x, y, z, w)
        local q = Quaternion:New(Quaternion.identity)
        q.x, q.y, q.z, q.w = x, y, z, w
        return q
      end
      function negated(q) return quat(-q.x, -q.y, -q.z, -q.w) end
    )"),
              "");
  }
};

TEST_F(QuaternionTest, ValuesAndFields) {
  ASSERT_EQ(Run("q = quat(1, 2, 3, 4)"), "");
  ExpectValues({
      {"show(Quaternion.identity)", "q(0, 0, 0, 1)"},
      {"q.x .. q.y .. q.z .. q.w", "1234"},
      {"getmetatable(q) .. ' ' .. getmetatable(Quaternion)", "QV.Quaternion QV.QuaternionHelper"},
      {"quat(0, 0, 3, 4).len .. ' ' .. quat(0, 0, 3, 4).length", "5 5"},
      // Components and length are single precision.
      {"quat(0.1, 0, 0, 0).x == 0.1", "false"},
      {"quat(0.1, 0, 0, 0).length", "0.10000000149012"},
      // A copy is a value of its own.
      {"(function() local c = Quaternion:New(q); c.x = 9; return q.x end)()", "1"},
      {"show(-q)", "q(-1, -2, -3, 4)"},
      {"-Quaternion.identity == Quaternion.identity", "true"},
      {"q == quat(1, 2, 3, 4)", "true"},
      {"q == quat(1, 2, 3, 5)", "false"},
      {"show(quat(0, 0, 3, 4):Normalize())", "q(0, 0, 0.6, 0.8)"},
      // A zero quaternion has no direction: the identity.
      {"quat(0, 0, 0, 0):Normalize() == Quaternion.identity", "true"},
  });
  // Most of these use the q made above. The assignments among them must fail without a partial
  // write, which the check of q after the list confirms.
  ExpectErrors({
      {"local x = q.length2", "QV.Quaternion does not have field 'length2'"},
      {"q.v = 1", "Quaternions do not have field v"},
      {"q[1] = 1", "Quaternions do not have field 1"},
      {"q.x = 'high'", "number expected, got string"},
      {"Quaternion:New(1, 2, 3, 4)", "QV.Quaternion expected, got number"},
      {"Quaternion:New(Matrix.identity)", "QV.Quaternion expected, got userdata"},
      {"Quaternion.New(q)", "QV.QuaternionHelper expected, got userdata"},
      {"local x = Quaternion.unknown", "QV.QuaternionHelper does not have field 'unknown'"},
      {"local x = q * 2", "QV.Quaternion expected, got number"},
      {"q:Slerp(q)", "number expected, got no value"},
  });
  EXPECT_EQ(Eval("show(q)"), "q(1, 2, 3, 4)");
}

// A rotation by an angle holds the sine and cosine of half of it, so a quarter turn about z has z
// and w both equal to the square root of 0.5. The Rotate and Rotation spellings are mixed so that
// both names get called.
TEST_F(QuaternionTest, Builders) {
  ExpectValues({
      {"near(Quaternion:RotationZ(math.pi / 2), quat(0, 0, math.sqrt(0.5), math.sqrt(0.5)))", "true"},
      {"near(Quaternion:RotateZ(0.5), Quaternion:RotationAxis(Vector:New(0, 0, 1), 0.5))", "true"},
      // The axis is normalised.
      {"near(Quaternion:RotateAxis(Vector:New(0, 0, 5), 0.5), Quaternion:RotationZ(0.5))", "true"},
      // A zero axis has no direction: the identity.
      {"Quaternion:RotationAxis(Vector.origin, 1) == Quaternion.identity", "true"},
      {"near(Quaternion:RotateMatrix(Matrix:RotationAngle('z', 0.5)), Quaternion:RotationZ(0.5))", "true"},
  });
  ExpectErrors({
      {"Quaternion:RotationAxis(Vector:New(0, 1), 1)", "Axis must be a 3D vector"},
      {"Quaternion:RotationAxis(Vector:New(0, 1, 0, 0), 1)", "Axis must be a 3D vector"},
      {"Quaternion:RotationMatrix(Quaternion.identity)", "QV.Matrix expected, got userdata"},
      {"Quaternion:RotationZ('a')", "number expected, got string"},
  });
}

// Quaternions compose like the matrices: in q1 * q2, q1 applies first.
TEST_F(QuaternionTest, ProductsComposeLikeMatrices) {
  // The two axes differ on purpose: turns about one shared axis commute, and then a swapped order
  // would go unnoticed. The third case below makes sure that the order matters for this pair.
  ASSERT_EQ(Run("q1 = Quaternion:RotationAxis(Vector:New(1, 2, 3), 0.7); q2 = Quaternion:RotationZ(1.1)"), "");
  ExpectValues({
      {"near(Matrix:RotationQuaternion(q1 * q2), Matrix:RotationQuaternion(q1) * Matrix:RotationQuaternion(q2))",
       "true"},
      {"near(Matrix:RotationQuaternion(q2 * q1), Matrix:RotationQuaternion(q2) * Matrix:RotationQuaternion(q1))",
       "true"},
      {"near(Matrix:RotationQuaternion(q1 * q2), Matrix:RotationQuaternion(q2 * q1))", "false"},
      // (1, 0, 0) turned a quarter about z gives (0, 1, 0); then a quarter
      // about x, (0, 0, 1).
      {"near(Vector:New(1, 0, 0):Transform('coord', Matrix:RotationQuaternion("
       "Quaternion:RotationZ(math.pi / 2) * Quaternion:RotationAxis(Vector:New(1, 0, 0), math.pi / 2))), "
       "Vector:New(0, 0, 1))",
       "true"},
      // The conjugate undoes a unit rotation.
      {"near(q1 * -q1, Quaternion.identity)", "true"},
  });
}

// Halfway from 0.2 to 1.0 is 0.2 + 0.5 * 0.8 = 0.6, and a quarter of the way is 0.4. The negated
// target must give the same angles, but its result may differ in sign, so those cases compare
// matrices.
TEST_F(QuaternionTest, SlerpTakesTheShorterArc) {
  ASSERT_EQ(Run("from = Quaternion:RotationZ(0.2); to = Quaternion:RotationZ(1.0)"), "");
  ExpectValues({
      {"near(from:Slerp(to, 0.5), Quaternion:RotationZ(0.6))", "true"},
      {"near(from:Slerp(to, 0), from) and near(from:Slerp(to, 1), to)", "true"},
      // -to is the same rotation on the other hemisphere: the result is the
      // same rotation, not the long way round.
      {"near(Matrix:RotationQuaternion(from:Slerp(negated(to), 0.5)), Matrix:RotationAngle('z', 0.6))", "true"},
      {"near(Matrix:RotationQuaternion(from:Slerp(negated(to), 0.25)), Matrix:RotationAngle('z', 0.4))", "true"},
  });
}

// A quaternion and its negation give the same matrix, so the way back cannot tell which one it
// came from. roundTrip therefore accepts either sign.
TEST_F(QuaternionTest, MatrixAndBackGivesTheSameRotationUpToSign) {
  ASSERT_EQ(Run(R"(
    function roundTrip(q)
      local back = Quaternion:RotationMatrix(Matrix:RotationQuaternion(q))
      return near(back, q) or near(back, negated(q))
    end
  )"),
            "");
  // The angles reach different signs of w, the cosine of half the angle: positive for 0.5 and 2.5,
  // about zero for a half turn, and negative for 5.5 and for the negated input.
  ExpectValues({
      {"roundTrip(Quaternion.identity)", "true"},
      {"roundTrip(Quaternion:RotationZ(0.5))", "true"},
      {"roundTrip(Quaternion:RotationAxis(Vector:New(1, 2, 3), 2.5))", "true"},
      {"roundTrip(Quaternion:RotationAxis(Vector:New(-1, 0.5, 2), math.pi))", "true"},
      {"roundTrip(negated(Quaternion:RotationAxis(Vector:New(0, 1, 0), 1)))", "true"},
      {"roundTrip(Quaternion:RotationAxis(Vector:New(1, 1, 0), 5.5))", "true"},
  });
}

}  // namespace
