#pragma once
// A UI manager, a dialog host and the global "Panel" in one script state, for
// tests that build panels from scripts and send them input through the
// handler tree. The panels' kinds are the test kinds unless a test gives
// others. The manager keeps every action that reaches it and answers
// the tooltip's text requests as the engine would ("Tip:" and the key).
// Scripts also get Rect(l, t, r, b), Point(x, y), Color(argb),
// Destroy(name) (the manager's DestroyObject), ResetUI() and
// Send(type, victim[, value]) (an engine command through the manager). As
// the engine's does, the manager runs the panels of the state's coroutines
// in the state's main thread.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/fixed/fixed_font.h"
#include "qvui/handlers/event_handler.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/manager/manager_impl.h"
#include "qvui/panels/panel_script.h"
#include "qvui/testing/lua_run.h"
#include "qvui/testing/lua_state.h"
#include "qvui/testing/test_control.h"
#include "qvui/testing/test_panel.h"
#include "qvui/testing/test_panel_kinds.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_point.h"
#include "qvui/values/lua_rect.h"

namespace UI::testing {

class PanelTestManager final : public UI::ManagerImpl {
 public:
  PanelTestManager() : ManagerImpl(std::make_unique<platform::text::fixed::FixedFontSystem>()) {}
  ~PanelTestManager() override { DeletePanels(); }
  UI::EventHandler* GetParentHandler(lua_State*) override { return &parent; }
  lua_State* ScriptState(lua_State* L) override { return home ? home : L; }
  Size GetDesignSize() const override { return {800, 600}; }
  void NotifyMouseOverPanel() override { ++mouseOver; }
  void ReportPanelMistake(const std::string& message) override { panelMistakes.push_back(message); }
  bool TakeAction(const UI::ActionContext& context) override {
    seen.push_back(context);
    if (context.GetType() == UI::Action::GetText && std::string(context.GetVictim()) == "Engine_Autotext")
      return ManagerImpl::TakeAction(UI::Action::SetText, context.GetSender(), context.GetValue(),
                                     ("Tip:" + context.GetText()).c_str());
    return ManagerImpl::TakeAction(context);
  }
  using ManagerImpl::SaveState;
  using ManagerImpl::TakeAction;

  NullHandler parent;
  lua_State* home = nullptr;
  std::vector<UI::ActionContext> seen;
  std::vector<std::string> panelMistakes;
  int mouseOver = 0;
};

class PanelFixture : public ::testing::Test {
 protected:
  explicit PanelFixture(UI::PanelKinds kinds = TestPanelKinds()) : helper(manager, host, std::move(kinds)) {
    host.resources = &manager.Renderer();
    manager.home = lua.L;
    g_kindLog = &kindLog;
    Lua::SetReporters(nullptr, &Warning);
    warnings().clear();
    luaL_openlibs(lua.L);
    lua_pushlightuserdata(lua.L, &manager);
    lua_pushcclosure(lua.L, &Destroy, 1);
    lua_setglobal(lua.L, "Destroy");
    lua_pushlightuserdata(lua.L, &manager);
    lua_pushcclosure(lua.L, &ResetUI, 1);
    lua_setglobal(lua.L, "ResetUI");
    lua_pushlightuserdata(lua.L, &manager);
    lua_pushcclosure(lua.L, &Send, 1);
    lua_setglobal(lua.L, "Send");
    lua_register(lua.L, "Rect", &MakeRect);
    lua_register(lua.L, "Point", &MakePoint);
    lua_register(lua.L, "Color", &MakeColor);
    Lua::GlobalAPI::Init(lua.L);
  }
  ~PanelFixture() override {
    // Controls drop their script functions before the state closes.
    manager.ResetUI();
    Lua::SetReporters(nullptr, nullptr);
    g_kindLog = nullptr;
  }

  // Runs the script as the chunk "@<chunk>"; "" or the error.
  std::string Run(const std::string& code, const char* chunk = "UI_Test.lua") {
    int status = luaL_loadbuffer(lua.L, code.data(), code.size(), (std::string("@") + chunk).c_str());
    if (status == 0) status = lua_pcall(lua.L, 0, 0, 0);
    if (status == 0) return "";
    std::string error = Lua::ErrorText(lua.L);
    lua_pop(lua.L, 1);
    return error;
  }
  std::string Eval(const std::string& expression) { return EvalLua(lua.L, expression); }
  // The script's table `events` as one list, emptied.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> events;
    lua_getglobal(lua.L, "events");
    for (int i = 1; lua_istable(lua.L, -1); ++i) {
      lua_rawgeti(lua.L, -1, i);
      if (lua_isnil(lua.L, -1)) {
        lua_pop(lua.L, 1);
        break;
      }
      events.push_back(lua_tostring(lua.L, -1));
      lua_pop(lua.L, 1);
    }
    lua_pop(lua.L, 1);
    Run("events = {}");
    return events;
  }
  // The panel behind the script's global handle.
  UI::Panel* PanelOf(const char* global) {
    lua_getglobal(lua.L, global);
    UI::Panel* panel = nullptr;
    if (lua_isuserdata(lua.L, -1)) panel = *static_cast<UI::Panel**>(lua_touserdata(lua.L, -1));
    lua_pop(lua.L, 1);
    return panel;
  }

  // Input as the engine sends it: front to back until one handler takes it.
  template <class Send>
  bool Dispatch(const Send& send) {
    UI::HandlerSnapshot handlers = UI::HandlerSnapshot::FrontToBack();
    for (UI::EventHandler* handler : handlers)
      if (handler && send(*handler)) return true;
    return false;
  }
  // A left press and release at the point: down, then the release twice
  // (as a click and as a button-up). What each delivery answered.
  std::vector<bool> Click(int32_t x, int32_t y) {
    const platform::IntPoint p{x, y};
    std::vector<bool> taken;
    taken.push_back(Dispatch([&](UI::EventHandler& h) { return h.OnLButtonDown(p, false); }));
    taken.push_back(Dispatch([&](UI::EventHandler& h) { return h.OnLeftClick(p, false); }));
    taken.push_back(Dispatch([&](UI::EventHandler& h) { return h.OnLButtonUp(p, false); }));
    return taken;
  }
  void Move(int32_t x, int32_t y) {
    const platform::IntPoint p{x, y};
    UI::HandlerSnapshot handlers = UI::HandlerSnapshot::FrontToBack();
    for (UI::EventHandler* handler : handlers)
      if (handler) handler->OnMouseMove(p, false);
  }
  // The actions the manager saw of that type, as "victim sender text value".
  std::vector<std::string> Seen(UI::Action::Type type) const {
    std::vector<std::string> lines;
    for (const UI::ActionContext& context : manager.seen) {
      if (context.GetType() != type) continue;
      char value[32];
      snprintf(value, sizeof value, "%g", context.GetValue());
      lines.push_back(std::string(context.GetVictim()) + " " + context.GetSender() + " " + context.GetText() + " " +
                      value);
    }
    return lines;
  }

  static std::vector<std::string>& warnings() {
    static std::vector<std::string> list;
    return list;
  }

  std::vector<std::string> kindLog;
  LuaState lua;
  PanelTestManager manager;
  FakeDialogHost host;
  UI::PanelHelper helper;

 private:
  static void Warning(const char* module, const char* message) {
    warnings().push_back(std::string(module) + ": " + message);
  }
  static int Destroy(lua_State* L) {
    auto* manager = static_cast<PanelTestManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_pushboolean(L, manager->DestroyObject(luaL_checkstring(L, 1)));
    return 1;
  }
  static int ResetUI(lua_State* L) {
    static_cast<PanelTestManager*>(lua_touserdata(L, lua_upvalueindex(1)))->ResetUI();
    return 0;
  }
  static int Send(lua_State* L) {
    auto* manager = static_cast<PanelTestManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    UI::Action::Type type{};
    if (!UI::Action::Load(luaL_checkstring(L, 1), type)) return luaL_error(L, "no such action");
    lua_pushboolean(L, manager->TakeAction(type, luaL_checkstring(L, 2), luaL_optnumber(L, 3, 0.0)));
    return 1;
  }
  static int MakeRect(lua_State* L) {
    return Lua::Rect::PushLTRB(L, Lua::CheckInteger(L, 1), Lua::CheckInteger(L, 2), Lua::CheckInteger(L, 3),
                               Lua::CheckInteger(L, 4));
  }
  static int MakePoint(lua_State* L) { return Lua::Point::PushXY(L, Lua::CheckInteger(L, 1), Lua::CheckInteger(L, 2)); }
  static int MakeColor(lua_State* L) { return Lua::Color::Push(L, Lua::NumberToUint32Wrapped(luaL_checknumber(L, 1))); }
};

}  // namespace UI::testing
