#pragma once
// "EnvInit": the boot script declares the scene stack's environments.
//   EnvInit:Create{ name = { fullName = "...", sceneName = "..." }, ... }

#include <map>
#include <string>

#include "qvui/lua/lua_api.h"

namespace Lua {

struct EnvInitEntry {
  std::string fullName;
  std::string sceneName;  // empty when not given
};

class EnvInit : public InstanceAPI {
 public:
  explicit EnvInit(const std::string& stateKey);
  ~EnvInit() override;

  void PushMetatable(lua_State* L) override;

  // By upper-cased environment name.
  const std::map<std::string, EnvInitEntry>& Environments() const { return environments_; }

 private:
  static int Create(lua_State* L);

  std::map<std::string, EnvInitEntry> environments_;
};

}  // namespace Lua
