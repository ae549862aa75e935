#pragma once
// "EnvInit": the boot script declares the scene stack's environments.
//   EnvInit:Create{ name = { fullName = "...", sceneName = "..." }, ... }

#include <map>
#include <string>

#include "script/boot_object.h"

namespace Lua {

struct EnvInitEntry {
  std::string fullName;
  std::string sceneName;  // empty when not given
};

class EnvInit : public BootObject {
 public:
  explicit EnvInit(const std::string& stateKey);

  // By upper-cased environment name.
  const std::map<std::string, EnvInitEntry>& Environments() const { return environments_; }

 private:
  void Create(lua_State* L);

  std::map<std::string, EnvInitEntry> environments_;
};

}  // namespace Lua
