#pragma once
// The script side of panels.
//
// "Panel" (UI::PanelHelper): Panel:Regular(table) and Panel:Scroll(table)
// make a panel (or a scroll panel) in the calling script's state, hand it to
// the UI manager, link it under the handler the manager names for that state,
// and answer its "QV.Panel" object.
//
// "QV.Panel": a handle that does not keep its panel alive. Once the panel is
// gone every use raises "This panel no longer exists".
//   p.enabled, p.title (its name); p.createObject = function; p.z = number
//   p:AddBg(table) first, then p:AddStatic(table), p:AddButton(table), ...:
//   one method per kind the helper was given.

#include <lua.hpp>

#include <memory>

#include "qvui/lua/lua_api.h"
#include "qvui/panels/panel.h"

namespace UI {

class DialogHost;
class ManagerImpl;

class PanelHelper final : public Lua::GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.PanelHelper";

  // Panels are made with `host` and the control kinds of `kinds`; both
  // outlive this helper's panels.
  PanelHelper(ManagerImpl& manager, DialogHost& host, PanelKinds kinds);
  void PushMetatable(lua_State* L) override;

 private:
  template <class Kind>
  static int Make(lua_State* L);

  ManagerImpl& manager_;
  DialogHost& host_;
  std::shared_ptr<const PanelKinds> kinds_;
};

}  // namespace UI

namespace Lua::PanelObject {

inline constexpr const char* kMetatable = "QV.Panel";

// A new handle of the panel; one result.
int Push(lua_State* L, UI::Panel& panel);
// The live panel of the handle at index (a type error for anything else, a
// script error for a panel that is gone).
UI::Panel& Check(lua_State* L, int index);

}  // namespace Lua::PanelObject
