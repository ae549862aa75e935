#pragma once
// "FontsInit": the font script declares the UI library's numbered fonts and
// the font files the game brings along.
//   FontsInit:Create{ [1] = { qvName = "...", winName = "...", size = 12,
//                             weight = "normal" | "bold", scale = true }, ... }
//   FontsInit:CustomFonts{ "file.ttf", ... }

#include <string>
#include <vector>

#include "qvui/lua/lua_api.h"
#include "qvui/manager/fonts_init_entry.h"

namespace Lua {

class FontsInit : public InstanceAPI {
 public:
  explicit FontsInit(const std::string& stateKey);
  ~FontsInit() override;

  void PushMetatable(lua_State* L) override;

  const FontsInitTable& Fonts() const { return fonts_; }
  const std::vector<std::string>& CustomFonts() const { return customFonts_; }

 private:
  static int Create(lua_State* L);
  static int AddCustomFonts(lua_State* L);

  FontsInitTable fonts_;
  std::vector<std::string> customFonts_;
};

}  // namespace Lua
