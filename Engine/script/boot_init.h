#pragma once
// "BootInit": the boot script names the autotext files, the include files of
// scene states, the story time scale and the diagnostics font.
//   BootInit:Create{ textFiles = { ... }, includeFiles = { ... },
//                    playerTimeScale = 1.5, diagFontNum = 2, diagFontColor = 3 }

#include <cstdint>
#include <string>
#include <vector>

#include "script/boot_object.h"

namespace Lua {

class BootInit : public BootObject {
 public:
  explicit BootInit(const std::string& stateKey);

  double PlayerTimeScale() const { return playerTimeScale_; }  // real seconds per story minute
  int32_t DiagFontNum() const { return diagFontNum_; }
  int32_t DiagFontColor() const { return diagFontColor_; }
  // The script line that set the diagnostics font, for warnings; the
  // script's name while none has.
  const std::string& DiagFontPlace() const { return diagFontPlace_; }
  const std::vector<std::string>& TextFiles() const { return textFiles_; }
  const std::vector<std::string>& IncludeFiles() const { return includeFiles_; }

 private:
  void Create(lua_State* L);

  double playerTimeScale_ = 0;
  int32_t diagFontNum_ = 2;
  int32_t diagFontColor_ = 3;
  std::string diagFontPlace_;
  std::vector<std::string> textFiles_;
  std::vector<std::string> includeFiles_;
};

}  // namespace Lua
