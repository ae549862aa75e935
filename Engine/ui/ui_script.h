#pragma once
// "UI": scripts create and destroy the UI's objects by name.
//
//   UI:CreateObject(panel, name, kind [, text [, toFront]])  -> whether the panel made it
//   UI:DestroyObject(name)                                   -> whether anything went

#include "qvui/lua/lua_api.h"

namespace UI {
class ManagerImpl;
}

namespace Lua {

class UIMgr final : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.UIMgr";

  explicit UIMgr(UI::ManagerImpl& manager) : GlobalAPI("UI"), manager_(manager) {}
  void PushMetatable(lua_State* L) override;

 private:
  static int CreateObject(lua_State* L);
  static int DestroyObject(lua_State* L);

  UI::ManagerImpl& manager_;
};

}  // namespace Lua
