/*
 * Drives the UI manager through its calls and checks routing, lookup by name, script creation,
 * deferred deletion, saved state and font changes. The fixture builds test panels that write to
 * one shared log and hands them to the manager, which owns them from then on. TestManager keeps
 * the actions and script errors that reach it, then lets the base class route the action. Loops
 * over cases clear the records they read, so each case sees only its own entries.
 */
#include "qvui/manager/manager_impl.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <strings.h>

#include <functional>
#include <map>
#include <utility>

#include "platform/gfx/recording/recording_device.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/testing/label_dialog.h"
#include "qvui/testing/recording_sprite_backend.h"
#include "qvui/testing/lua_state.h"
#include "qvui/testing/test_panel.h"

namespace {

using UI::Action;
using UI::ActionContext;

using UI::testing::Control;
using UI::testing::NullHandler;
using UI::testing::RecordingMap;
using UI::testing::TestPanel;

// The engine's part: panels hang under one parent; every action that reaches
// the manager is kept.
class TestManager final : public UI::ManagerImpl {
 public:
  TestManager() : ManagerImpl(std::make_unique<platform::text::fixed::FixedFontSystem>()) {}
  UI::EventHandler* GetParentHandler(lua_State*) override { return &parent; }
  Size GetDesignSize() const override { return {800, 600}; }
  void NotifyMouseOverPanel() override {}
  // Records before forwarding, so an action that no panel takes is kept too. Declaring this
  // override hides the base class's other TakeAction overloads, which the using-declaration below
  // brings back for the engine commands.
  bool TakeAction(const ActionContext& context) override {
    seen.push_back(context);
    return ManagerImpl::TakeAction(context);
  }
  using ManagerImpl::TakeAction;
  using ManagerImpl::SaveState;
  void ReportScriptError(const std::string& message) override { errors.push_back(message); }

  NullHandler parent;
  std::vector<ActionContext> seen;
  std::vector<std::string> errors;
};

class UIManagerImpl : public ::testing::Test {
 protected:
  // Ownership goes to the manager, and the reference returned is to the same object, so the cast
  // back to TestPanel holds. It dangles once the panel is deleted.
  TestPanel& Add(const std::string& name, std::vector<std::string> controls = {}) {
    auto panel = std::make_unique<TestPanel>(name, &log);
    for (std::string& control : controls) panel->controls.push_back({std::move(control)});
    return static_cast<TestPanel&>(manager.AddPanel(std::move(panel), nullptr));
  }
  ActionContext To(const char* victim) { return ActionContext(Action(UI::Event::ButtonClicked, Action::Show, victim, "x")); }

  // Declared before the manager so that it is destroyed after it: panels hold a pointer to this
  // log and note their deletion in it, which can happen as late as the manager's own destruction.
  std::vector<std::string> log;
  TestManager manager;
};

// Shared is a control of both panels, so only creation order decides that Inv takes it.
TEST_F(UIManagerImpl, ActionsReachTheFirstPanelThatTakesThemInCreationOrder) {
  Add("Inv", {"Slot", "Shared"});
  Add("Journal", {"shared", "Page"});
  struct Case {
    const char* victim;
    bool taken;
    const char* by;
  } cases[] = {
      {"Shared", true, "Inv took Shared"},  // an earlier panel wins
      {"PAGE", true, "Journal took PAGE"},  // names in any case
      {"journal", true, "Journal took journal"},
      {"Nobody", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.victim);
    log.clear();
    EXPECT_EQ(manager.ManagerImpl::TakeAction(To(c.victim)), c.taken);
    if (c.by) EXPECT_EQ(log, std::vector<std::string>{c.by});
    else EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(manager.parent.GetChildren().size(), 2u) << "panels hang under the parent handler";
}

// No panel exists here, so every command is refused. The single context in seen proves that the
// overloads go through the virtual call.
TEST_F(UIManagerImpl, EngineCommandsComeFromTheEngineThroughTheOverride) {
  struct Case {
    std::function<bool()> send;
    bool hasValue;
    double value;
    const char* text;
  } cases[] = {
      {[&] { return manager.TakeAction(Action::SetValue, "Opt", 42.5); }, true, 42.5, ""},
      {[&] { return manager.TakeAction(Action::SetText, "Opt", "hi"); }, false, 0.0, "hi"},
      {[&] { return manager.TakeAction(Action::SetText, "Opt", 3.0, "both"); }, true, 3.0, "both"},
  };
  for (const Case& c : cases) {
    manager.seen.clear();
    EXPECT_FALSE(c.send());
    ASSERT_EQ(manager.seen.size(), 1u);
    const ActionContext& sent = manager.seen[0];
    EXPECT_EQ(sent.GetCause(), UI::Event::EngineCommand);
    EXPECT_STREQ(sent.GetSender(), "Engine");
    EXPECT_STREQ(sent.GetVictim(), "Opt");
    EXPECT_TRUE(sent.HasContext());
    if (c.hasValue) {
      EXPECT_EQ(sent.GetValue(), c.value);
    }
    EXPECT_EQ(sent.GetText(), c.text);
  }
}

TEST_F(UIManagerImpl, TheTopSenderIsTheInnermostRunningControl) {
  EXPECT_EQ(manager.TopMessageSender(), "");
  manager.PushSender("Outer");
  manager.PushSender("Inner");
  EXPECT_EQ(manager.TopMessageSender(), "Inner");
  manager.PopSender();
  EXPECT_EQ(manager.TopMessageSender(), "Outer");
  manager.PopSender();
  manager.PopSender();  // one too many leaves it empty
  EXPECT_EQ(manager.TopMessageSender(), "");
}

// The lookup goes panel by panel: the first call meets First's control Twin before the panel Twin,
// so the count stays 2. With that control gone, the same name finds the panel and the count drops
// to 1.
TEST_F(UIManagerImpl, DestroyObjectTakesAnEarlierPanelsControlBeforeALaterPanel) {
  TestPanel& first = Add("First", {"Twin"});
  Add("Twin", {"Button"});
  EXPECT_TRUE(manager.DestroyObject("twin"));
  EXPECT_TRUE(first.controls.empty());
  EXPECT_EQ(manager.PanelCount(), 2u) << "the panel of that name stays";
  EXPECT_TRUE(manager.DestroyObject("Twin"));
  EXPECT_EQ(manager.PanelCount(), 1u);
  EXPECT_FALSE(manager.DestroyObject("Twin"));
  EXPECT_FALSE(manager.DestroyObjectOnPanel("Twin", "Button"));
  EXPECT_FALSE(manager.DestroyObjectOnPanel("First", "Missing"));
  EXPECT_TRUE(manager.parent.GetChildren().size() == 1u) << "a deleted panel leaves the tree";
}

TEST_F(UIManagerImpl, DestroyPanelFindsThePanelByItsHandler) {
  Add("A");
  TestPanel& b = Add("B");
  NullHandler stranger;
  EXPECT_FALSE(manager.DestroyPanel(&stranger));
  // No action is being walked, so the deletion is immediate. The reference b dangles after this
  // call, which is why the name is read from the log.
  EXPECT_TRUE(manager.DestroyPanel(&b.Handler()));
  EXPECT_EQ(log.back(), "deleted B");
  EXPECT_EQ(manager.PanelCount(), 1u);
}

TEST_F(UIManagerImpl, CreateObjectAnswersTheScriptsResult) {
  UI::testing::LuaState lua;
  luaL_openlibs(lua.L);
  // A reorder needs both front and a true result: 1 counts as true in Lua, while returning nothing
  // gives nil and does not. Level 0 in error('boom', 0) keeps Lua from adding a source position,
  // so the expected message is exact. A missing function gives false with no error reported.
  struct Case {
    const char* script;
    bool front;
    bool created;
    bool reordered;
    const char* error;
  } cases[] = {
      {"function createObject(n, k, t) return n == 'Item' and k == 'Button' and t == 'txt' end", true, true, true,
       nullptr},
      {"function createObject() return 1 end", false, true, false, nullptr},
      {"function createObject() end", true, false, false, nullptr},
      {"function createObject() error('boom', 0) end", true, false, false,
       "Error in panel's object creation: boom"},
      {"createObject = nil", true, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_EQ(luaL_dostring(lua.L, c.script), 0);
    log.clear();
    manager.errors.clear();
    TestPanel& panel = Add("Pane");
    panel.script = lua.L;
    EXPECT_EQ(manager.CreateObject("Item", "Button", "PANE", "txt", c.front), c.created);
    const bool reordered = std::find(log.begin(), log.end(), "front Pane") != log.end();
    EXPECT_EQ(reordered, c.reordered);
    if (c.error) EXPECT_EQ(manager.errors, std::vector<std::string>{c.error});
    else EXPECT_TRUE(manager.errors.empty());
    EXPECT_EQ(lua_gettop(lua.L), 0) << "the stack is left as found";
    // The next case adds another Pane, and CreateObject picks the first panel of that name, so
    // this one has to go first.
    manager.DestroyObject("Pane");
  }
  EXPECT_FALSE(manager.CreateObject("Item", "Button", "NoPanel", "", false));
}

TEST_F(UIManagerImpl, APanelDestroyedFromItsOwnCallbackLivesUntilTheWalkEnds) {
  TestPanel& first = Add("First");
  Add("Second");
  // Starts false so that the test fails if the callback never runs. First must survive its own
  // running callback, while Second leaves the list before the walk would reach it.
  bool firstAliveDuringCall = false;
  first.onAction = [&](const ActionContext&) {
    manager.DestroyObject("First");
    manager.DestroyObject("Second");
    firstAliveDuringCall = std::find(log.begin(), log.end(), "deleted First") == log.end();
  };
  EXPECT_FALSE(manager.ManagerImpl::TakeAction(To("Elsewhere")));
  EXPECT_TRUE(firstAliveDuringCall);
  EXPECT_EQ(manager.PanelCount(), 0u);
  EXPECT_NE(std::find(log.begin(), log.end(), "deleted First"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "deleted Second"), log.end());
}

TEST_F(UIManagerImpl, ResetUIDeletesEveryPanelAndTellsTheCursor) {
  for (int panels : {0, 2}) {
    SCOPED_TRACE(panels);
    for (int i = 0; i < panels; ++i) Add("P" + std::to_string(i));
    manager.seen.clear();
    manager.ResetUI();
    EXPECT_EQ(manager.PanelCount(), 0u);
    ASSERT_EQ(manager.seen.size(), 1u);
    const ActionContext& sent = manager.seen[0];
    EXPECT_EQ(sent.GetCause(), UI::Event::EngineCommand);
    EXPECT_EQ(sent.GetType(), Action::SetText);
    EXPECT_STREQ(sent.GetVictim(), "Engine_Cursor");
    EXPECT_STREQ(sent.GetSender(), "UI_Panel");
    EXPECT_TRUE(sent.HasContext());
    EXPECT_EQ(sent.GetText(), "");
  }
}

TEST_F(UIManagerImpl, ResetUIReleasesThePicturesAndFontFacesStillHeld) {
  platform::gfx::recording::RecordingDevice device;
  UITesting::DeviceSpriteBackend sprite{device};
  UI::testing::AnyPictureLoader loader{device};
  ASSERT_TRUE(manager.Init(sprite, &loader));
  DXRenderer& renderer = manager.Renderer();
  renderer.AddFont(1, "UIFont", "Sans", 16, 400, false);
  // A use that no panel holds (a text of the engine's, say).
  TextureEntry* held = renderer.AddTexture("held.png");
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->texture, nullptr);
  ASSERT_NE(renderer.GetD3DXFont(1, false), nullptr);
  manager.ResetUI();
  // The reset drops the texture yet keeps the entry, which is why held may still be read.
  EXPECT_EQ(held->texture, nullptr);
  EXPECT_EQ(renderer.GetD3DXFont(1, false), nullptr);
  EXPECT_EQ(renderer.GetD3DXFont(1, true), nullptr);
  // Asked for again, the picture is there again.
  EXPECT_NE(renderer.AddTexture("held.png")->texture, nullptr);
  // The device, sprite and loader are locals that go before the fixture's manager does, so it is
  // told of the device's end while they still exist.
  manager.OnDestroyDevice();
}

TEST_F(UIManagerImpl, SaveStateRecordsWhatDiffersFromTheLoadedState) {
  using Records = std::vector<std::pair<std::string, Action::Type>>;
  // Loaded as disabled (1) but now enabled and hidden gives Enable, then Hide; loaded as hidden
  // (2) but now shown and disabled gives Show, then Disable. A panel still in its loaded state
  // records nothing, and neither does the unknown state 7.
  struct Case {
    Control own;
    Records records;
  } cases[] = {
      {{"P", 0, true, true}, {}},
      {{"P", 0, false, false}, {{"P", Action::Disable}, {"P", Action::Hide}}},
      {{"P", 1, false, true}, {{"P", Action::Enable}, {"P", Action::Hide}}},
      {{"P", 1, true, false}, {}},
      {{"P", 2, true, false}, {{"P", Action::Show}, {"P", Action::Disable}}},
      {{"P", 2, false, true}, {}},
      {{"P", 7, false, false}, {}},
  };
  for (const Case& c : cases) {
    // Gives each case its own number: loaded state 2, visible, not enabled is 2 * 10 + 1 * 2 + 0 =
    // 22.
    SCOPED_TRACE(c.own.initial * 10 + c.own.visible * 2 + c.own.enabled);
    TestPanel& panel = Add("P");
    panel.own = c.own;
    RecordingMap map;
    EXPECT_EQ(manager.SaveState(map), !c.records.empty());
    EXPECT_EQ(map.records, c.records);
    manager.DestroyObject("P");
  }
}

TEST_F(UIManagerImpl, SaveStateVisitsControlsFirstAndSkipsUnsavedPanels) {
  // The hidden control would give a record if it were visited, so its absence shows that an
  // unsaved panel leaves out its controls too.
  TestPanel& skipped = Add("Skipped", {"c"});
  skipped.saves = false;
  skipped.controls[0].visible = false;
  TestPanel& saved = Add("Saved", {"Button"});
  saved.controls[0].enabled = false;
  saved.own.visible = false;
  RecordingMap map;
  EXPECT_TRUE(manager.SaveState(map));
  using Records = std::vector<std::pair<std::string, Action::Type>>;
  EXPECT_EQ(map.records, (Records{{"Button", Action::Disable}, {"Saved", Action::Hide}}));
}

TEST_F(UIManagerImpl, FontRescalingLaysOutOnlyVisiblePanelsAndOnlyOnAChange) {
  FontsInitTable fonts{{0, {"Body", "Sans", 20, 400, true}}};
  manager.InitFonts(fonts, {});
  Add("Shown");
  Add("Hidden").visible = false;
  manager.SetFontSize(1.5, "");
  EXPECT_EQ(log, std::vector<std::string>{"layout Shown"});
  log.clear();
  // Scales do not add up: a factor applied to the current size would grow the font by half once
  // more and lay the panel out again.
  manager.SetFontSize(1.5, "");
  EXPECT_TRUE(log.empty()) << "no font changed";
}

}  // namespace
