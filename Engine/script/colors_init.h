#pragma once
// "ColorsInit": the font script declares the UI library's numbered colour
// sets, four colours each.
//   ColorsInit:Create{ [1] = { normal = Color:New(...), disabled = ...,
//                              mouseOver = ..., pressed = ... }, ... }
// A set given again is replaced.

#include <string>

#include "qvui/manager/colors_init_entry.h"
#include "script/boot_object.h"

namespace Lua {

class ColorsInit : public BootObject {
 public:
  explicit ColorsInit(const std::string& stateKey);

  const ColorsInitTable& Sets() const { return sets_; }

 private:
  void Create(lua_State* L);

  ColorsInitTable sets_;
};

}  // namespace Lua
