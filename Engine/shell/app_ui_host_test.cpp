/*
 * Drives the application's real managers by sending UI actions as if controls had sent them and by
 * running small scene scripts from a temporary folder. The fixture's "Options" panel records the
 * actions that reach it, and Reached() reads and empties that record; tests about captions,
 * questions or errors add a panel of their own. Scripts report back by setting flags, which the
 * test then reads from the application's flag table. A scene or UI reset needs its scripts written
 * first, and a stream just begun is followed by an Update or an action before its effects are
 * checked.
 */
#include "shell/app_ui_host.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/os/profile.h"
#include "qvui/handlers/event_handler.h"
#include "qvui/panels/panel.h"
#include "qvui/panels/panel_kinds.h"
#include "qvui/panels/panel_script.h"
#include "qvui/testing/test_panel.h"
#include "scene/scripted_context.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"
#include "shell/engine_app.h"
#include "shell/main_window.h"
#include "state/table_script.h"
#include "temp_folder.h"

namespace {

using UI::Action;
using UI::ActionContext;
using UI::testing::TestPanel;

// The application's managers without a window, with scene scripts as loose
// files and one test panel whose controls watch the game state.
class AppUIManager : public ::testing::Test {
 protected:
  // The script configuration is shared by the whole process, so it is set before the managers are
  // made and emptied in the destructor. The flags and the variable that the tests use are declared
  // here by name.
  AppUIManager() {
    Lua::State::Config config;
    config.archiveFolder = scripts.Path().string() + "/";
    config.fileAddedBefore = &Scene::ScriptedContext::FileAddedBefore;
    Lua::State::SetConfig(config);
    app.CreateManagers();
    app.flags->Load({"GOT_MESSAGE_FL", "DOOR_OPEN_FL"});
    app.varTable->Load({"NIGHTS_VT"});
    // Gives scene scripts the Flags object, through which they report their results to the test.
    app.SetScriptObject(ScriptObjectSlot::Flags, std::make_unique<Lua::Flags>(*app.flags));
    auto panel = std::make_unique<TestPanel>("Options", nullptr);
    panel->controls = {{"Counter"}, {"DoorLight"}};
    // The whole context is kept, so that a test can look at the text as well as at victim, type
    // and value.
    panel->onAction = [this](const ActionContext& context) { reached.push_back(context); };
    app.uiManager->AddPanel(std::move(panel), nullptr);
  }
  // This body runs before the members are destroyed, so the application is torn down with the
  // configuration already emptied. Without the reset, the next user of Lua states would still
  // point at a deleted folder.
  ~AppUIManager() override { Lua::State::SetConfig({}); }

  void WriteScene(const std::string& name, const std::string& text) {
    std::ofstream(scripts / (name + ".lua")) << text;
  }
  // Scripts may make panels (Panel, Rect), and a UI reset finds a font script.
  void GiveScriptsPanels() {
    // Call this before the scene that uses Panel or Rect starts, since its script looks them up
    // while it runs.
    app.SetScriptObject(ScriptObjectSlot::Rect, std::make_unique<Lua::RectHelper>());
    app.SetScriptObject(ScriptObjectSlot::Panel,
                        std::make_unique<UI::PanelHelper>(*app.uiManager, *app.dialogHost, UI::StandardPanelKinds()));
    WriteScene("Font_SC", "FontsInit:Create{}");
  }
  // What reached the panel, as "victim type value", then forgotten.
  std::vector<std::string> Reached() {
    std::vector<std::string> lines;
    // Types are printed as numbers and values with six decimals: a Show of "ErrorDialog" with
    // value 0 becomes "ErrorDialog 1 0.000000".
    for (const ActionContext& c : reached)
      lines.push_back(std::string(c.GetVictim()) + " " + std::to_string(int(c.GetType())) + " " +
                      std::to_string(c.GetValue()));
    reached.clear();
    return lines;
  }
  // Stands in for a control: `control` is named as the sender, so that an answer can come back to
  // it, and `receiver` as the victim. The value sent is 0.0, and the result tells whether the
  // action was taken.
  bool FromControl(const char* control, Action::Type type, const char* receiver, const char* text) {
    return app.uiManager->TakeAction(ActionContext(Action(UI::Event::ButtonClicked, type, receiver, control), 0.0, text));
  }

  // Members are destroyed in reverse order, so the script folder and the trap outlast the
  // application that uses them.
  FatalTrap trap;
  TempFolder scripts{"qv_app_ui"};
  CEngineApp app;
  std::vector<ActionContext> reached;
};

TEST_F(AppUIManager, ControlsWatchingTheTablesAreAnsweredWhenValuesChange) {
  // SetText sent to "Engine_Index" makes the sending control a watcher of the variable its text
  // names; the lower-case name also shows that case does not matter.
  EXPECT_TRUE(FromControl("Counter", Action::SetText, "Engine_Index", "nights_vt"));
  EXPECT_EQ(Reached(), std::vector<std::string>{"Counter 13 0.000000"}) << "a new watcher is answered at once";
  // The watcher hears of the new value without asking again.
  app.varTable->SetValue(3, "NIGHTS_VT");
  EXPECT_EQ(Reached(), std::vector<std::string>{"Counter 13 3.000000"});

  // The flag is asked for here and not watched: GetValue answers 0, Enable sets the flag, and the
  // next GetValue answers 1. The last record holds a single line, so Enable itself sent the panel
  // nothing.
  EXPECT_TRUE(FromControl("DoorLight", Action::GetValue, "Engine_Flags", "DOOR_OPEN_FL"));
  EXPECT_EQ(Reached(), std::vector<std::string>{"DoorLight 13 0.000000"});
  EXPECT_TRUE(FromControl("DoorLight", Action::Enable, "Engine_Flags", "DOOR_OPEN_FL"));
  EXPECT_TRUE(app.flags->GetFlag("DOOR_OPEN_FL"));
  EXPECT_TRUE(FromControl("DoorLight", Action::GetValue, "Engine_Flags", "DOOR_OPEN_FL"));
  EXPECT_EQ(Reached(), std::vector<std::string>{"DoorLight 13 1.000000"});
  EXPECT_TRUE(app.uiManager->IsRegistered("Engine_Str"));
}

TEST_F(AppUIManager, TextsAndCaptionsReachThePanelsThroughTheManager) {
  std::vector<std::string> seen;  // "victim type text"
  auto captions = std::make_unique<TestPanel>("Captions", nullptr);
  captions->controls = {{"CCText"}, {"Letter"}};
  // Texts matter here and not values, so this panel keeps its own kind of line instead of using
  // Reached().
  captions->onAction = [&seen](const ActionContext& c) {
    seen.push_back(std::string(c.GetVictim()) + " " + std::to_string(int(c.GetType())) + " " + c.GetText());
  };
  app.uiManager->AddPanel(std::move(captions), nullptr);
  app.autotext->Add("LETTER_KEY", "Dear keeper");
  const std::string setText = std::to_string(int(Action::SetText));

  // A control asks for a text by key; the answer comes back to it.
  EXPECT_TRUE(FromControl("Letter", Action::GetText, "Engine_Autotext", "letter_key"));
  EXPECT_EQ(seen, std::vector<std::string>{"Letter " + setText + " Dear keeper"});
  seen.clear();

  // A caption goes to the captions panel; switching captions off hides it.
  EXPECT_GE(app.autotext->ShowCC("LETTER_KEY", false), 0);
  EXPECT_EQ(seen, std::vector<std::string>{"CCText " + setText + " Dear keeper"});
  seen.clear();
  // FromControl sends the value 0.0, which switches captions off. The sender "CaptionBox" is no
  // control of either panel and need not be, as no answer to it is expected.
  EXPECT_TRUE(FromControl("CaptionBox", Action::SetValue, "Engine_ClosedCaption", ""));
  EXPECT_EQ(seen, std::vector<std::string>{"CCText " + std::to_string(int(Action::Hide)) + " "});
  EXPECT_FALSE(app.captions->Value());
}

// Two scenes in separate streams talk through the UI manager. GOT_MESSAGE_FL is set only if
// sender, text and action all arrive as sent; DOOR_OPEN_FL only if the first Send was taken and
// the second, to a name that nobody has, was not.
TEST_F(AppUIManager, AMessageFromOneSceneReachesAnotherScenesReceiver) {
  WriteScene("listener", R"(
    AR:Summary{ env = 'x' }
    Scene.ReceiveMessage = function(a)
      if a.sender == 'teller' and a.text == 'the tide turns' and a.action == 'show' then
        Flags.GOT_MESSAGE_FL = true
        return true
      end
    end
  )");
  WriteScene("teller", R"(
    AR:Summary{ env = 'x' }
    local taken = Message:Send('show', 'listener', 0, 'the tide turns', false)
    local missed = Message:Send('show', 'nobody', 0, '', false)
    Flags.DOOR_OPEN_FL = taken and not missed
  )");
  // The listener has to be registered before the teller starts, because the teller sends while its
  // script is first run; in the other order its message would find no receiver.
  ASSERT_TRUE(app.stack->BeginStream("Side", "", "listener", 0));
  app.stack->Update();
  ASSERT_TRUE(app.uiManager->IsRegistered("listener"));
  ASSERT_TRUE(app.stack->BeginStream("MainStream", "", "teller", 0));
  app.stack->Update();
  EXPECT_TRUE(app.flags->GetFlag("GOT_MESSAGE_FL"));
  EXPECT_TRUE(app.flags->GetFlag("DOOR_OPEN_FL")) << "Send answers whether a receiver took it";

  app.stack->Clear(true);
  EXPECT_FALSE(app.uiManager->IsRegistered("listener")) << "a scene that ends leaves the registry";
}

// Covers two callbacks of the UI manager's host: panelsDeleted makes the console forget its lines,
// and resendWatched makes it restore them. The second reset replaces the dialog made by the first,
// so whatever is found afterwards was made anew.
TEST_F(AppUIManager, AUIResetMakesTheWatchLinesAgainInTheNewWatchDialogAndShowsItAgain) {
  GiveScriptsPanels();
  // The UI scene declares the watch dialog; showing it sets DOOR_OPEN_FL.
  WriteScene("UI_Main_SC", R"(
    AR:Summary{ env = 'x' }
    local watch
    watch = Panel:Regular{ initialState = 'hidden', createObject = function(name, kind)
      if kind ~= 'Watcher' then return false end
      watch:AddStatic{ name = name, onScreen = Rect:New(0, 0, 100, 0) }
      return true
    end }
    watch:AddBg{ name = 'WatchDialog', onScreen = Rect:New(0, 0, 200, 100),
                 onEvent = function(event) if event == 'show' then Flags.DOOR_OPEN_FL = true end end }
  )");
  app.uiManager->ResetUI("Ada", false);
  // The line's control is named after the id, so id 0 is reached as "Watch0" below.
  const int32_t id = app.console->AddWatch();  // a watch of some scene
  ASSERT_EQ(id, 0);
  EXPECT_TRUE(app.uiManager->TakeAction(Action::SetText, "Watch0", "before")) << "the line exists";
  app.console->ShowWatchDialog();
  ASSERT_TRUE(app.flags->GetFlag("DOOR_OPEN_FL"));
  // Cleared so that the flag can be set again only by the new dialog being shown.
  app.flags->SetFlag("DOOR_OPEN_FL", false);

  app.uiManager->ResetUI("Ada", false);
  EXPECT_TRUE(app.uiManager->TakeAction(Action::SetText, "Watch0", "after")) << "made again in the new dialog";
  EXPECT_TRUE(app.flags->GetFlag("DOOR_OPEN_FL")) << "and the dialog shown again";
  // Destroying twice counts the lines: if the reset had made two of the same name, the second call
  // would succeed as well.
  EXPECT_TRUE(app.uiManager->DestroyObject("Watch0"));
  EXPECT_FALSE(app.uiManager->DestroyObject("Watch0")) << "made once";
  app.stack->Clear(true);
}

// Covers parentHandler and scriptState, which both lead from the coroutine's Lua state to the
// scene that runs it. The script drops its coroutine once the panel is made, so a callback tied to
// the coroutine's state would have nothing to rely on. The flag becomes true only if
// coroutine.running() gives nil in the callback.
TEST_F(AppUIManager, APanelMadeInACoroutineHangsUnderItsSceneAndCallsBackInTheScenesOwnState) {
  GiveScriptsPanels();
  // The coroutine that makes the panel ends; showing the panel later sets
  // DOOR_OPEN_FL when its callback runs outside any coroutine.
  WriteScene("UI_Main_SC", R"(
    AR:Summary{ env = 'x' }
    local maker = coroutine.create(function()
      local dialog = Panel:Regular{ initialState = 'hidden' }
      dialog:AddBg{ name = 'CoDialog', onScreen = Rect:New(0, 0, 200, 100), onEvent = function(event)
        if event == 'show' then Flags.DOOR_OPEN_FL = coroutine.running() == nil end
      end }
    end)
    assert(coroutine.resume(maker))
    maker = nil
  )");
  app.uiManager->ResetUI("Ada", false);
  const UI::Panel* made = nullptr;
  // Handlers are not all panels, hence the cast; the name then picks out the one that the
  // coroutine made.
  for (UI::EventHandler* handler : UI::HandlerSnapshot::FrontToBack())
    if (auto* panel = dynamic_cast<UI::Panel*>(handler); panel && panel->Name() == "CoDialog") made = panel;
  ASSERT_NE(made, nullptr) << "in the handler tree";
  EXPECT_NE(dynamic_cast<Scene::ScriptedContext*>(made->GetParent()), nullptr) << "under its scene";
  EXPECT_TRUE(app.uiManager->TakeAction(Action::Show, "CoDialog", 0.0));
  EXPECT_TRUE(app.flags->GetFlag("DOOR_OPEN_FL")) << "called back in the scene's main thread";
  app.stack->Clear(true);
}

TEST_F(AppUIManager, AWarningIsShownInTheErrorDialogOnce) {
  WarningLog debugOutput;  // "DebugOutput" on; the application presents again
  // Connected after the log is set up, so that the application's presenter is the one in place.
  ConnectAppUIReceivers(app);
  ReportWarning("Module", "Something odd");
  ASSERT_EQ(reached.size(), 2u) << "the text, then the dialog";
  EXPECT_NE(reached[0].GetText().find("Something odd"), std::string::npos);
  const std::vector<std::string> lines = Reached();
  // rfind from position 0 is a test for a prefix: victim and type must match, while the value
  // after them is left open.
  EXPECT_EQ(lines[0].rfind("ErrMessage 12", 0), 0u);
  EXPECT_EQ(lines[1], "ErrorDialog 1 0.000000");
}

// A scene that answers each message with one to itself runs into the bound
// on nested messages: that is said once, in the error dialog.
TEST_F(AppUIManager, AMessageLoopOfASceneIsOneWarningShownInTheErrorDialog) {
  auto errors = std::make_unique<TestPanel>("Errors", nullptr);
  errors->controls = {{"ErrMessage"}, {"ErrorDialog"}};
  // Hidden at first, so that being visible at the end proves that the dialog was shown.
  errors->controls[1].visible = false;
  std::vector<std::string> texts;  // set on "ErrMessage"
  errors->onAction = [&texts](const ActionContext& c) {
    if (std::string(c.GetVictim()) == "ErrMessage") texts.push_back(c.GetText());
  };
  // The move leaves `errors` empty, so the panel is reached from here on through the reference
  // that AddPanel returns.
  auto& panel = static_cast<TestPanel&>(app.uiManager->AddPanel(std::move(errors), nullptr));
  WriteScene("s0", R"(
    AR:Summary{ env = 'x' }
    Scene.ReceiveMessage = function(a)
      Message:Send('show', 's0', 0, '', false)
      return true
    end
  )");
  ASSERT_TRUE(app.stack->BeginStream("MainStream", "", "s0", 0));
  WarningLog debugOutput;  // "DebugOutput" on; the application presents again
  ConnectAppUIReceivers(app);

  ::testing::internal::CaptureStderr();
  // One action from outside starts the chain; the scene's own replies do the rest until one is
  // dropped.
  app.uiManager->TakeAction(Action::Show, "s0", 0.0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  size_t warnings = 0;
  // Each search starts one character past the last hit, so every "Warning" in the output is
  // counted once.
  for (size_t at = err.find("Warning"); at != std::string::npos; at = err.find("Warning", at + 1)) ++warnings;
  EXPECT_EQ(warnings, 1u) << err;
  EXPECT_NE(err.find("Action sent to \"s0\" dropped"), std::string::npos) << err;
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Action sent to \"s0\" dropped"), std::string::npos) << texts[0];
  EXPECT_TRUE(panel.controls[1].visible) << "the error dialog is shown";
  // Disconnected before the scenes end, so that a warning raised while they do no longer reaches
  // `texts`.
  DisconnectAppUIReceivers(app);
  app.stack->Clear(true);
}

// Two ways out lead to the same question: a control that hides the game window, and the window's
// own Close message. Neither may end the game before an answer is given.
TEST_F(AppUIManager, ClosingTheWindowOrHidingItFromAControlAsksBeforeTheGameEnds) {
  auto questions = std::make_unique<TestPanel>("Questions", nullptr);
  questions->controls = {{"SaveQueryDialog"}};
  questions->controls[0].visible = false;
  auto& panel = static_cast<TestPanel&>(app.uiManager->AddPanel(std::move(questions), nullptr));
  const UI::testing::Control& question = panel.controls[0];
  app.loadSave->NoteSceneStarted();  // something changed since the last save
  // No window is created; messages are handed straight to Handle.
  CMainFrame frame(app);

  EXPECT_TRUE(FromControl("QuitButton", Action::Hide, "Engine_GameWindow", ""));
  EXPECT_TRUE(question.visible);
  // Disable is the cancelling answer: the question goes away, no quit is requested, and Close can
  // raise the question again below.
  FromControl("Cancel", Action::Disable, "Engine_SaveQuery", "");
  EXPECT_FALSE(question.visible);
  EXPECT_FALSE(app.QuitRequested());

  frame.Handle({platform::MessageKind::Close});
  EXPECT_TRUE(question.visible);
  EXPECT_FALSE(app.QuitRequested()) << "waits for the answer";
  // Hide is the answer that leaves without saving; only now is the quit requested.
  FromControl("DontSave", Action::Hide, "Engine_SaveQuery", "");
  EXPECT_FALSE(question.visible);
  EXPECT_TRUE(app.QuitRequested());
}

TEST_F(AppUIManager, AWindowModeSetFromAControlIsTheModeWrittenBack) {
  struct Case {
    double value;
    int32_t mode;  // from full screen (2)
  };
  // 0 switches nothing but is the mode all the same; what is no mode changes nothing.
  const Case cases[] = {{0.0, 0}, {0.9, 0}, {5.0, 2}, {-1.0, 2}};
  // 0.9 loses its fraction and becomes mode 0, which is accepted; 5.0 and -1.0 lie outside 0 to 2,
  // so the 2 set before each case remains.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Set again for each case, as an accepted mode would otherwise be the start of the next one.
    app.settings.windowMode = 2;
    EXPECT_TRUE(app.uiManager->TakeAction(
        ActionContext(Action(UI::Event::ButtonClicked, Action::SetValue, "Engine_GameWindow", "WindowModes"), c.value)));
    EXPECT_EQ(app.settings.windowMode, c.mode);
    // The mode must also reach the settings file; the default of -1 would give away a key that was
    // not written.
    platform::ProfileFile written;
    StoreIniSettings(written, LiveSettingsFrom(app.settings));
    EXPECT_EQ(written.GetInt(kSettingsSection, "WindowMode", -1), c.mode);
  }
}

TEST_F(AppUIManager, AFatalErrorsMessageBoxIsShownOutsideFullScreen) {
  LeaveFullScreenForMessageBox(app);  // no window yet: nothing to do
  app.mainFrame = std::make_unique<CMainFrame>(app);
  std::string error;
  ASSERT_TRUE(app.mainFrame->Create("Lantern", true, {100, 100, 740, 580}, error)) << error;
  ASSERT_TRUE(app.mainFrame->Window().IsFullScreen());
  // This is the place the window goes back to, so it has to be set before full screen is left.
  app.settings.windowedRect = {100, 100, 740, 580};
  LeaveFullScreenForMessageBox(app);
  EXPECT_FALSE(app.mainFrame->Window().IsFullScreen());
  LeaveFullScreenForMessageBox(app);  // a windowed game stays as it is
  EXPECT_FALSE(app.mainFrame->Window().IsFullScreen());
}

}  // namespace
