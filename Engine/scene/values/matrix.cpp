/*
 * Gives scripts a 4 x 4 float matrix type and the global object that builds such matrices. Script
 * calls enter through the functions in the unnamed namespace, which read their arguments from the
 * Lua stack, leave the arithmetic to the platform math functions and answer through the Push
 * functions. Of the functions here, only row assignment changes an existing matrix; the others
 * work on copies. Two metatables tie this together: one for the matrices and one for the builder
 * object, whose functions first check that they were called on that object.
 */
#include "scene/values/matrix.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/math/camera.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector_transform.h"
#include "platform/os/text.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/values/quaternion.h"

namespace Lua {

namespace {

// The row number a key names, 1 to 4; 0 for any other key.
int RowOfKey(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) return 0;
  const lua_Number key = lua_tonumber(L, index);
  // The test is made on the number before the cast, so 1.5 gives 0 instead of being cut down to
  // row 1.
  return (key == 1 || key == 2 || key == 3 || key == 4) ? static_cast<int>(key) : 0;
}

std::string NoSuchField(lua_State* L, int index) { return "Matrix does not have field " + ValueText(L, index); }

std::string RowsAre4D(const Vector& v) { return Format("Matrix rows are 4D not %iD", v.dims); }

// Here row counts from 0, while script rows count from 1; NewIndex subtracts 1 from the script's
// key before the call.
void SetRow(platform::Matrix& m, int row, const Vector& v) {
  m.m[row][0] = static_cast<float>(v.x);
  m.m[row][1] = static_cast<float>(v.y);
  m.m[row][2] = static_cast<float>(v.z);
  m.m[row][3] = static_cast<float>(v.w);
}

// A number selects a row, and any other key goes to StrictIndex, which finds the methods. The row
// is pushed as a new vector built from its four floats, so changing that vector leaves the matrix
// as it was.
int Index(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    const platform::Matrix* m = Matrix::CheckUdata(L, 1);
    if (lua_type(L, 2) == LUA_TNUMBER) {
      const int row = RowOfKey(L, 2);
      if (row == 0) RaiseError(L, NoSuchField(L, 2));
      const float* r = m->m[row - 1];
      Vector::Push(L, Vector::Make4(r[0], r[1], r[2], r[3]));
    } else {
      results = StrictIndex(L);
    }
  });
  return results;
}

int NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    // The write must go to the userdata's own storage; with the copy that Check returns, the
    // assignment would be lost.
    platform::Matrix* m = Matrix::CheckUdata(L, 1);
    const int row = RowOfKey(L, 2);
    if (row == 0) luaL_argerror(L, 2, NoSuchField(L, 2).c_str());
    const Vector v = Vector::Check(L, 3);
    // The size is tested before SetRow writes, so a refused vector leaves the row unchanged.
    if (v.dims != 4) luaL_argerror(L, 3, RowsAre4D(v).c_str());
    SetRow(*m, row - 1, v);
  });
  return 0;
}

// Lua calls this when either operand has the metamethod, so both are checked, and a matrix times a
// vector is an error. Vectors are rows, so the left matrix applies first: translating by (1, 2, 3)
// and then scaling by 2 takes the origin to (2, 4, 6).
int Multiply(lua_State* L) {
  CatchExcept(L, [&] { Matrix::Push(L, platform::MatrixMultiply(Matrix::Check(L, 1), Matrix::Check(L, 2))); });
  return 1;
}

// Compares bytes, not numbers, so two matrices that differ only in the sign of a zero are unequal.
int Equal(lua_State* L) {
  CatchExcept(L, [&] { PushBool(L, platform::MatrixBytesEqual(Matrix::Check(L, 1), Matrix::Check(L, 2))); });
  return 1;
}

// A singular matrix has no inverse; it answers the identity.
int Inverse(lua_State* L) {
  CatchExcept(L, [&] { Matrix::Push(L, platform::MatrixInverse(Matrix::Check(L, 1))); });
  return 1;
}

int Transpose(lua_State* L) {
  CatchExcept(L, [&] { Matrix::Push(L, platform::MatrixTranspose(Matrix::Check(L, 1))); });
  return 1;
}

// m:Transform(kind, v1, v2, ...): one 3-D vector per argument, in order.
int TransformVectors(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const platform::Matrix m = Matrix::Check(L, 1);
    const Matrix::TransformKind kind = Matrix::CheckTransformKind(L, 2);
    const int last = lua_gettop(L);
    // Results are gathered here and pushed only after every argument has passed its check. With no
    // vectors after the kind, the call returns nothing.
    std::vector<Vector> transformed;
    for (int i = 3; i <= last; ++i) {
      const Vector v = Vector::Check(L, i);
      // A 4-D vector is accepted, but Transform reads only x, y and z, so its w has no effect.
      luaL_argcheck(L, v.dims == 3 || v.dims == 4, i, "Vector transform must be on a 3D or 4D vector");
      transformed.push_back(Matrix::Transform(v, kind, m));
    }
    // Lua guarantees a C function only a limited number of free stack slots, so room for one slot
    // per result is requested before pushing.
    luaL_checkstack(L, static_cast<int>(transformed.size()), "too many vectors to transform");
    for (const Vector& v : transformed) Vector::Push(L, v);
    results = static_cast<int>(transformed.size());
  });
  return results;
}

int HelperIndex(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    // The identity is pushed anew on each read, so a script that changes a row of one does not
    // alter the next.
    if (lua_type(L, 2) == LUA_TSTRING && ToString(L, 2) == "identity") Matrix::Push(L, platform::MatrixIdentity());
    else results = StrictIndex(L);
  });
  return results;
}

int New(lua_State* L) {
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    // The helper is argument 1, so it is left out of the count and the values start at argument 2.
    const int count = lua_gettop(L) - 1;
    platform::Matrix m;
    if (count == 16) {
      // Numbers fill the matrix row by row: i = 6 reads argument 8 and writes m[1][2], the third
      // number of the second row.
      for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = CheckFloat(L, 2 + i);
    } else if (count == 4) {
      for (int row = 0; row < 4; ++row) {
        const Vector v = Vector::Check(L, 2 + row);
        // The error names the stack position, so a 3-D vector given as the third row (row = 2) is
        // reported as argument 4.
        if (v.dims != 4) luaL_argerror(L, 2 + row, RowsAre4D(v).c_str());
        SetRow(m, row, v);
      }
    } else if (count == 1) {
      m = Matrix::Check(L, 2);
    } else {
      // Raising here means Push below is reached only with a matrix that one of the branches above
      // has filled.
      RaiseError(L, Format("Matrices can only be made from 16 numbers, 4 vectors or 1 matrix, not %i parameters.", count));
    }
    Matrix::Push(L, m);
  });
  return 1;
}

int Translation(lua_State* L) {
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    Matrix::Push(L, platform::MatrixTranslation(CheckFloat(L, 2), CheckFloat(L, 3), CheckFloat(L, 4)));
  });
  return 1;
}

int Scaling(lua_State* L) {
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    Matrix::Push(L, platform::MatrixScaling(CheckFloat(L, 2), CheckFloat(L, 3), CheckFloat(L, 4)));
  });
  return 1;
}

// A zero axis has no direction: the identity.
int RotationAxis(lua_State* L) {
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    // The length of the axis does not matter: (0, 5, 0) turns about y just as (0, 1, 0) does.
    const platform::Vec3 axis = Vector::Check3D(L, 2, "Axis must be a 3D vector");
    Matrix::Push(L, platform::MatrixRotationAxis(axis, CheckFloat(L, 3)));
  });
  return 1;
}

// Upper-casing lets 'x' and 'X' name the same axis. A value that is not a string, such as the
// number 1, fails the axis check, which comes before the angle is read.
int RotationAngle(lua_State* L) {
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    const std::string axis = lua_type(L, 2) == LUA_TSTRING ? platform::ToUpperAscii(ToString(L, 2)) : std::string();
    luaL_argcheck(L, axis == "X" || axis == "Y" || axis == "Z", 2, "Axis must be x, y or z");
    const float angle = CheckFloat(L, 3);
    if (axis == "X") Matrix::Push(L, platform::MatrixRotationX(angle));
    else if (axis == "Y") Matrix::Push(L, platform::MatrixRotationY(angle));
    else Matrix::Push(L, platform::MatrixRotationZ(angle));
  });
  return 1;
}

int RotationQuaternion(lua_State* L) {
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    Matrix::Push(L, platform::MatrixRotationQuaternion(Quaternion::Check(L, 2)));
  });
  return 1;
}

// The view is right-handed, so what is looked at lies at negative z: from (3, 0, 0) towards the
// origin, the origin lands at z = -3.
int LookAt(lua_State* L) {
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    const platform::Vec3 eye = Vector::Check3D(L, 2, "Eye vector must be 3D");
    const platform::Vec3 at = Vector::Check3D(L, 3, "At vector must be 3D");
    const platform::Vec3 up = Vector::Check3D(L, 4, "Up vector must be 3D");
    Matrix::Push(L, platform::MatrixLookAtRH(eye, at, up));
  });
  return 1;
}

// Takes width, height, near and far, left-handed. With 800, 600, 1, 11, x is scaled by 2 / 800 =
// 0.0025 and depth by 1 / (11 - 1) = 0.1.
int Orthographic(lua_State* L) {
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    Matrix::Push(L, platform::MatrixOrthoLH(CheckFloat(L, 2), CheckFloat(L, 3), CheckFloat(L, 4), CheckFloat(L, 5)));
  });
  return 1;
}

// Takes the vertical angle in radians, the aspect ratio, near and far, left-handed. An angle of pi
// / 2 with aspect 2 scales y by 1 and x by 1 / 2.
int Perspective(lua_State* L) {
  CatchExcept(L, [&] {
    MatrixHelper::CheckSelf(L);
    Matrix::Push(L,
                 platform::MatrixPerspectiveFovLH(CheckFloat(L, 2), CheckFloat(L, 3), CheckFloat(L, 4), CheckFloat(L, 5)));
  });
  return 1;
}

}  // namespace

int Matrix::Push(lua_State* L, const platform::Matrix& m) {
  void* storage = lua_newuserdata(L, sizeof(platform::Matrix));
  std::memcpy(storage, &m, sizeof(platform::Matrix));
  PushMetatable(L);
  // The metatable now lies above the userdata, hence -2; this call pops it and leaves the userdata
  // on top as the result.
  lua_setmetatable(L, -2);
  return 1;
}

platform::Matrix Matrix::Check(lua_State* L, int index) { return *CheckUdata(L, index); }

// The pointer leads into memory that Lua owns, so it may be used only while the userdata is still
// reachable, for example from the stack.
platform::Matrix* Matrix::CheckUdata(lua_State* L, int index) {
  return static_cast<platform::Matrix*>(Lua::CheckUdata(L, index, kMetatable));
}

// Case matters here, unlike for the axis letters of RotationAngle: 'Coord' is refused, and so is a
// number.
Matrix::TransformKind Matrix::CheckTransformKind(lua_State* L, int index) {
  const std::string kind = lua_type(L, index) == LUA_TSTRING ? ToString(L, index) : std::string();
  if (kind == "coord") return TransformKind::Coord;
  if (kind == "normal") return TransformKind::Normal;
  luaL_argerror(L, index, "Transform type must be coord or normal");
  return TransformKind::Coord;  // not reached: the argument error unwinds
}

Vector Matrix::Transform(const Vector& v, TransformKind kind, const platform::Matrix& m) {
  const platform::Vec3 point{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
  // With an identity whose last element is 2, the point (2, 4, 6) gets w = 2 and comes out as (1,
  // 2, 3).
  const platform::Vec3 result = kind == TransformKind::Coord ? platform::Vec3TransformCoord(point, m)
                                                             : platform::Vec3TransformNormal(point, m);
  return Vector::Make3(result.x, result.y, result.z);
}

void Matrix::PushMetatable(lua_State* L) {
  // A false answer means the fields were set earlier; the metatable is on the stack either way, as
  // Push needs.
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index},
                        {"__newindex", &NewIndex},
                        {"__mul", &Multiply},
                        {"__eq", &Equal},
                        {"Inverse", &Inverse},
                        {"Transpose", &Transpose},
                        {"Transform", &TransformVectors}});
}

MatrixHelper::MatrixHelper() : GlobalAPI("Matrix") {}

// Several functions are registered under two names, such as Translation and Translate, so a change
// to one of them shows under both.
void MatrixHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &HelperIndex},
                        {"New", &New},
                        {"Translation", &Translation},
                        {"Translate", &Translation},
                        {"Scaling", &Scaling},
                        {"Scale", &Scaling},
                        {"RotationAxis", &RotationAxis},
                        {"RotateAxis", &RotationAxis},
                        {"RotationAngle", &RotationAngle},
                        {"RotateAngle", &RotationAngle},
                        {"RotationQuaternion", &RotationQuaternion},
                        {"RotateQuaternion", &RotationQuaternion},
                        {"LookAt", &LookAt},
                        {"Orthographic", &Orthographic},
                        {"Perspective", &Perspective}});
}

// Argument 1 must be the helper, so Matrix.Translation(1, 2, 3), called with a dot, fails on the
// number 1.
MatrixHelper* MatrixHelper::CheckSelf(lua_State* L) { return CheckApiObject<MatrixHelper>(L, 1, kMetatable); }

}  // namespace Lua
