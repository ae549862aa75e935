#pragma once
// "WindowInit": the title script names the main window's title.
//   WindowInit:Create{ title = "..." }

#include <string>

#include "script/boot_object.h"

namespace Lua {

class WindowInit : public BootObject {
 public:
  explicit WindowInit(const std::string& stateKey);

  const std::string& Title() const { return title_; }  // empty until set

 private:
  void Create(lua_State* L);

  std::string title_;
};

}  // namespace Lua
