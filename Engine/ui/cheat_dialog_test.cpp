// The cheat dialog against the engine UI manager, with the game's panels
// replaced by one panel that records every action the engine sends them
// (and the manager tabs it is asked to make and destroy), a scene stack over
// fake scenes, the real flag and variable tables, a fake inventory receiver,
// and a save/load manager over a temporary folder (its "Engine_Loader" loads
// the cheat save).
#include "ui/cheat_dialog.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "base/engine_clock.h"
#include "base/game_flow_record.h"
#include "base/names.h"
#include "fake_scene_context.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/os/clock.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/testing/test_panel.h"
#include "save/load_save.h"
#include "scene/stack.h"
#include "scene/values/point_script.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"
#include "state/engine_flags.h"
#include "state/inventory_init.h"
#include "state/inventory_script.h"
#include "state/var_table.h"
#include "ui/ui_manager.h"

namespace {

using UI::Action;
using UI::ActionContext;
namespace Event = UI::Event;

// The names are the ones the expected strings in the tests use. A type without a case shows as
// "other", so two such types look alike in the record.
const char* TypeName(Action::Type type) {
  switch (type) {
    case Action::Show: return "show";
    case Action::Hide: return "hide";
    case Action::ToggleHidden: return "toggleHidden";
    case Action::Expand: return "expand";
    case Action::Collapse: return "collapse";
    case Action::Enable: return "enable";
    case Action::Disable: return "disable";
    case Action::ToggleDisabled: return "toggleDisabled";
    case Action::AddText: return "addText";
    case Action::SetText: return "setText";
    case Action::SetValue: return "setValue";
    case Action::GetValue: return "getValue";
    default: return "other";
  }
}

// "setText 1 \"s12\"": type, value and (when there is one) the text.
std::string Describe(const ActionContext& action) {
  // %g drops trailing zeros, so 12.25 gives "setValue 12.25" and 0.0 gives "setValue 0".
  std::string line = Format("%s %g", TypeName(action.GetType()), action.GetValue());
  // An empty text is left out altogether. Clearing an edit box therefore reads "setText 0", with
  // no quotes behind it.
  if (!action.GetText().empty()) line += " \"" + action.GetText() + "\"";
  return line;
}

// Stands for every panel of the game: takes whatever reaches the panels and
// keeps it by victim; its creation function and deletions are logged.
class RecordingPanels final : public UI::ManagedPanel {
 public:
  // Builds a bare Lua state whose one global, createObject, is a closure over this object. The
  // closure keeps the plain address, so the object must stay where it is; the fixture holds it
  // through a unique_ptr and moves only the pointer.
  RecordingPanels() : L_(luaL_newstate()) {
    lua_pushlightuserdata(L_, this);
    lua_pushcclosure(L_, &Create, 1);
    lua_setglobal(L_, "createObject");
  }
  ~RecordingPanels() override { lua_close(L_); }

  // Files each action three ways: in arrival order, by victim, and as the victim's latest whole
  // context. Returning true for any victim means that no panel name has to be declared beforehand.
  bool TakeAction(const ActionContext& context) override {
    all.push_back(std::string(context.GetVictim()) + " " + Describe(context));
    byVictim[context.GetVictim()].push_back(Describe(context));
    // Describe leaves out cause and sender, so tests that check those read them from here. Neither
    // Take nor Forget clears this map: an entry stays until the victim's next action.
    last[context.GetVictim()] = context;
    return true;
  }
  const std::string& Name() const override { return name_; }
  UI::EventHandler& Handler() override { return handler_; }
  bool DeleteControl(const char* name) override {
    objects.push_back(std::string("destroy ") + name);
    return true;
  }
  // Leaves the function on top of this panel's own Lua stack and returns that state, so the caller
  // can push the arguments there and make the call.
  lua_State* PushCreateFunction() override {
    lua_getglobal(L_, "createObject");
    return L_;
  }
  // Goes into the same list as creations and deletions, so an exact comparison of that list also
  // shows whether a control was moved, and when.
  void MoveNewestControlToFront() override { objects.push_back("front"); }
  void Layout() override {}
  bool IsVisible() const override { return true; }
  bool Saves() const override { return false; }
  void RecordState(UI::VisibleMap&) const override {}

  // What reached `victim`, and the record starts anew for it.
  std::vector<std::string> Take(const std::string& victim) { return std::exchange(byVictim[victim], {}); }
  // Starts the record anew for all victims and for created and destroyed objects; the last
  // contexts stay.
  void Forget() {
    all.clear();
    byVictim.clear();
    objects.clear();
  }

  std::vector<std::string> all;
  std::map<std::string, std::vector<std::string>> byVictim;
  std::map<std::string, ActionContext> last;
  std::vector<std::string> objects;

 private:
  // Runs as createObject inside Lua. It finds the panel through the closure's first upvalue and
  // logs the first two arguments, giving lines such as "create s1.Weather Manager".
  static int Create(lua_State* L) {
    auto* self = static_cast<RecordingPanels*>(lua_touserdata(L, lua_upvalueindex(1)));
    self->objects.push_back(Format("create %s %s", lua_tostring(L, 1), lua_tostring(L, 2)));
    // Hands Lua one result, true; the 1 returned below is the number of results, not their value.
    lua_pushboolean(L, 1);
    return 1;
  }

  std::string name_ = "CheatManagerTab";
  UI::testing::NullHandler handler_;
  // Owned: made in the constructor and closed in the destructor.
  lua_State* L_;
};

// The current player's inventory as "Engine_Inv" answers: show adds, hide
// removes, toggleHidden does the one that changes something.
struct FakeInventory final : UI::CanTakeAction {
  // Item names are upper-cased first, so the queued "Coins" is kept as "COINS", the form in which
  // hasItem asks. Types other than the three are refused with false, and the set stays as it was.
  bool TakeAction(const ActionContext& context) override {
    const std::string item = MakeUpperCopy(context.GetText());
    switch (context.GetType()) {
      case Action::Show: held.insert(item); break;
      case Action::Hide: held.erase(item); break;
      case Action::ToggleHidden:
        // erase returns how many entries it removed; zero means that the item was not held, so it
        // is added instead.
        if (!held.erase(item)) held.insert(item);
        break;
      default: return false;
    }
    return true;
  }
  std::set<std::string> held;
};

// Wires a whole small engine: a stack over fake scenes, the UI manager with the recording panel,
// the real flag and variable tables, the fake inventory and the controller on top. Each test then
// plays the dialog's controls with From and ToCheat, reads what the panels got with Take, and
// looks at the real tables, the stack and the flow record to see what has taken effect.
class CheatDialogTest : public ::testing::Test {
 protected:
  // The order matters: folder and clock first, then the save configuration, the stack, the UI
  // manager and the tables. The controller comes last, because it takes references to nearly all
  // of them.
  CheatDialogTest() {
    // Process id and test name together give each running test its own folder, so tests run in
    // parallel do not see each other's saves.
    folder = std::filesystem::temp_directory_path() /
             ("qv_cheat_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder of the same name, and a cheat save in it would
    // upset the tests that expect none.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The source is replaced before the engine timer starts, so that the timer takes its starting
    // point from the fixed clock and not from the real one.
    platform::SetMonotonicSourceForTesting(&Now);
    StartEngineTimer();

    LoadSaveConfig config;
    config.saveExtension = "sav";
    config.defaultSaveName = "My Game";
    config.autoSaveName = "Autosave";
    config.atticExtension = "att";
    config.atticSaveName = "Attic";
    saves.Configure(config);

    // The plain pointer is taken before the ownership moves into the stack; it is good only while
    // the stack lives.
    auto made = std::make_unique<FakeContextFactory>();
    factory = made.get();
    // Gives scene s1 a manager Weather with the text "rain". In the dialog this becomes the tab
    // s1.Weather with the text "Weather = rain".
    factory->managers["s1"] = {{"Weather", "rain"}};
    factory->managers["ManagerMain_SC"] = {{"Clock", "noon"}};
    stack = std::make_unique<Stack>(std::move(made), &saves);
    ui = std::make_unique<UIManager>(&saves, UIManagerHost{}, EngineUIHost{}, UITextureLoader::SurfaceSource{},
                                     std::make_unique<platform::text::fixed::FixedFontSystem>());
    auto panel = std::make_unique<RecordingPanels>();
    panels = panel.get();
    ui->AddPanel(std::move(panel), nullptr);

    // The way back from the tables to the controls: what a flag or variable table sends goes
    // through the UI manager and lands in the recording panel. A getValue from LampCheck, for
    // example, is answered with a setValue recorded under LampCheck.
    const ActionSender sender = [this](Action::Type type, const std::string& victim, double value) {
      ui->TakeAction(type, victim.c_str(), value);
    };
    flags = std::make_unique<EngineFlags>(&saves, sender);
    // Deliberately not in alphabetical order, so the tests can tell the list's sorting by name
    // from the order of loading.
    flags->Load({"DOOR_OPEN_FL", "DOG_FED_FL", "LAMP_LIT_FL", "BOAT_FL", "ODD_FL"});
    vars = std::make_unique<CVarTable>(&saves, sender);
    vars->Load({"COINS_VT", "DEPTH_VT"});
    // The three real receivers are registered before a test opens the dialog, so that there is
    // something to set aside on opening and to put back on closing.
    ui->RegisterHandler(EngineFlags::kReceiverName, flags.get());
    ui->RegisterHandler(CVarTable::kReceiverName, vars.get());
    ui->RegisterHandler("Engine_Inv", &inventory);
    DeclareItems();

    // ManagerStream begins first, so it takes row 0 of the stream list and MainStream row 1; the
    // tests rely on these rows.
    EXPECT_TRUE(stack->BeginStream("ManagerStream", "", "ManagerMain_SC", 0));
    EXPECT_TRUE(stack->BeginStream("MainStream", "", "s1", 0));
    // Both start as MAIN, so closing the dialog can be seen to return to MAIN while lastState
    // turns into CHEAT_DIALOG.
    flow.MinGameState = flow.lastState = GAMEFLOW::MAIN;
    flow.day = 2;
    // Half past nine, as 570 minutes. The dialog takes it apart into hour 9 and minute 30.
    flow.minuteOfDay = 9 * 60 + 30;

    // Only these two members are filled; the cursor and drawing members stay empty, which the
    // controller accepts as doing nothing.
    CheatDialogHost host;
    host.hasItem = [this](const std::string& item) { return inventory.held.contains(item); };
    host.refreshInventory = [this] { ++refreshes; };
    cheat = std::make_unique<CheatDialogController>(*ui, *stack, *flags, *vars, flow, saves, host);
    factory->Take();
  }

  // The controller goes first, because its destructor restores the registry of a UI manager that
  // must still exist.
  ~CheatDialogTest() override {
    cheat.reset();
    stack.reset();
    // The item table is not a member of the fixture and would outlast it, so it is built again
    // from an init object in which no script has declared an item.
    Lua::InventoryInit none("Inventory_SC", *flags);
    Inventory::BuildItemInfo(none);
    platform::SetMonotonicSourceForTesting(nullptr);
    std::filesystem::remove_all(folder);
  }

  // A function of its own because ASSERT_EQ returns from the function it stands in, which a
  // constructor does not allow. After a failure here the constructor still goes on, but the test
  // is already marked as failed.
  void DeclareItems() {
    Lua::RectHelper rects;
    Lua::PointHelper points;
    Lua::Inventory inventoryObject;
    Lua::InventoryInit init("Inventory_SC", *flags);
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Inventory_SC"));
    // The script runs without error when RunLua returns an empty string. Letter has a pop-up scene
    // and Coins a variable, so the detail texts can be checked both for a viewable item
    // ("Viewable", "letter") and for an index item ("Index", "COINS_VT").
    ASSERT_EQ(RunLua(state.L,
                     "InventoryInit:Create{ ovl = 'Items',"
                     "  Lantern = { srcRect = Rect:New(0, 0, 8, 8), isViewable = false },"
                     "  Letter = { srcRect = Rect:New(8, 0, 16, 8), isViewable = true, popUpScene = 'letter' },"
                     "  Coins = { srcRect = Rect:New(0, 8, 8, 16), isViewable = false, tableIndex = 'COINS_VT' },"
                     "}"),
              "");
    // Has to follow the script, since the table is built from what Create left in init.
    Inventory::BuildItemInfo(init);
  }

  // What a control of the dialog sends.
  bool From(const char* sender, Action::Type type, const char* victim, double value = 0.0,
            const std::string& text = "", Event::Type cause = Event::Default) {
    // Sends the action the way a panel's control would, with sender and cause. The result tells
    // whether a receiver took it, which the tests for refused actions check.
    return ui->TakeAction(ActionContext(Action(cause, type, victim, sender), value, text));
  }
  bool ToCheat(Action::Type type) { return From("CheatButton", type, "Engine_Cheat"); }
  std::vector<std::string> Take(const std::string& victim) { return panels->Take(victim); }
  bool SaveExists() { return saves.SaveExists(CheatDialogController::kCheatSaveName); }
  // Gives the queue as lines of victim, type, value and text. Cause and sender are not in them and
  // have to be checked on Queued() itself.
  std::vector<std::string> QueuedLines() const {
    std::vector<std::string> lines;
    for (const ActionContext& action : cheat->Queued())
      lines.push_back(std::string(action.GetVictim()) + " " + Describe(action));
    return lines;
  }

  // A constant, so no engine time passes during a test, however long it runs.
  static uint32_t Now() { return 1000; }

  FatalTrap trap;
  std::filesystem::path folder;
  GAMEFLOW flow;
  // The lambda is called on the spot to build the host, at a time when the stack does not exist
  // yet. Its inner lambdas capture only the fixture and look up the stack when a load calls them,
  // by which time the constructor has filled it in.
  CLoadSave saves{[this] {
    LoadSaveHost host;
    host.gameFlow = &flow;
    host.gameTitle = [] { return std::string("Cheat Test"); };
    host.savedGamesFolder = [this] { return folder.string(); };
    host.clearForLoad = [this] { stack->Clear(false); };
    host.resetRootTime = [this] { stack->ResetTime(); };
    // The requests left by a load are picked up and then carried out by the update. A test can
    // therefore read the loaded scene's name as soon as ProcessPendingLoad returns.
    host.startRequestedScenes = [this] {
      stack->LoadPendingScenes();
      stack->Update();
    };
    return host;
  }()};
  // Owned by the stack; kept here only to reach the fake.
  FakeContextFactory* factory = nullptr;
  std::unique_ptr<Stack> stack;
  std::unique_ptr<UIManager> ui;
  // Owned by the UI manager, which got it through AddPanel.
  RecordingPanels* panels = nullptr;
  std::unique_ptr<EngineFlags> flags;
  std::unique_ptr<CVarTable> vars;
  FakeInventory inventory;
  // Counts how often the controller asked for the inventory panel to be rebuilt.
  int refreshes = 0;
  std::unique_ptr<CheatDialogController> cheat;
};

// The inventory, a flag, a variable and the difficulty are changed before the dialog opens, so the
// expected rows can only come from the game as it stands at that moment.
TEST_F(CheatDialogTest, OpeningFillsTheDialogAndFreezesTheGame) {
  inventory.held = {"LETTER"};
  flags->SetFlag("DOG_FED_FL", true);
  vars->SetValue(2.5, "COINS_VT");
  flow.difficulty = 2;
  // Drops what reached the panel during the preparation, so that the record holds only what
  // opening sends.
  panels->Forget();
  ASSERT_TRUE(ToCheat(Action::Show));

  EXPECT_EQ(flow.MinGameState, GAMEFLOW::CHEAT_DIALOG);
  // One tab for each scene manager, named by scene and manager with a dot between, in the order of
  // the streams.
  EXPECT_EQ(panels->objects, (std::vector<std::string>{"create ManagerMain_SC.Clock Manager", "create s1.Weather Manager"}));
  EXPECT_EQ(Take("ManagerMain_SC.Clock"), std::vector<std::string>{"setText 0 \"Clock = noon\""});
  EXPECT_EQ(panels->last["s1.Weather"].GetCause(), Event::EngineCommand);
  EXPECT_STREQ(panels->last["s1.Weather"].GetSender(), "");
  EXPECT_EQ(Take("CheatDialog"), std::vector<std::string>{"show 1"});
  // The final setValue selects row 1, which is MainStream here.
  EXPECT_EQ(Take("StreamList"), (std::vector<std::string>{"addText 0 \"ManagerStream\"", "addText 0 \"MainStream\"",
                                                         "setValue 1"}));
  // Items in table order (by upper-cased name), shown as declared.
  EXPECT_EQ(Take("CheatInvList"), (std::vector<std::string>{"addText 0 \"   Coins\"", "addText 0 \"   Lantern\"",
                                                           "addText 0 \"X Letter\"", "setValue 0"}));
  EXPECT_EQ(Take("CheatFlagTrueCheckbox"), std::vector<std::string>{"setValue 1"});
  EXPECT_EQ(Take("CheatFlagFalseCheckbox"), std::vector<std::string>{"setValue 1"});
  // The list is emptied with collapse -1, then filled in name order with the marker in front of
  // each flag, and last its first row is selected. The selection has to come after the rows it
  // refers to.
  EXPECT_EQ(Take("CheatFlagList"),
            (std::vector<std::string>{"collapse -1", "addText 0 \"   BOAT_FL\"", "addText 0 \"X DOG_FED_FL\"",
                                      "addText 0 \"   DOOR_OPEN_FL\"", "addText 0 \"   LAMP_LIT_FL\"",
                                      "addText 0 \"   ODD_FL\"", "setValue 0"}));
  // A row is the name, a space and the value with six decimals, so 2.5 appears as "2.500000".
  EXPECT_EQ(Take("CheatVarList"), (std::vector<std::string>{"addText 0 \"COINS_VT 2.500000\"",
                                                           "addText 0 \"DEPTH_VT 0.000000\"", "setValue 0"}));
  EXPECT_EQ(Take("CheatPlayerDayEditBox"), std::vector<std::string>{"setText 0 \"2\""});
  EXPECT_EQ(Take("CheatPlayerHourEditBox"), std::vector<std::string>{"setText 0 \"9\""});
  EXPECT_EQ(Take("CheatPlayerMinuteEditBox"), std::vector<std::string>{"setText 0 \"30\""});
  // Difficulty 2 shows as a ticked box; ticking the box and applying gives 2 again.
  EXPECT_EQ(Take("CheatPlayerDiffCheck"), std::vector<std::string>{"setValue 1"});

  // A second show changes nothing.
  panels->Forget();
  ToCheat(Action::Show);
  EXPECT_TRUE(panels->all.empty());
}

// Open, edit a flag, a variable, an item, the clock and a scene, apply, keep
// editing, write the cheat save, and load it back.
TEST_F(CheatDialogTest, AScriptedSessionAppliesSavesAndReloads) {
  ToCheat(Action::Show);
  panels->Forget();
  // A flag: its row chosen, then double-clicked.
  From("CheatFlagList", Action::SetText, "Engine_Flags", 2, "   DOOR_OPEN_FL");
  // The toggle carries no name. It works on the flag chosen by the row text sent just before, from
  // which the three-character marker has been cut.
  From("CheatFlagList", Action::ToggleDisabled, "Engine_Flags");
  // A variable.
  From("CheatVarList", Action::SetText, "Engine_Index", 1, "DEPTH_VT 0.000000");
  // Choosing a row copies its value into the edit box, so the user starts from the present number.
  EXPECT_EQ(Take("CheatVarValEditBox"), std::vector<std::string>{"setText 0 \"0.000000\""});
  From("CheatVarValEditBox", Action::SetText, "Engine_Index", 0, "12.25", Event::EditboxString);
  // An item, through its check box.
  From("CheatInvList", Action::SetText, "Engine_Inv", 0, "   Coins");
  // Labels and values are two separate texts split by the same <n> mark, so their parts pair up:
  // "Type:" with "Index", and "Index:" with "COINS_VT".
  EXPECT_EQ(Take("CheatInvDetailHeaders"), std::vector<std::string>{"setText 0 \"Type:<n>Index:\""});
  EXPECT_EQ(Take("CheatInvDetails"), std::vector<std::string>{"setText 0 \"Index<n>COINS_VT\""});
  EXPECT_EQ(Take("CheatInvCheckbox"), std::vector<std::string>{"setValue 0"});
  From("CheatInvCheckbox", Action::ToggleHidden, "Engine_Inv");
  // The clock and the difficulty.
  From("CheatPlayerDayEditBox", Action::SetText, "Engine_Time", 0, "5");
  // Day, hour and minute all go to Engine_Time; the sender's name decides which of them is set.
  From("CheatPlayerHourEditBox", Action::SetText, "Engine_Time", 0, "23");
  From("CheatPlayerMinuteEditBox", Action::SetText, "Engine_Time", 0, "45");
  From("CheatPlayerDiffCheck", Action::SetValue, "Engine_PlayerDiff", 1.0);
  // A scene: the main stream chosen, a new scene typed.
  From("StreamList", Action::SetText, "Engine_Stream", 1, "MainStream");
  EXPECT_EQ(Take("StreamDetailHeaders"), std::vector<std::string>{"setText 0 \"Frame:<n>Bg:<n>Time:<n>Creator:\""});
  EXPECT_EQ(panels->last["SceneName"].GetCause(), Event::EngineCommand);
  EXPECT_STREQ(panels->last["SceneName"].GetSender(), "Engine_Stream");
  EXPECT_EQ(Take("SceneName"), std::vector<std::string>{"setText 1 \"s1\""});
  // The text is kept as typed and becomes "s12" only when the edits are applied.
  From("SceneName", Action::SetText, "Engine_Scene", 0, "12");

  // Nothing real has changed yet; the lists show the edits.
  EXPECT_FALSE(flags->GetFlag("DOOR_OPEN_FL"));
  EXPECT_EQ(vars->GetValue("DEPTH_VT"), 0.0);
  EXPECT_TRUE(inventory.held.empty());
  EXPECT_EQ(flow.day, 2);
  // An edit rewrites the one row it concerns, by its number; the list is not emptied and filled
  // again.
  EXPECT_EQ(Take("CheatFlagList"), std::vector<std::string>{"setText 2 \"X DOOR_OPEN_FL\""});
  EXPECT_EQ(Take("CheatVarList"), std::vector<std::string>{"setText 1 \"DEPTH_VT 12.250000\""});
  EXPECT_EQ(Take("CheatInvList"), std::vector<std::string>{"setText 0 \"X Coins\""});
  EXPECT_TRUE(Take("CheatInvCheckbox").empty()) << "the check box that sent it is not told back";
  // The queue keeps the order of arrival and the names without row markers. Clock, difficulty and
  // scene edits are missing from it because the controller holds them apart and applies them
  // itself.
  EXPECT_EQ(QueuedLines(), (std::vector<std::string>{"Engine_Flags toggleDisabled 0 \"DOOR_OPEN_FL\"",
                                                     "Engine_Index setValue 12.25 \"DEPTH_VT\"",
                                                     "Engine_Inv toggleHidden 0 \"Coins\""}));
  // The test sent the default cause, but the queued action carries that of a double click: the
  // dialog makes a new action for the flag table and does not pass on the one it got.
  EXPECT_EQ(cheat->Queued()[0].GetCause(), Event::ListboxItemDblClick);
  EXPECT_EQ(cheat->Queued()[1].GetCause(), Event::EditboxString);

  // Apply: the dialog stays open.
  ToCheat(Action::SetValue);
  EXPECT_TRUE(cheat->IsOpen());
  EXPECT_EQ(flow.MinGameState, GAMEFLOW::CHEAT_DIALOG);
  EXPECT_TRUE(flags->GetFlag("DOOR_OPEN_FL"));
  EXPECT_EQ(vars->GetValue("DEPTH_VT"), 12.25);
  // Queued as "Coins", held as "COINS", because the receiver upper-cases the name.
  EXPECT_EQ(inventory.held, std::set<std::string>{"COINS"});
  EXPECT_EQ(flow.day, 5);
  // 23 * 60 + 45 gives 1425 minutes.
  EXPECT_EQ(flow.minuteOfDay, 23 * 60 + 45);
  EXPECT_EQ(flow.difficulty, 2);
  // Applying only places a request; the stream switches at the next stack update. The assertion
  // also guards the next line, which would otherwise follow a null pointer.
  ASSERT_NE(stack->FindStream("MainStream")->GetPendingRequest(), nullptr);
  EXPECT_EQ(stack->FindStream("MainStream")->GetPendingRequest()->SceneName(), "s12");
  EXPECT_EQ(refreshes, 1);
  // The queue must be empty after a replay. A toggle left in it would turn DOOR_OPEN_FL back to
  // false at the next apply.
  EXPECT_TRUE(cheat->Queued().empty());

  // Editing goes on against the copies: nothing real changes until the next apply.
  From("CheatFlagList", Action::SetText, "Engine_Flags", 0, "   BOAT_FL");
  From("CheatFlagList", Action::ToggleHidden, "Engine_Flags");
  EXPECT_FALSE(flags->GetFlag("BOAT_FL"));
  // A toggleHidden on the flag list is queued as toggleDisabled as well, so either toggle reaches
  // the flag table in the same form.
  EXPECT_EQ(QueuedLines(), std::vector<std::string>{"Engine_Flags toggleDisabled 0 \"BOAT_FL\""});

  // Apply, close and save: the save waits for the scene change to happen.
  ToCheat(Action::Collapse);
  EXPECT_FALSE(cheat->IsOpen());
  EXPECT_EQ(flow.MinGameState, GAMEFLOW::MAIN);
  // The state just left is remembered as the last one, even though the dialog has returned to
  // MAIN.
  EXPECT_EQ(flow.lastState, GAMEFLOW::CHEAT_DIALOG);
  EXPECT_TRUE(flags->GetFlag("BOAT_FL"));
  EXPECT_FALSE(SaveExists());
  // The change to s12 has been requested but not carried out. A save written now would hold the
  // old scene s1, so it is only marked as due.
  EXPECT_TRUE(cheat->CheatSaveDue());
  // The order of a running frame: first the update switches MainStream to s12, then the due save
  // is written with the new scene in it.
  stack->Update();  // the next running frame
  cheat->SaveCheatGameIfDue();
  ASSERT_TRUE(SaveExists());
  EXPECT_FALSE(cheat->CheatSaveDue());

  // The game moves on; the cheat save brings the edited game back.
  flags->ClearAll();
  // Flags, variables, clock, difficulty and scene are all moved away from the saved values, so the
  // checks after the load cannot pass on leftovers.
  vars->ResetAll();
  flow.day = 0;
  flow.minuteOfDay = 0;
  flow.difficulty = 0;
  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s3", 0));
  stack->Update();
  // This only puts the request to the save manager. Nothing is read until ProcessPendingLoad runs,
  // which is why the name is still pending in the next check.
  cheat->OpenLoader();
  EXPECT_EQ(saves.PendingName(), "_BWCheatSave");
  ASSERT_TRUE(saves.LoadRequested());
  saves.ProcessPendingLoad();  // the next running frame
  ASSERT_EQ(saves.CurrentSaveName(), "_BWCheatSave") << saves.LastError();
  EXPECT_TRUE(flags->GetFlag("DOOR_OPEN_FL"));
  EXPECT_TRUE(flags->GetFlag("BOAT_FL"));
  EXPECT_EQ(vars->GetValue("DEPTH_VT"), 12.25);
  EXPECT_EQ(flow.day, 5);
  EXPECT_EQ(flow.minuteOfDay, 23 * 60 + 45);
  EXPECT_EQ(flow.difficulty, 2);
  EXPECT_EQ(stack->GetSceneName("MainStream"), "s12");
}

// Leaves a flag toggle and a day edit unapplied on closing. Both must be lost, and each list, tab
// and edit box emptied, so that a later opening starts from the game again.
TEST_F(CheatDialogTest, ClosingEmptiesTheDialogAndPutsTheRealReceiversBack) {
  flow.lastState = GAMEFLOW::MAIN;
  ToCheat(Action::Show);
  From("CheatFlagList", Action::SetText, "Engine_Flags", 0, "   BOAT_FL");
  From("CheatFlagList", Action::ToggleHidden, "Engine_Flags");
  From("CheatPlayerDayEditBox", Action::SetText, "Engine_Time", 0, "9");
  panels->Forget();
  ToCheat(Action::Hide);

  // The names must match those used on creation, since a tab is destroyed by name alone.
  EXPECT_EQ(panels->objects, (std::vector<std::string>{"destroy ManagerMain_SC.Clock", "destroy s1.Weather"}));
  EXPECT_EQ(Take("StreamList"), std::vector<std::string>{"collapse 0"});
  EXPECT_EQ(Take("CheatInvList"), std::vector<std::string>{"collapse -1"});
  EXPECT_EQ(Take("CheatFlagList"), std::vector<std::string>{"collapse -1"});
  // The search text is cleared; an empty text appears in the record without quotes.
  EXPECT_EQ(Take("CheatFlagSearch"), std::vector<std::string>{"setText 0"});
  EXPECT_EQ(Take("CheatVarList"), std::vector<std::string>{"collapse -1"});
  EXPECT_EQ(Take("CheatDialog"), std::vector<std::string>{"hide 0"});
  EXPECT_EQ(flow.MinGameState, GAMEFLOW::MAIN);
  EXPECT_EQ(flow.lastState, GAMEFLOW::CHEAT_DIALOG);
  // Edits made before closing are dropped, and the tables answer for themselves again.
  EXPECT_FALSE(flags->GetFlag("BOAT_FL"));
  EXPECT_EQ(flow.day, 2);
  EXPECT_TRUE(cheat->Queued().empty());
  // An enable is something the dialog's own flag receiver does not take, so the flag can only turn
  // true if the real table is back under this name.
  From("Lamp", Action::Enable, "Engine_Flags", 0, "BOAT_FL");
  EXPECT_TRUE(flags->GetFlag("BOAT_FL"));
  // Applying now, or closing again, changes nothing.
  flow.MinGameState = GAMEFLOW::MAIN;
  flow.lastState = GAMEFLOW::MAIN;
  // With the dialog closed, an apply stops before the inventory refresh, which is why the count
  // below stays at zero.
  ToCheat(Action::SetValue);
  ToCheat(Action::Hide);
  EXPECT_EQ(flow.MinGameState, GAMEFLOW::MAIN);
  EXPECT_EQ(flow.lastState, GAMEFLOW::MAIN);
  EXPECT_EQ(refreshes, 0);
}

TEST_F(CheatDialogTest, TypedScenesBecomeSceneScriptNames) {
  // The edge cases: "s" has no digits behind it and counts as a name, as does "s1a" with its
  // trailing letter. "SC" lacks the underscore, so it still gets the ending. "7up" begins with a
  // digit and gets the "s" but no ending.
  const std::pair<const char*, const char*> cases[] = {
      {"12", "s12"},       {"s12", "s12"},       {"S12", "S12"},     {"Lab", "Lab_SC"},
      {"Lab_sc", "Lab_sc"}, {"Lab_SC", "Lab_SC"}, {"s", "s_SC"},       {"s1a", "s1a_SC"},
      {"SC", "SC_SC"},     {"7up", "s7up"},
  };
  for (const auto& [typed, scene] : cases) EXPECT_EQ(NormaliseCheatSceneName(typed), scene) << typed;
}

// The first table checks the rows and the selection after each step, the second only where the
// selection lands for a search.
TEST_F(CheatDialogTest, TheFlagListFollowsTheSearchAndTheCheckBoxes) {
  flags->SetFlag("DOOR_OPEN_FL", true);
  ToCheat(Action::Show);
  // The steps build on each other: search text and check boxes keep their state from one to the
  // next. After "zz" the search is emptied, then the true flags are hidden, then the false ones,
  // and then the true ones return alone.
  struct Case {
    Action::Type type;
    const char* victim;
    const char* text;
    // Left empty, it means that the step only prepares the next one and its list is not compared.
    std::vector<std::string> list;
  } cases[] = {
      // "DO": two rows contain it; the first that begins with it is selected.
      {Action::SetText, "Engine_FlagSearch", "do",
       {"collapse -1", "addText 0 \"   DOG_FED_FL\"", "addText 0 \"X DOOR_OPEN_FL\"", "setValue 0"}},
      // No row begins with "D_F": the last row that sorts before it is selected.
      {Action::SetText, "Engine_FlagSearch", "D_F",
       {"collapse -1", "addText 0 \"   DOG_FED_FL\"", "addText 0 \"   ODD_FL\"", "setValue 0"}},
      {Action::SetText, "Engine_FlagSearch", "zz", {"collapse -1", "setValue -1"}},
      // True flags hidden from the list...
      {Action::SetText, "Engine_FlagSearch", "", {}},
      {Action::Hide, "Engine_FlagSearch", "",
       {"collapse -1", "addText 0 \"   BOAT_FL\"", "addText 0 \"   DOG_FED_FL\"", "addText 0 \"   LAMP_LIT_FL\"",
        "addText 0 \"   ODD_FL\"", "setValue 0"}},
      // ...and false ones too.
      {Action::Disable, "Engine_FlagSearch", "", {"collapse -1", "setValue 0"}},
      // Only the true ones: the copy still holds the flag that was hidden.
      {Action::Show, "Engine_FlagSearch", "", {"collapse -1", "addText 0 \"X DOOR_OPEN_FL\"", "setValue 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(TypeName(c.type)) + " " + c.text);
    // Throws away what earlier steps sent, so the comparison sees this step alone.
    Take("CheatFlagList");
    From("CheatFlagSearch", c.type, c.victim, 0, c.text);
    if (!c.list.empty()) {
      EXPECT_EQ(Take("CheatFlagList"), c.list);
    }
  }
  // With every flag listed again: where the selection lands for a search.
  From("CheatFlagFalseCheckbox", Action::Enable, "Engine_FlagSearch");
  // All five flags are listed, as rows 0 BOAT, 1 DOG, 2 DOOR, 3 LAMP and 4 ODD; the selected
  // number counts within the filtered rows. For "o" these are BOAT, DOG, DOOR and ODD, so ODD is
  // row 3. For "_F" all rows stay and none begins with it; capital letters sort before the
  // underscore, so the last row, 4, is chosen.
  const std::pair<const char*, const char*> selections[] = {
      {"o", "setValue 3"},   // BOAT, DOG, DOOR, ODD contain it; ODD begins with it
      {"a", "setValue -1"},  // BOAT and LAMP contain it; none begins with it or sorts before it
      {"_F", "setValue 4"},  // all contain it and sort before it: the last row
      {"OP", "setValue 0"},  // DOOR_OPEN_FL alone, sorting before it
  };
  for (const auto& [search, selection] : selections) {
    Take("CheatFlagList");
    From("CheatFlagSearch", Action::SetText, "Engine_FlagSearch", 0, search);
    const std::vector<std::string> list = Take("CheatFlagList");
    // back() on an empty vector is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back(), selection) << search;
  }
}

// The same question is put twice. The dialog's receiver answers 0 although the flag is true, and
// after closing the real table answers 1.
TEST_F(CheatDialogTest, FlagValuesAreAnsweredWithZeroWhileOpen) {
  flags->SetFlag("LAMP_LIT_FL", true);
  ToCheat(Action::Show);
  From("LampCheck", Action::GetValue, "Engine_Flags", 0, "LAMP_LIT_FL");
  EXPECT_EQ(Take("LampCheck"), std::vector<std::string>{"setValue 0"});
  EXPECT_FALSE(From("LampCheck", Action::Enable, "Engine_Flags", 0, "BOAT_FL")) << "not taken while open";
  ToCheat(Action::Hide);
  From("LampCheck", Action::GetValue, "Engine_Flags", 0, "LAMP_LIT_FL");
  EXPECT_EQ(Take("LampCheck"), std::vector<std::string>{"setValue 1"});
}

// Follows the edits of three items through the copy, the list, the check box and the replay.
TEST_F(CheatDialogTest, ItemEditsReplayToTheRealInventory) {
  inventory.held = {"LANTERN"};
  ToCheat(Action::Show);
  panels->Forget();
  From("CheatInvList", Action::SetText, "Engine_Inv", 2, "   Letter");
  // A viewable item names its scene in the second line, where an index item names its variable.
  EXPECT_EQ(Take("CheatInvDetailHeaders"), std::vector<std::string>{"setText 0 \"Type:<n>Scene:\""});
  EXPECT_EQ(Take("CheatInvDetails"), std::vector<std::string>{"setText 0 \"Viewable<n>letter\""});
  EXPECT_EQ(Take("CheatInvCheckbox"), std::vector<std::string>{"setValue 0"});
  // Twice toggled from the list: two actions queued, the inventory as it was.
  From("CheatInvList", Action::ToggleHidden, "Engine_Inv");
  From("CheatInvList", Action::ToggleHidden, "Engine_Inv");
  // The toggles come from the list, not from the check box, so this time the check box is told
  // each new state.
  EXPECT_EQ(Take("CheatInvCheckbox"), (std::vector<std::string>{"setValue 1", "setValue 0"}));
  EXPECT_EQ(Take("CheatInvList"), (std::vector<std::string>{"setText 2 \"X Letter\"", "setText 2 \"   Letter\""}));
  // Two toggles that cancel each other are both kept. On replay the first adds LETTER to the
  // inventory and the second removes it again.
  EXPECT_EQ(cheat->Queued().size(), 2u);
  ToCheat(Action::SetValue);
  EXPECT_EQ(inventory.held, std::set<std::string>{"LANTERN"});

  // show and hide set the copy as they leave the inventory: a show of a held
  // item keeps it held in both.
  From("CheatInvList", Action::SetText, "Engine_Inv", 1, "X Lantern");
  EXPECT_EQ(Take("CheatInvCheckbox"), std::vector<std::string>{"setValue 1"});
  From("CheatInvCheckbox", Action::Show, "Engine_Inv");
  From("CheatInvCheckbox", Action::Show, "Engine_Inv");
  // The row is written again for each show, even when the item was already held.
  EXPECT_EQ(Take("CheatInvList"), (std::vector<std::string>{"setText 1 \"X Lantern\"", "setText 1 \"X Lantern\""}));
  From("CheatInvList", Action::SetText, "Engine_Inv", 0, "   Coins");
  From("CheatInvCheckbox", Action::Hide, "Engine_Inv");
  EXPECT_EQ(Take("CheatInvList"), std::vector<std::string>{"setText 0 \"   Coins\""});
  ToCheat(Action::SetValue);
  EXPECT_EQ(inventory.held, std::set<std::string>{"LANTERN"});
  EXPECT_FALSE(From("CheatInvList", Action::Enable, "Engine_Inv")) << "other types are not taken";
}

// Goes through the refusals in turn. Those in the first block must leave no warning, while a
// nameless new stream and scene edits that cannot be carried out must each leave one.
TEST_F(CheatDialogTest, EditsWithNothingToActOnAreRefused) {
  ToCheat(Action::Show);
  panels->Forget();
  // Taken before any attempt, to show later that the refused new stream did not begin.
  const size_t streams = stack->GetStreamNames(false).size();
  {
    WarningLog warnings;
    // A value typed with no variable selected, or one that is no number.
    From("CheatVarValEditBox", Action::SetText, "Engine_Index", 0, "4");
    // Now a variable is selected, so the texts that follow are refused for what they say: "1.5x"
    // has something behind the number, and "nan" and "inf" are not finite.
    From("CheatVarList", Action::SetText, "Engine_Index", 0, "COINS_VT 0.000000");
    for (const char* text : {"", "abc", "1.5x", "nan", "inf"})
      From("CheatVarValEditBox", Action::SetText, "Engine_Index", 0, text);
    EXPECT_TRUE(cheat->Queued().empty());
    EXPECT_TRUE(Take("CheatVarList").empty());
    // A row that names no variable leaves nothing selected.
    From("CheatVarList", Action::SetText, "Engine_Index", 0, "GHOST_VT 1.0");
    // The unknown name has also dropped the earlier selection; otherwise this 4 would go to
    // COINS_VT.
    From("CheatVarValEditBox", Action::SetText, "Engine_Index", 0, "4");
    EXPECT_TRUE(cheat->Queued().empty());
    // Toggles with no flag or item selected.
    From("CheatFlagList", Action::ToggleDisabled, "Engine_Flags");
    From("CheatFlagList", Action::SetText, "Engine_Flags", 0, "   GHOST_FL");
    From("CheatFlagList", Action::ToggleDisabled, "Engine_Flags");
    From("CheatInvList", Action::ToggleHidden, "Engine_Inv");
    From("CheatInvList", Action::SetText, "Engine_Inv", 0, "   Ghost");
    From("CheatInvList", Action::ToggleHidden, "Engine_Inv");
    EXPECT_TRUE(cheat->Queued().empty());
    // Clock texts that are no count.
    for (const char* text : {"", "-1", "x", "99999999999"})
      From("CheatPlayerHourEditBox", Action::SetText, "Engine_Time", 0, text);
    // Covers the whole block, the clock texts included. "99999999999" is made of digits only but
    // does not fit the 32-bit hour.
    EXPECT_TRUE(warnings.Warnings().empty()) << warnings.All();
  }
  // Engine_Time goes by the sender, and one that is none of its edit boxes is not taken.
  EXPECT_FALSE(From("Other", Action::SetText, "Engine_Time", 0, "3"));
  // Applies after nothing but refused edits, so day and time must come through unchanged.
  ToCheat(Action::SetValue);
  EXPECT_EQ(flow.day, 2);
  EXPECT_EQ(flow.minuteOfDay, 9 * 60 + 30);
  // A scene typed with no stream selected, or for a stream that is not running.
  From("SceneName", Action::SetText, "Engine_Scene", 0, "s5");
  EXPECT_TRUE(cheat->EditedStreams().empty());
  From("StreamList", Action::SetText, "Engine_Stream", 0, "Nowhere");
  // For a stream that is not running the details and the scene name are blanked, so nothing of an
  // earlier choice stays on view.
  EXPECT_EQ(Take("StreamDetails"), std::vector<std::string>{"setText 0"});
  EXPECT_EQ(Take("SceneName"), std::vector<std::string>{"setText 1"});
  From("SceneName", Action::SetText, "Engine_Scene", 0, "s5");
  EXPECT_TRUE(cheat->EditedStreams().empty());
  // A new stream without a name.
  {
    WarningLog warnings;
    From("StreamList", Action::SetText, "Engine_Stream", 0, "MainStream");
    From("NewStream", Action::Show, "Engine_Stream");
    ASSERT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
    EXPECT_NE(warnings.Warnings()[0].find("A new stream needs a name"), std::string::npos);
    EXPECT_EQ(stack->GetStreamNames(false).size(), streams);
  }
  // A scene edit whose stream ended before the apply, and a name that is no scene.
  From("StreamList", Action::SetText, "Engine_Stream", 0, "ManagerStream");
  // Accepted as typed for now; whether it is a scene name is decided only on applying.
  From("SceneName", Action::SetText, "Engine_Scene", 0, "../boot");
  From("StreamList", Action::SetText, "Engine_Stream", 0, "MainStream");
  From("SceneName", Action::SetText, "Engine_Scene", 0, "4");
  // Ends the stream between the edit and the apply, so the edit has lost its target.
  stack->EndStream("MainStream");
  {
    WarningLog warnings;
    ToCheat(Action::SetValue);
    // One warning for each edit that failed: the bad name is quoted as typed, the good one in its
    // final form "s4".
    ASSERT_EQ(warnings.Warnings().size(), 2u) << warnings.All();
    EXPECT_NE(warnings.All().find("\"../boot\" is not a scene name; stream ManagerStream keeps its scene"),
              std::string::npos);
    EXPECT_NE(warnings.All().find("Stream MainStream is not running; scene s4 not started"), std::string::npos);
  }
  EXPECT_EQ(stack->FindStream("ManagerStream")->GetPendingRequest(), nullptr);
}

TEST_F(CheatDialogTest, ANewStreamRunsASecondCopyOfTheSelectedStreamsScene) {
  ToCheat(Action::Show);
  From("StreamList", Action::SetText, "Engine_Stream", 1, "MainStream");
  From("NewStreamName", Action::AddText, "Engine_Stream", 0, "Side");
  // Begins the stream named just before on the scene of the chosen stream, here s1, which
  // MainStream is still running.
  From("NewStream", Action::Show, "Engine_Stream");
  Stream* side = stack->FindStream("Side");
  ASSERT_NE(side, nullptr) << "begun although its scene runs on the main stream";
  EXPECT_EQ(stack->GetSceneName("Side"), "s1");
  EXPECT_EQ(stack->GetSceneName("MainStream"), "s1") << "the main stream keeps its own context";
  // The two streams share a scene name but not a context, so each copy runs on its own.
  EXPECT_NE(side->GetCurrentContext(), stack->FindStream("MainStream")->GetCurrentContext());
  EXPECT_EQ(side->GetParentStreamName(), "MainStream");
  EXPECT_FALSE(side->CapturesInput());
  EXPECT_FALSE(side->IsSaved()) << "a save keeping it could not be loaded";
  // The dialog is closed before the update, so the streams are checked under normal running as
  // well.
  ToCheat(Action::Hide);
  stack->Update();  // both run on
  EXPECT_EQ(stack->GetSceneName("Side"), "s1");
  EXPECT_EQ(stack->GetSceneName("MainStream"), "s1");
}

// Each run of a scene has manager tabs of its own, named after the copy's
// stream, so that none of them takes another's text.
TEST_F(CheatDialogTest, ASceneCopyHasManagerTabsOfItsOwn) {
  ToCheat(Action::Show);
  From("StreamList", Action::SetText, "Engine_Stream", 1, "MainStream");
  for (const char* copy : {"Side", "Aside"}) {
    From("NewStreamName", Action::AddText, "Engine_Stream", 0, copy);
    From("NewStream", Action::Show, "Engine_Stream");
    ASSERT_NE(stack->FindStream(copy), nullptr);
  }
  // Tabs are made on opening, so the dialog has to be closed and opened again before the copies
  // get theirs.
  ToCheat(Action::Hide);
  panels->Forget();
  ToCheat(Action::Show);
  // The original keeps its plain name and each copy gets its stream's name in brackets. Aside
  // comes before Side although it was begun later.
  EXPECT_EQ(panels->objects, (std::vector<std::string>{"create ManagerMain_SC.Clock Manager",
                                                       "create s1.Weather Manager",
                                                       "create s1.Weather (Aside) Manager",
                                                       "create s1.Weather (Side) Manager"}));
  EXPECT_EQ(Take("s1.Weather"), std::vector<std::string>{"setText 0 \"Weather = rain\""});
  EXPECT_EQ(Take("s1.Weather (Side)"), std::vector<std::string>{"setText 0 \"Weather (Side) = rain\""});
  EXPECT_EQ(Take("s1.Weather (Aside)"), std::vector<std::string>{"setText 0 \"Weather (Aside) = rain\""});
  panels->Forget();
  ToCheat(Action::Hide);
  EXPECT_EQ(panels->objects, (std::vector<std::string>{"destroy ManagerMain_SC.Clock", "destroy s1.Weather",
                                                       "destroy s1.Weather (Aside)", "destroy s1.Weather (Side)"}));
}

TEST_F(CheatDialogTest, ANewStreamBeginsOnTheSelectedStreamsSceneOnceItIsFree) {
  ToCheat(Action::Show);
  From("StreamList", Action::SetText, "Engine_Stream", 1, "MainStream");
  From("SceneName", Action::SetText, "Engine_Scene", 0, "2");
  ToCheat(Action::SetValue);
  stack->Update();  // as if the main stream's switch had happened without the dialog noticing
  ASSERT_EQ(stack->GetSceneName("MainStream"), "s2");
  // MainStream was on s1 when it was chosen, and that is the scene the new stream gets, not s2,
  // which MainStream runs by now. As s1 is free again, this is no second copy and the stream can
  // be saved.
  From("NewStreamName", Action::AddText, "Engine_Stream", 0, "Side");
  From("NewStream", Action::Show, "Engine_Stream");
  Stream* side = stack->FindStream("Side");
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(stack->GetSceneName("Side"), "s1");
  EXPECT_EQ(side->GetParentStreamName(), "MainStream");
  EXPECT_FALSE(side->CapturesInput());
  EXPECT_TRUE(side->IsSaved());
  // The parent lists the new stream among its children with default options.
  EXPECT_EQ(stack->FindStream("MainStream")->GetChildren().at("Side"), StreamOptions{});
  // The name is used once.
  From("NewStream", Action::Show, "Engine_Stream");
  // ManagerStream, MainStream and Side: the second show has added nothing.
  EXPECT_EQ(stack->GetStreamNames(false).size(), 3u);
}

TEST_F(CheatDialogTest, StreamActionsQueuedWhileOpenAreReplayedOnce) {
  EXPECT_FALSE(From("Panel", Action::Hide, "Engine_Stream")) << "closed: not taken";
  ToCheat(Action::Show);
  // While the dialog is open, the stream receiver queues these two types under the victim name
  // they came with, so Engine_Stream and Engine_Scene stay apart.
  EXPECT_TRUE(From("Panel", Action::Hide, "Engine_Stream"));
  EXPECT_TRUE(From("Panel", Action::Enable, "Engine_Scene"));
  EXPECT_EQ(QueuedLines(), (std::vector<std::string>{"Engine_Stream hide 0", "Engine_Scene enable 0"}));
  ToCheat(Action::SetValue);
  EXPECT_TRUE(cheat->Queued().empty()) << "the replay reaches the same receiver, which queues nothing again";
  EXPECT_TRUE(cheat->IsOpen());
}

TEST_F(CheatDialogTest, TheCheatSaveIsWrittenAtOnceWithoutSceneChangesAndLoadedOnlyWhenItExists) {
  {
    WarningLog warnings;
    cheat->OpenLoader();
    EXPECT_FALSE(saves.LoadRequested());
    EXPECT_TRUE(saves.PendingName().empty());
    EXPECT_NE(warnings.All().find("There is no cheat save (_BWCheatSave) to load"), std::string::npos);
  }
  ToCheat(Action::Show);
  From("CheatPlayerMinuteEditBox", Action::SetText, "Engine_Time", 0, "5");
  ToCheat(Action::Collapse);
  // No scene change was applied, so the save is on disk as soon as collapse returns, without an
  // update of the stack.
  EXPECT_TRUE(SaveExists());
  // Only the minute was edited; the hour keeps the 9 it had when the dialog opened, giving 545
  // minutes.
  EXPECT_EQ(flow.minuteOfDay, 9 * 60 + 5);
  flow.minuteOfDay = 0;

  // expand: the dialog closes and the save is loaded.
  ToCheat(Action::Show);
  ToCheat(Action::Expand);
  EXPECT_FALSE(cheat->IsOpen());
  // Expanding only requests the load; the next line carries it out, as a running frame would.
  ASSERT_TRUE(saves.LoadRequested());
  saves.ProcessPendingLoad();
  EXPECT_EQ(flow.minuteOfDay, 9 * 60 + 5);
}

TEST_F(CheatDialogTest, ClockEditsCarryPastTheDay) {
  ToCheat(Action::Show);
  From("CheatPlayerDayEditBox", Action::SetText, "Engine_Time", 0, " 1 ");
  From("CheatPlayerHourEditBox", Action::SetText, "Engine_Time", 0, "25");
  From("CheatPlayerMinuteEditBox", Action::SetText, "Engine_Time", 0, "70");
  ToCheat(Action::SetValue);
  // Day 1 with 25 hours and 70 minutes: 25 * 60 + 70 is 1570 minutes, which is one day of 1440 and
  // 130 over. The day becomes 2 and the time 2:10. The blanks around the typed "1" do no harm.
  EXPECT_EQ(flow.day, 2);
  EXPECT_EQ(flow.minuteOfDay, 2 * 60 + 10);
  EXPECT_EQ(flow.difficulty, 0) << "the difficulty was not edited";
  From("CheatPlayerDiffCheck", Action::SetValue, "Engine_PlayerDiff", 0.5);
  ToCheat(Action::SetValue);
  EXPECT_EQ(flow.difficulty, 0) << "only 1 means senior";
}

// Needs no dialog, stack or item table, so it runs without the fixture.
TEST(CheatDialogItems, KindsAreDescribedForTheDetails) {
  struct Case {
    InventoryItemKind kind;
    const char* labels;
    const char* values;
  } cases[] = {
      {InventoryItemKind::KeepInHand, "Type:", "KeepInHand"},
      {InventoryItemKind::Viewable, "Type:<n>Scene:", "Viewable<n>map"},
      {InventoryItemKind::RunScene, "Type:<n>Scene:", "RunScene<n>map"},
      {InventoryItemKind::Index, "Type:<n>Index:", "Index<n>COINS_VT"},
  };
  for (const Case& c : cases) {
    // The same item is described each time with only its kind changed. The kind alone decides
    // whether the scene "map", the variable "COINS_VT" or neither appears.
    InventoryItemInfo item{c.kind, "Map", "map", "COINS_VT", "", {}};
    EXPECT_EQ(Inventory::DescribeItemKindLabels(item), c.labels);
    EXPECT_EQ(Inventory::DescribeItemKind(item), c.values);
  }
}

}  // namespace
