#pragma once
// A script state holding the global "Vector", "Matrix" and "Quaternion"
// helpers, for tests written as tables of script cases. The state also gets
//   show(x): a vector as "(1, 2, 3)", a quaternion as "q(x, y, z, w)", a
//            matrix as its four rows, with %.6g numbers; anything else by
//            tostring
//   near(a, b): whether two vectors, matrices or quaternions agree within
//               1e-5 per number

#include <string>

#include "platform/math/matrix.h"
#include "scene/values/matrix.h"
#include "scene/values/quaternion.h"
#include "scene/values/vector.h"
#include "script_case_test.h"

struct GeometryHelpers {
  Lua::VectorHelper vector;
  Lua::MatrixHelper matrix;
  Lua::QuaternionHelper quaternion;
};

class GeometryScriptTest : public ScriptCaseTest<GeometryHelpers> {
 protected:
  void SetUp() override { ASSERT_EQ(Run(kHelpers), ""); }

  // The matrix an expression gives.
  platform::Matrix EvalMatrix(const std::string& expression) {
    EXPECT_EQ(Run("result_ = " + expression), "") << expression;
    lua_getglobal(state.L, "result_");
    platform::Matrix m = Lua::Matrix::Check(state.L, -1);
    lua_pop(state.L, 1);
    return m;
  }

 private:
  static constexpr const char* kHelpers = R"(
    local function numbers(x)
      local kind = getmetatable(x)
      if kind == 'QV.Vector' then
        local t = {}
        for i = 1, #x do t[i] = x[i] end
        return t
      elseif kind == 'QV.Quaternion' then
        return {x.x, x.y, x.z, x.w}
      elseif kind == 'QV.Matrix' then
        local t = {}
        for row = 1, 4 do
          for column = 1, 4 do t[#t + 1] = x[row][column] end
        end
        return t
      end
    end
    function show(x)
      local kind = getmetatable(x)
      if kind == 'QV.Matrix' then
        return show(x[1]) .. ' ' .. show(x[2]) .. ' ' .. show(x[3]) .. ' ' .. show(x[4])
      end
      local t = numbers(x)
      if not t then return tostring(x) end
      for i = 1, #t do t[i] = string.format('%.6g', t[i]) end
      local text = '(' .. table.concat(t, ', ') .. ')'
      if kind == 'QV.Quaternion' then text = 'q' .. text end
      return text
    end
    function near(a, b)
      local p, q = numbers(a), numbers(b)
      if #p ~= #q then return false end
      for i = 1, #p do
        if math.abs(p[i] - q[i]) > 1e-5 then return false end
      end
      return true
    end
  )";
};
