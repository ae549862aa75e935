/*
 * Runs Lua calls on UI against a UIManager holding one test panel, then checks the returned text
 * and the effects on the panel. Two Lua states take part: state runs the calls, while panelState
 * holds the panel's createObject, whose global made records what it was asked for. A creation call
 * goes from state through ui and manager to the panel, and from there into panelState.
 */
#include "ui/ui_script.h"

#include <gtest/gtest.h>

#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/testing/test_panel.h"
#include "ui/ui_manager.h"

namespace {

using UI::testing::TestPanel;

class UIScriptTest : public ::testing::Test {
 protected:
  UIScriptTest() {
    UI::testing::OpenBaseLibrary(state.L);
    UI::testing::OpenBaseLibrary(panelState.L);
    Lua::GlobalAPI::Init(state.L);
    // The panel's own script makes the objects it is asked for.
    RunLua(panelState.L, "function createObject(name, kind, text) made = name .. '/' .. kind .. '/' .. text; "
                         "return kind == 'Button' end");
    auto inventory = std::make_unique<TestPanel>("Inventory", &log);
    inventory->script = panelState.L;
    inventory->controls = {{"Lamp"}};
    manager.AddPanel(std::move(inventory), nullptr);
  }

  FatalTrap trap;
  // Declared before the manager so that it outlives the panel, which writes through a pointer to
  // it.
  std::vector<std::string> log;
  UIManager manager{nullptr, UIManagerHost{}, EngineUIHost{}, UITextureLoader::SurfaceSource{},
                    std::make_unique<platform::text::fixed::FixedFontSystem>()};
  Lua::UIMgr ui{manager};
  ScopedLuaState state{luaL_newstate()};
  ScopedLuaState panelState{luaL_newstate()};
};

// The panel lookup ignores case, as 'inventory' finds Inventory. In the Label case the creation
// function runs but returns false, so nothing comes to the front despite the true flag. A colon
// call leaves the receiver out of the count, so the flag at stack index 6 is reported as argument
// #5.
TEST_F(UIScriptTest, CreateObjectCallsThePanelsCreationFunction) {
  struct Case {
    const char* call;
    const char* result;
    const char* made;
    bool front;
  } cases[] = {
      {"UI:CreateObject('inventory', 'Key', 'Button')", "true", "Key/Button/", false},
      {"UI:CreateObject('Inventory', 'Key', 'Button', 'Brass', true)", "true", "Key/Button/Brass", true},
      {"UI:CreateObject('Inventory', 'Key', 'Label', 'x', true)", "false", "Key/Label/x", false},
      {"UI:CreateObject('Journal', 'Key', 'Button')", "false", nullptr, false},
      {"UI:CreateObject('Inventory', 'Key', 'Button', 'x', 1)", "error: test:1: bad argument #5 to 'CreateObject' (boolean expected", nullptr, false},
      {"UI.CreateObject('Inventory', 'Key', 'Button')", "error: test:1: bad argument #1 to 'CreateObject' (QV.UIMgr expected", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Without this reset the Journal case, which expects nil, would still see Key/Label/x from the
    // case before it.
    RunLua(panelState.L, "made = nil");
    log.clear();
    const std::string result = EvalLua(state.L, c.call);
    // Only the start is compared, because the expected error texts are cut short.
    EXPECT_EQ(result.substr(0, std::string(c.result).size()), c.result) << result;
    EXPECT_EQ(EvalLua(panelState.L, "made"), c.made ? c.made : "nil");
    EXPECT_EQ(std::find(log.begin(), log.end(), "front Inventory") != log.end(), c.front);
  }
}

TEST_F(UIScriptTest, DestroyObjectAnswersWhetherAnythingWent) {
  // The order matters: Lamp goes once and is then not found, and the panel's own name removes the
  // whole panel.
  EXPECT_EQ(EvalLua(state.L, "UI:DestroyObject('Lamp')"), "true");
  EXPECT_EQ(EvalLua(state.L, "UI:DestroyObject('Lamp')"), "false");
  EXPECT_EQ(EvalLua(state.L, "UI:DestroyObject('Inventory')"), "true");
  EXPECT_EQ(manager.PanelCount(), 0u);
  EXPECT_NE(EvalLua(state.L, "UI.Panels").find("QV.UIMgr does not have field 'Panels'"), std::string::npos);
}

}  // namespace
