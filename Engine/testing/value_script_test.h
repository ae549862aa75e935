#pragma once
// A script state holding the global value helpers "Rect", "Point", "Color"
// and "Path", with "Vector" and "Matrix" for what rectangles hand out and
// take, for tests written as tables of script cases.

#include "scene/values/color_script.h"
#include "scene/values/matrix.h"
#include "scene/values/path_script.h"
#include "scene/values/point_script.h"
#include "scene/values/rect_script.h"
#include "scene/values/vector.h"
#include "script_case_test.h"

struct ValueHelpers {
  Lua::RectHelper rect;
  Lua::PointHelper point;
  Lua::ColorHelper color;
  Lua::PathHelper path;
  Lua::VectorHelper vector;
  Lua::MatrixHelper matrix;
};

using ValueScriptTest = ScriptCaseTest<ValueHelpers>;
