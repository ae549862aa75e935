#pragma once
// "ColorsInit": the font script declares the UI library's numbered colour
// sets, four colours each.
//   ColorsInit:Create{ [1] = { normal = Color:New(...), disabled = ...,
//                              mouseOver = ..., pressed = ... }, ... }
// A set given again is replaced.

#include <string>

#include "qvui/lua/lua_api.h"
#include "qvui/manager/colors_init_entry.h"

namespace Lua {

class ColorsInit : public InstanceAPI {
 public:
  static constexpr const char* kMetatable = "QV.ColorsInit";

  explicit ColorsInit(const std::string& stateKey);
  ~ColorsInit() override;

  void PushMetatable(lua_State* L) override;

  const ColorsInitTable& Sets() const { return sets_; }

 private:
  static int Create(lua_State* L);

  ColorsInitTable sets_;
};

}  // namespace Lua
