#pragma once
// A cursor by name, with which handlers answer the cursor query.

#include <string>

namespace Lua {

struct CursorIndex {
  // Selects the hot variant of the cursor picture.
  bool hot = false;
  // Upper-case when it comes from a script.
  std::string name;
};

}  // namespace Lua
