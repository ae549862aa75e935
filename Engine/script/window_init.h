#pragma once
// "WindowInit": the title script names the main window's title.
//   WindowInit:Create{ title = "..." }

#include <string>

#include "qvui/lua/lua_api.h"

namespace Lua {

class WindowInit : public InstanceAPI {
 public:
  explicit WindowInit(const std::string& stateKey);
  ~WindowInit() override;

  void PushMetatable(lua_State* L) override;

  const std::string& Title() const { return title_; }  // empty until set

 private:
  static int Create(lua_State* L);

  std::string title_;
};

}  // namespace Lua
