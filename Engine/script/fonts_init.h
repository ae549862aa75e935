#pragma once
// "FontsInit": the font script declares the UI library's numbered fonts and
// the font files the game brings along.
//   FontsInit:Create{ [1] = { qvName = "...", winName = "...", size = 12,
//                             weight = "normal" | "bold", scale = true }, ... }
//   FontsInit:CustomFonts{ "file.ttf", ... }

#include <string>
#include <vector>

#include "qvui/manager/fonts_init_entry.h"
#include "script/boot_object.h"

namespace Lua {

class FontsInit : public BootObject {
 public:
  explicit FontsInit(const std::string& stateKey);

  const FontsInitTable& Fonts() const { return fonts_; }
  const std::vector<std::string>& CustomFonts() const { return customFonts_; }

 private:
  void Create(lua_State* L);
  void AddCustomFonts(lua_State* L);

  FontsInitTable fonts_;
  std::vector<std::string> customFonts_;
};

}  // namespace Lua
