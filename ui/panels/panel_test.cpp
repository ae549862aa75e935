/*
 * Checks panels from the script that builds them to the events, requests and drawing they give
 * back. A fixture runs Lua to make the panels, then sends clicks, keys and actions through the
 * handler tree or the manager. Lua callbacks append lines to `events`, the manager records
 * requests in `seen`, and the test kinds write to `kindLog`. Building a panel fills these records
 * too, so many tests empty them before the step they measure. Later fixtures use the library's own
 * control kinds, and one of them draws through a recording device.
 */
#include "qvui/panels/panel.h"
#include "qvui/panels/panel_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "qvui/actions/rect_packing.h"
#include "qvui/controls/list_box.h"
#include "qvui/controls/tooltip.h"
#include "qvui/dialog/focus.h"
#include "qvui/testing/fake_ui_clock.h"
#include "qvui/testing/label_dialog.h"
#include "qvui/testing/panel_fixture.h"
#include "qvui/testing/recording_sprite_backend.h"

namespace {

using UI::Action;
using UI::ActionContext;
namespace Event = UI::Event;
using Strings = std::vector<std::string>;

// A panel at (100, 50), 300 by 300, with a label, a button, a check box and
// two radio groups (a: A1, A2; b: B1, B2). Their centres in parent space:
// Go (150, 100), Sound (150, 130), A1 (130, 160), B1 (180, 160), A2 (230, 160),
// B2 (280, 160); the bare background at (350, 300).
constexpr const char* kMainPanel = R"(
events = {}
function log(name)
  return function(event, value, text) events[#events + 1] = name .. ' ' .. event .. ' ' .. value .. ' ' .. text end
end
main = Panel:Regular{ captureClicks = true, color = Color(0x80102030) }
main:AddBg{ name = 'Main', onScreen = Rect(100, 50, 400, 350),
            overlay = { ovl = 'bg.png', source = Rect(0, 0, 300, 300) }, onEvent = log('Main') }
main:AddStatic{ name = 'Title', onScreen = Rect(10, 10, 110, 30), text = 'TITLE_KEY' }
main:AddButton{ name = 'Go', onScreen = Rect(10, 40, 90, 60), tooltipText = 'GO_TIP', onEvent = log('Go') }
main:AddCheckBox{ name = 'Sound', onScreen = Rect(10, 70, 90, 90), onEvent = log('Sound') }
main:AddRadioButton{ name = 'A1', groupName = 'a', onScreen = Rect(10, 100, 50, 120), onEvent = log('A1') }
main:AddRadioButton{ name = 'B1', groupName = 'b', onScreen = Rect(60, 100, 100, 120), onEvent = log('B1') }
main:AddRadioButton{ name = 'A2', groupName = 'a', onScreen = Rect(110, 100, 150, 120), onEvent = log('A2') }
main:AddRadioButton{ name = 'B2', groupName = 'b', onScreen = Rect(160, 100, 200, 120), onEvent = log('B2') }
)";

// Leaves out the layout's events, which every change of the panel sends.
Strings WithoutLayout(Strings events) {
  // Works on its own copy and keeps the order of the lines that remain. The event is searched for
  // anywhere in the line because the sender's name stands before it, as in "Main
  // dialogLayoutChanged 0 Main".
  std::erase_if(events, [](const std::string& e) { return e.find("dialogLayoutChanged") != std::string::npos; });
  return events;
}

// Starts a test with the panel of kMainPanel already built, so its seven load events and Title's
// request for text are still recorded when the test body begins.
class PanelTest : public UI::testing::PanelFixture {
 protected:
  // The kinds are a parameter so that a derived fixture can put the same panel and the same
  // helpers on top of other control kinds.
  explicit PanelTest(UI::PanelKinds kinds = UI::testing::TestPanelKinds()) : PanelFixture(std::move(kinds)) {}
  void SetUp() override { ASSERT_EQ(Run(kMainPanel), ""); }
  // Clicks on each control, the bare background and outside: each user
  // action fires its events once, whatever answers its two deliveries.
  void ExpectEachClickFiresOnce() {
    TakeEvents();
    // The cases run in order on one panel and lean on each other: the first click on Sound checks
    // it and the second unchecks it, A2 takes the check from A1, and B2 leaves the focus that the
    // click outside needs.
    struct Case {
      int32_t x, y;
      std::vector<bool> taken;  // down, click, button-up
      Strings events;
    } cases[] = {
        {150, 100, {true, true, true}, {"Go default 2 Go"}},
        {150, 130, {true, true, true}, {"Sound checkboxChecked 1 Sound", "Sound buttonClicked 0 "}},
        {150, 130, {true, true, true}, {"Sound checkboxUnchecked 0 Sound", "Sound buttonClicked 0 "}},
        {130, 160, {true, true, true}, {"A1 default 0 A1"}},
        {230, 160, {true, true, true}, {"A2 default 2 A2"}},
        {280, 160, {true, true, true}, {"B2 default 3 B2"}},
        {350, 300, {true, true, true}, {"Main buttonClicked -1 Main"}},  // the bare background
        // Outside every panel, the focus left on B2: the panel hears of a
        // click away from it, once, and lets it go on below.
        {50, 20, {false, false, false}, {"Main buttonClicked -1 Main"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
      // The events are compared after all three deliveries of the click, so a control that acted
      // on both the click and the button-up would show a doubled line here.
      EXPECT_EQ(Click(c.x, c.y), c.taken);
      EXPECT_EQ(WithoutLayout(TakeEvents()), c.events);
    }
    // A1 had its own click before A2 did, so finding it unchecked at the end is the work of A2 in
    // the same group.
    EXPECT_FALSE(Checked("A1")) << "checking A2 unchecked its group";
    EXPECT_TRUE(Checked("A2"));
    EXPECT_FALSE(Checked("B1"));
    EXPECT_TRUE(Checked("B2")) << "the other group is left alone";
  }
  UI::Panel& Main() { return *PanelOf("main"); }
  UI::Control& Named(const char* name) {
    // Compares the exact name, case included, and takes the first match. Throwing for an unknown
    // name keeps the result a valid reference and makes a misspelt name fail the test with that
    // name as its message.
    for (const auto& [id, control] : Main().Controls())
      if (static_cast<UI::Control*>(control)->GetName() == name) return *static_cast<UI::Control*>(control);
    throw std::runtime_error(name);
  }
  bool Checked(const char* name) { return Named(name).GetChecked(); }
};

// Title was added without a callback, so it is missing from the expected load events although it
// is one of the seven controls. The background is not counted among the seven, but its callback
// reports the load of Main.
TEST_F(PanelTest, BuildingLoadsEachControlAndSendsItsStoredRequests) {
  UI::Panel& main = Main();
  EXPECT_EQ(main.Name(), "Main");
  EXPECT_EQ(main.GetRect(), (platform::IntRect{100, 50, 400, 350}));
  EXPECT_EQ(main.BackgroundColor(), 0x80102030u);
  EXPECT_EQ(main.GetBackgroundControl()->BoundingRect(), (platform::IntRect{0, 0, 300, 300}))
      << "the background moves to the panel's corner, sized to its picture";
  EXPECT_EQ(main.Controls().size(), 7u);
  EXPECT_TRUE(Named("Title").IsDefault()) << "the first control is the default one";
  EXPECT_EQ(WithoutLayout(TakeEvents()),
            (Strings{"Main load 0 Main", "Go load 0 Go", "Sound load 0 Sound", "A1 load 0 A1", "B1 load 0 B1",
                     "A2 load 0 A2", "B2 load 0 B2"}));
  // Seen writes a request as receiver, sender, text and value: here Title asks Engine_Autotext for
  // TITLE_KEY with the value 0.
  EXPECT_EQ(Seen(Action::GetText), Strings{"Engine_Autotext Title TITLE_KEY 0"});
  EXPECT_EQ(static_cast<UI::testing::TestLabel&>(Named("Title")).text, "Tip:TITLE_KEY")
      << "the engine's answer reached the label";
  EXPECT_EQ(manager.parent.GetChildren(), std::vector<UI::EventHandler*>{&main}) << "linked under the parent";
}

// Layout events stay in this comparison, since they are what is counted. The events of building
// the panel are taken away first, and More has no callback, so its loading adds no line.
TEST_F(PanelTest, EachAddedControlLaysThePanelOutOnce) {
  TakeEvents();
  ASSERT_EQ(Run("main:AddButton{ name = 'More', onScreen = Rect(0, 200, 10, 210) }"), "");
  EXPECT_EQ(TakeEvents(), Strings{"Main dialogLayoutChanged 0 Main"});
}

// Only a control wholly inside its panel is drawn: one past an edge is named
// to the manager with the line that added it. A scroll panel's content goes
// on below its bottom edge.
TEST_F(PanelTest, AControlPastItsPanelsEdgeIsNamedWithTheLineThatAddedIt) {
  ASSERT_EQ(Run(R"(box = Panel:Regular{}
box:AddBg{ name = 'Box', onScreen = Rect(100, 50, 300, 150) }
box:AddButton{ name = 'Inside', onScreen = Rect(0, 0, 200, 100) }
box:AddButton{ name = 'Wide', onScreen = Rect(150, 10, 201, 30) }
box:AddButton{ name = 'Low', onScreen = Rect(10, 90, 30, 101) }
box:AddButton{ name = 'Left', onScreen = Rect(-1, 10, 30, 30) }
list = Panel:Scroll{ scrollBarName = 'Bar', scrollPixels = 10 }
list:AddBg{ name = 'List', onScreen = Rect(0, 0, 100, 50) }
list:AddButton{ name = 'Below', onScreen = Rect(0, 60, 100, 90) }
list:AddButton{ name = 'Beside', onScreen = Rect(50, 0, 120, 20) })",
                "UI_Box.lua"),
            "");
  const std::string box = " sticks out of panel \"Box\" (200 x 100): it is not drawn";
  EXPECT_EQ(manager.panelMistakes,
            (Strings{"Control \"Wide\" (UI_Box.lua:4) at (150, 10, 201, 30)" + box,
                     "Control \"Low\" (UI_Box.lua:5) at (10, 90, 30, 101)" + box,
                     "Control \"Left\" (UI_Box.lua:6) at (-1, 10, 30, 30)" + box,
                     "Control \"Beside\" (UI_Box.lua:10) at (50, 0, 120, 20) sticks out of panel \"List\" (100 x 50): "
                     "it is not drawn"}));
}

TEST_F(PanelTest, InputThroughTheHandlerTreeFiresEachEventOnce) { ExpectEachClickFiresOnce(); }

// Loose has captureClicks set to false, so all three deliveries answer false although its callback
// ran. A release that was not taken is offered again as the button-up, and the single event line
// shows that the second offer does not fire.
TEST_F(PanelTest, AReleaseThatFiredButWasNotTakenActsOnce) {
  ASSERT_EQ(Run(R"(
    loose = Panel:Regular{ captureClicks = false }
    loose:AddBg{ name = 'Loose', onScreen = Rect(500, 0, 600, 100), onEvent = log('Loose') })"),
            "");
  TakeEvents();
  EXPECT_EQ(Click(550, 50), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(TakeEvents(), Strings{"Loose buttonClicked -1 Loose"});
}

TEST_F(PanelTest, KeysTakenOnKeyDownAreNotHandledAgain) {
  Click(150, 100);  // Go takes the focus
  kindLog.clear();
  // Sends the key-down and then the key press, and answers whether each was taken. Both go out
  // even when the first was taken, so the log shows whether one key was handled twice.
  auto key = [&](uint32_t code) {
    const bool down = Dispatch([&](UI::EventHandler& h) { return h.OnKeyDown(code, 0); });
    const bool press = Dispatch([&](UI::EventHandler& h) { return h.OnKey(code, 0); });
    return std::vector<bool>{down, press};
  };
  EXPECT_EQ(key(' '), (std::vector<bool>{true, true}));
  EXPECT_EQ(kindLog, Strings{"key 32 Go"}) << "taken on key-down: once";
  kindLog.clear();
  EXPECT_EQ(key('x'), (std::vector<bool>{false, false}));
  EXPECT_EQ(kindLog, (Strings{"key 120 Go", "key 120 Go"})) << "not taken: the key press is offered again";
  // Tab is left alone on key-down and taken on the press. The focus goes from Go to Sound, the
  // control added after it.
  EXPECT_EQ(key(9), (std::vector<bool>{false, true})) << "Tab cycles the focus";
  EXPECT_TRUE(Named("Sound").HasFocus());
}

// AddAction stores a request without value or text, and the event supplies them: the click on Go
// carries 2 and "Go", so Target receives both. AddStoredAction brings a context of its own, 5 and
// "fixed", which is sent unchanged.
TEST_F(PanelTest, StoredActionsFollowTheirEventWithItsValueAndText) {
  UI::Control& go = Named("Go");
  go.AddAction(Event::ButtonClicked, Action::Show, "Target", "Go");
  go.AddAction(Event::Default, Action::Enable, "Target", "Go");  // the button's default event is a click
  go.AddStoredAction(ActionContext(Action(Event::ButtonClicked, Action::SetText, "Target", "Go"), 5.0, "fixed"));
  // Clicking a check box fires checkboxChecked or checkboxUnchecked and then buttonClicked, so an
  // action stored for the default event has nothing to set it off.
  Named("Sound").AddAction(Event::Default, Action::Disable, "Target", "Sound");  // a check box has none
  manager.seen.clear();
  Click(150, 100);
  Click(150, 130);
  EXPECT_EQ(Seen(Action::Show), Strings{"Target Go Go 2"}) << "the event's value and text travel";
  EXPECT_EQ(Seen(Action::Enable), Strings{"Target Go Go 2"});
  EXPECT_EQ(Seen(Action::SetText), Strings{"Target Go fixed 5"}) << "an action with context goes as it is";
  EXPECT_TRUE(Seen(Action::Disable).empty());
}

// The callback removes its own control while the click is still being handled, so the stored Show
// must not be looked up in that control afterwards. The button's centre is (225, 225) in the
// panel, which is (325, 275) in the parent. The log line is written before Destroy, hence the one
// expected event.
TEST_F(PanelTest, AControlDestroyedByItsOwnCallbackSendsNoStoredActions) {
  ASSERT_EQ(Run("main:AddButton{ name = 'Once', onScreen = Rect(200, 200, 250, 250),"
                " onEvent = function(e) if e == 'default' then log('Once')('x', 0, '') Destroy('Once') end end }"),
            "");
  UI::Control& once = Named("Once");
  once.AddAction(Event::ButtonClicked, Action::Show, "Target", "Once");
  manager.seen.clear();
  TakeEvents();
  EXPECT_EQ(Click(325, 275), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(WithoutLayout(TakeEvents()), Strings{"Once x 0 "});
  EXPECT_TRUE(Seen(Action::Show).empty());
  EXPECT_EQ(Main().Controls().size(), 7u);
  EXPECT_EQ(Click(325, 275), (std::vector<bool>{true, true, true})) << "the bare background now";
  EXPECT_EQ(TakeEvents(), Strings{"Main buttonClicked -1 Main"});
}

// Down and click find the panel, and the click's callback destroys it, so the button-up has
// nothing left to take it. The callback works out main.title before it calls log; the handle is
// dead by then, so the error comes first and no event line is written.
TEST_F(PanelTest, APanelDestroyedByItsOwnButtonGoesAfterTheDispatch) {
  ASSERT_EQ(Run("main:AddButton{ name = 'Close', onScreen = Rect(200, 200, 250, 250),"
                " onEvent = function(e) if e == 'default' then Destroy('Main') log('Close')(e, 0, main.title) end end }"),
            "");
  TakeEvents();
  const std::vector<bool> taken = Click(325, 275);
  EXPECT_TRUE(taken[0] && taken[1]);
  EXPECT_FALSE(taken[2]) << "the second delivery finds no panel";
  EXPECT_EQ(TakeEvents(), Strings{}) << "the handle died with the panel: the callback's error ended it";
  EXPECT_EQ(manager.PanelCount(), 0u);
  EXPECT_TRUE(manager.parent.GetChildren().empty());
  EXPECT_NE(Run("return main.title").find("This panel no longer exists"), std::string::npos);
  EXPECT_NE(Run("main:AddStatic{ name = 'Late' }").find("This panel no longer exists"), std::string::npos);
  // The two failed scripts above gave their errors back as text from Run, so the one warning is
  // the error raised inside the callback.
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("This panel no longer exists"), std::string::npos);
}

// A coroutine that made a panel may end and be collected: the panel's
// callbacks still run.
TEST_F(PanelTest, APanelMadeInACoroutineOutlivesIt) {
  // Both variables are cleared before the collection, so the script holds no reference to either
  // coroutine when the clicks arrive. The failing one is a case of its own: its panel was already
  // with the manager when the error was raised, and it stays there.
  ASSERT_EQ(Run(R"(
    local co = coroutine.create(function()
      local made = Panel:Regular{}
      made:AddBg{ name = 'Co', onScreen = Rect(500, 400, 600, 500), onEvent = log('Co') }
      made:AddButton{ name = 'CoGo', onScreen = Rect(0, 0, 50, 50), onEvent = log('CoGo') }
    end)
    assert(coroutine.resume(co))
    co = nil
    -- One that fails after making its panel.
    local failed = coroutine.create(function()
      local made = Panel:Regular{}
      made:AddBg{ name = 'Failed', onScreen = Rect(700, 400, 800, 500), onEvent = log('Failed') }
      error('gone')
    end)
    assert(not coroutine.resume(failed))
    failed = nil
    collectgarbage('collect'))"),
            "");
  TakeEvents();
  // CoGo begins at its panel's corner (500, 400), so its centre is (525, 425). The point (580,
  // 480) is bare background of Co, and (750, 450) is bare background of Failed.
  EXPECT_EQ(Click(525, 425), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Click(580, 480), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Click(750, 450), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(WithoutLayout(TakeEvents()),
            (Strings{"CoGo default 1 CoGo", "Co buttonClicked -1 Co", "Failed buttonClicked -1 Failed"}));
}

TEST_F(PanelTest, AScriptErrorInACallbackIsReportedAndThePanelGoesOn) {
  ASSERT_EQ(Run(R"(
    main:AddButton{ name = 'Fragile', onScreen = Rect(200, 200, 250, 250), onEvent = function(event)
      if event == 'default' and not failed then
        failed = true
        error('boom')
      end
      log('Fragile')(event, 0, '')
    end })",
                "UI_Main_SC.lua"),
            "");
  TakeEvents();
  warnings().clear();
  // The click counts as taken although the callback failed. No event line follows it, because the
  // error leaves the function before log is reached.
  EXPECT_EQ(Click(325, 275), (std::vector<bool>{true, true, true}));
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("Error calling Control onEvent function: UI_Main_SC.lua:5: boom"), std::string::npos)
      << warnings()[0];
  EXPECT_EQ(TakeEvents(), Strings{});
  Click(325, 275);
  EXPECT_EQ(TakeEvents(), Strings{"Fragile default 0 "});
  Click(150, 100);
  EXPECT_EQ(TakeEvents(), Strings{"Go default 2 Go"});
}

TEST_F(PanelTest, ThePanelTakesActionsAddressedToItsName) {
  UI::Panel& main = Main();
  TakeEvents();
  // The cases share one panel and need this order: ToggleHidden shows the panel because Hide came
  // before it, and Enable undoes Disable. `visible` and `enabled` are the panel's state after the
  // step, not what the action asks for.
  struct Case {
    Action::Type type;
    double value;
    const char* text;
    bool taken;
    bool visible, enabled;
    Strings events;
  } cases[] = {
      {Action::Hide, 0, "", true, false, true, {"Main hide 0 Main", "Go hide 0 Go", "Sound hide 0 Sound",
                                                "A1 hide 0 A1", "B1 hide 0 B1", "A2 hide 0 A2", "B2 hide 0 B2"}},
      {Action::ToggleHidden, 0, "", true, true, true, {"Main show 0 Main", "Go show 0 Go", "Sound show 0 Sound",
                                                       "A1 show 0 A1", "B1 show 0 B1", "A2 show 0 A2", "B2 show 0 B2"}},
      {Action::Disable, 0, "", true, true, false, {"Main disable 0 Main", "Go disable 0 Go",
                                                   "Sound disable 0 Sound", "A1 disable 0 A1", "B1 disable 0 B1",
                                                   "A2 disable 0 A2", "B2 disable 0 B2"}},
      {Action::Enable, 0, "", true, true, true, {"Main enable 0 Main", "Go enable 0 Go", "Sound enable 0 Sound",
                                                 "A1 enable 0 A1", "B1 enable 0 B1", "A2 enable 0 A2", "B2 enable 0 B2"}},
      {Action::SetImage, 0, "HAND", true, true, true, {}},
      {Action::SetText, 0, "Title", true, true, true, {}},
      {Action::Expand, 0, "", false, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The action is addressed to MAIN while the panel is called Main, so names are matched without
    // regard to case. Title is absent from the events because it has no callback.
    EXPECT_EQ(main.TakeAction(ActionContext(Action(Event::EngineCommand, c.type, "MAIN", "Engine"), c.value, c.text)),
              c.taken);
    EXPECT_EQ(main.GetVisible(), c.visible);
    EXPECT_EQ(main.GetEnabled(), c.enabled);
    EXPECT_EQ(WithoutLayout(TakeEvents()), c.events);
  }
  EXPECT_TRUE(Named("Title").HasFocus()) << "show focuses the default control";
  EXPECT_EQ(main.CursorName(), "HAND");
  EXPECT_EQ(main.Title(), "Title");
  // An empty picture name sets the cursor to MENU, and a title of 300 letters is cut to 255.
  main.TakeAction(ActionContext(Action(Event::EngineCommand, Action::SetImage, "Main", "Engine"), std::string()));
  EXPECT_EQ(main.CursorName(), "MENU");
  main.TakeAction(ActionContext(Action(Event::EngineCommand, Action::SetText, "Main", "Engine"), std::string(300, 'x')));
  EXPECT_EQ(main.Title().size(), 255u);
  // A whole rectangle travels in the one number an action carries. This one keeps the size of 300
  // by 300 and moves the corner from (100, 50) to (10, 20).
  const double place = UI::EncodeRect({10, 20, 310, 320});
  main.TakeAction(ActionContext(Action(Event::EngineCommand, Action::SetLocation, "Main", "Engine"), place));
  EXPECT_EQ(main.GetRect(), (platform::IntRect{10, 20, 310, 320}));
  char number[40];
  snprintf(number, sizeof number, "%.14g", place);  // as the script prints it
  // The panel's own event comes before those of its controls, so the first line is Main's. The
  // encoded place is compared as text because the callback has joined it into a string.
  EXPECT_EQ(WithoutLayout(TakeEvents()).front(), std::string("Main setLocation ") + number + " Main");
}

TEST_F(PanelTest, ActionsForOthersReachTheControlsAndUnsavedPanelsSwallowLoadedState) {
  UI::Panel& main = Main();
  // The manager is given the name of a control here, not of a panel, and the action still reaches
  // Go. A name that belongs to nobody is answered with false.
  EXPECT_TRUE(manager.TakeAction(Action::Hide, "go", 0.0)) << "a control's name in any case";
  EXPECT_FALSE(Named("Go").GetVisible());
  EXPECT_FALSE(manager.TakeAction(Action::Hide, "Nobody", 0.0));
  // With save = false the panel answers true to an action from a loaded game and stays as it is.
  // Main was made without that setting, so the same action hides it.
  ASSERT_EQ(Run("quiet = Panel:Regular{ save = false }  quiet:AddBg{ name = 'Quiet' }"), "");
  UI::Panel& quiet = *PanelOf("quiet");
  EXPECT_TRUE(quiet.TakeAction(ActionContext(Action(Event::LoadGame, Action::Hide, "Quiet", "LoadGame"), -1.0)));
  EXPECT_TRUE(quiet.GetVisible()) << "taken and ignored";
  EXPECT_TRUE(main.TakeAction(ActionContext(Action(Event::LoadGame, Action::Hide, "Main", "LoadGame"), -1.0)));
  EXPECT_FALSE(main.GetVisible());
}

TEST_F(PanelTest, SaveStateRecordsControlsThenThePanel) {
  ASSERT_EQ(Run("quiet = Panel:Regular{ save = false }  quiet:AddBg{ name = 'Quiet' }"
                "quiet:AddButton{ name = 'QuietButton', initialState = 'hidden' }"),
            "");
  manager.TakeAction(Action::Hide, "Go", 0.0);
  manager.TakeAction(Action::Disable, "A1", 0.0);
  manager.TakeAction(Action::Disable, "Main", 0.0);
  manager.TakeAction(Action::Show, "QuietButton", 0.0);
  UI::testing::RecordingMap map;
  EXPECT_TRUE(manager.SaveState(map));
  using Records = std::vector<std::pair<std::string, Action::Type>>;
  // The controls' records come before the record of their panel. B1 and the others bring none,
  // although disabling Main also sends them an event. QuietButton was shown after starting hidden
  // and still brings none, because its panel has save = false.
  EXPECT_EQ(map.records, (Records{{"Go", Action::Hide}, {"A1", Action::Disable}, {"Main", Action::Disable}}));
}

TEST_F(PanelTest, ScriptMisuseRaisesTheGuidesMessages) {
  // Panel.Regular is called with a dot to put a plain table where the helper belongs, and
  // main.nothing needs `return` to be a statement. The last row shows that 0 for scrollPixels is
  // refused with the same message as leaving it out.
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"p = Panel:Regular{} p:AddStatic{ name = 'x' }", "Must add background to panel before adding a control"},
      {"main:AddBg{ name = 'Again' }", "Background static control must be added before any other control"},
      {"Panel:Regular{ initialState = 'gone' }", "Panel's initialState must be \"normal\", \"disabled\" or \"hidden\""},
      {"Panel:Regular{ createObject = 5 }", "Field createObject must be a function"},
      {"main:AddButton{ onScreen = Rect(0, 0, 1, 1) }", "Every control must have a name"},
      {"main.color = 1", "Panels do not have field color"},
      {"main.createObject = 'x'", "field 'createObject' must be a function"},
      {"return main.nothing", "does not have field"},
      {"Panel.Regular({}, {})", "QV.PanelHelper expected"},
      {"Panel:Scroll{ scrollPixels = 10 }", "Scroll panel creation must specify scrollBarName"},
      {"Panel:Scroll{ scrollBarName = 'Bar' }", "Scroll panel creation must specify scrollPixels"},
      {"Panel:Scroll{ scrollBarName = 'Bar', scrollPixels = 0 }", "Scroll panel creation must specify scrollPixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The message is searched for inside the error instead of compared whole, which leaves room
    // for the position Lua puts in front of it.
    const std::string error = Run(c.script);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  EXPECT_EQ(Main().Controls().size(), 7u) << "a failed addition adds nothing";
}

// A rectangle no drawing can use (its width is beyond 32 bits) is refused
// where the script gives it, by its field's name; nothing is added.
TEST_F(PanelTest, RectanglesBeyondTheReachOfDrawingAreRefusedByTheirField) {
  // Both edges fit in a signed 32-bit number, but the width between them is 4000000000, more than
  // the 2147483647 such a number can hold.
  const char* wide = "Rect(-2000000000, 0, 2000000000, 10)";
  // Tall is 3000000 high, which would fit in 32 bits. It is refused because its edges lie beyond
  // 1000000, so the limit is on the coordinates and not just on the size.
  struct Case {
    std::string script;
    const char* field;
  } const cases[] = {
      {std::string("p = Panel:Regular{} p:AddBg{ name = 'Wide', onScreen = ") + wide + " }", "onScreen"},
      {std::string("p = Panel:Regular{} p:AddBg{ name = 'Wide', onScreen = Rect(0, 0, 10, 10), overlay = { ovl = "
                   "'bg.png', source = ") + wide + " } }",
       "overlay.source"},
      {std::string("main:AddButton{ name = 'Wide', onScreen = ") + wide + " }", "onScreen"},
      {std::string("main:AddStatic{ name = 'Tall', onScreen = Rect(0, -1500000, 10, 1500000) }"), "onScreen"},
      {std::string("main:AddButton{ name = 'Wide', onScreen = Rect(0, 0, 10, 10), overlay = { ovl = 'b.png', "
                   "source = ") + wide + " } }",
       "overlay.source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string error = Run(c.script);
    // A nested rectangle is named by its path, as in overlay.source, and the space and bracket
    // belong to the message that follows the name.
    EXPECT_NE(error.find(std::string(c.field) + " ("), std::string::npos) << error;
    EXPECT_NE(error.find("must lie between -1000000 and 1000000"), std::string::npos) << error;
  }
  EXPECT_EQ(Main().Controls().size(), 7u) << "a refused control is not added";
  // The lower limit itself is accepted. The control is added although it lies wholly to the left
  // of its panel, since that is reported as a mistake and not refused.
  ASSERT_EQ(Run("main:AddButton{ name = 'Edge', onScreen = Rect(-1000000, 0, 0, 10) }"), "");
  EXPECT_EQ(Named("Edge").GetBoundingRect(), (platform::IntRect{-1000000, 0, 0, 10}));
}

TEST_F(PanelTest, TheHandleReadsAndWritesTheTableKeys) {
  EXPECT_EQ(Eval("main.title"), "Main");
  EXPECT_EQ(Eval("main.enabled"), "true");
  // 12 is above the range and ends as 8.9, while -0.5 lies within it and is kept. The key z in the
  // creation table reaches the same local z.
  ASSERT_EQ(Run("main.z = 12"), "");
  EXPECT_DOUBLE_EQ(Main().GetLocalZ(), 8.9) << "clamped";
  ASSERT_EQ(Run("main.z = -0.5"), "");
  EXPECT_DOUBLE_EQ(Main().GetLocalZ(), -0.5);
  ASSERT_EQ(Run("z = Panel:Regular{ z = 3 }"), "");
  EXPECT_DOUBLE_EQ(PanelOf("z")->GetLocalZ(), 3.0);
}

TEST_F(PanelTest, CreateObjectCallsTheStoredFunctionAndCanMoveTheNewControlFirst) {
  // The function makes the control itself and tells by its result whether it did: true for a
  // Button, nil for anything else, which CreateObject answers with false.
  ASSERT_EQ(Run(R"(
    main.createObject = function(name, kind, text)
      if kind ~= 'Button' then return nil end
      main:AddButton{ name = name, onScreen = Rect(0, 0, 10, 10), text = text }
      return true
    end)"),
            "");
  // The last argument asks for the new control to go first, so Item stands at the front of the
  // layout order although seven controls were there before it. The refused Slider leaves the count
  // at eight.
  EXPECT_TRUE(manager.CreateObject("Item", "Button", "main", "ITEM_KEY", true));
  EXPECT_EQ(Main().GetLayoutDialog().GetLayout().order.front(), &Named("Item"));
  EXPECT_FALSE(manager.CreateObject("Other", "Slider", "Main", "", true));
  EXPECT_EQ(Main().Controls().size(), 8u);
}

// ---- tooltips on the fake clock -----------------------------------------------------

class PanelTooltipTest : public PanelTest {
 protected:
  // Draws the panel (the Lua global `panel`, named `name`) `ms` after the
  // last move; whether its tooltip was drawn.
  bool DrawnAfter(uint32_t ms, const char* panel = "main", const std::string& name = "Main") {
    // `ms` counts from the last MoveNow, so the clock is advanced by the difference: asking for
    // 500 and then 1500 moves it by 500 and then 1000. The times must not go down within one
    // hover, since the unsigned subtraction would wrap round.
    clock_.Advance(ms - sinceMove_);
    sinceMove_ = ms;
    // Emptied just before drawing, so a tooltip found in the log was drawn by this frame and not
    // by an earlier one.
    kindLog.clear();
    PanelOf(panel)->Render();
    return std::find(kindLog.begin(), kindLog.end(), "draw " + name + "Tooltip") != kindLog.end();
  }
  // Starts the count for DrawnAfter afresh. A plain Move leaves the count running, which suits a
  // second move within the same hover.
  void MoveNow(int32_t x, int32_t y) {
    sinceMove_ = 0;
    Move(x, y);
  }

 private:
  UI::testing::FakeUiClock clock_{1000};
  uint32_t sinceMove_ = 0;
};

TEST_F(PanelTooltipTest, ShowsAfterTheDelayBesideTheMouseAndHidesLater) {
  TakeEvents();
  MoveNow(150, 100);  // over Go
  // The text is asked for by the move itself, before a frame is drawn, and the tooltip is named as
  // the sender.
  EXPECT_EQ(Seen(Action::GetText).back(), "Engine_Autotext MainTooltip GO_TIP 0");
  UI::Control& tooltip = *Main().GetTooltip();
  // The times rise and bracket two changes: the tooltip appears after 500 ms and by 1500 ms, and
  // it goes after 9000 ms and by 10500 ms.
  struct Case {
    uint32_t ms;
    bool drawn;
  } cases[] = {{500, false}, {1500, true}, {9000, true}, {10500, false}};
  for (const Case& c : cases) EXPECT_EQ(DrawnAfter(c.ms), c.drawn) << c.ms << " ms";
  EXPECT_EQ(Seen(Action::GetValue).back(), "Engine_Flags MainTooltip PreventTooltips_FL 0")
      << "each frame asks whether tooltips are prevented";
  // "Tip:GO_TIP" is 70 by 12; the mouse at (150, 100): (170, 82) on screen.
  EXPECT_EQ(tooltip.BoundingRect(), (platform::IntRect{70, 32, 140, 44}));
  // Showing and hiding the tooltip must leave no suspension of the layout behind, or later changes
  // of the panel would not be laid out.
  EXPECT_EQ(Main().GetLayoutDialog().SuspendCount(), 0);
  EXPECT_EQ(TakeEvents(), Strings{}) << "the tooltip's text and showing lay nothing out";
}

// Scripts for the placement tests: a panel over the whole 800 x 600 screen
// with one button as large, and a scroll panel at the screen's foot,
// scrolled down by 30 pixels, whose button fills its shown part.
constexpr const char* kTooltipPanels = R"(
  screen = Panel:Regular{}
  screen:AddBg{ name = 'Screen', onScreen = Rect(0, 0, 800, 600) }
  screen:AddButton{ name = 'All', onScreen = Rect(0, 0, 800, 600), tooltipText = 'GO_TIP' }
  foot = Panel:Scroll{ scrollBarName = 'FootBar', scrollPixels = 10 }
  foot:AddBg{ name = 'Foot', onScreen = Rect(0, 540, 400, 600) }
  foot:AddButton{ name = 'Deck', onScreen = Rect(0, 30, 400, 90), tooltipText = 'GO_TIP' })";

TEST_F(PanelTooltipTest, TheTooltipLiesRightOfAndAboveThePointerInsideTheScreen) {
  ASSERT_EQ(Run(kTooltipPanels), "");
  // Deck lies from 30 to 90 in the content of a panel 60 high, so scrolling by 30 brings it wholly
  // into view. A control that is partly shown gets no tooltip, and the rows for Foot would fail
  // without this step.
  ASSERT_TRUE(PanelOf("foot")->TakeAction(
      ActionContext(Action(Event::EngineCommand, Action::SetValue, "Foot", "Engine"), 30.0)));
  ASSERT_EQ(PanelOf("foot")->GetScrollOffset(), 30);
  // The tooltip ("Tip:GO_TIP", 70 by 12) goes to x := min(800 - 2 - 70 - 5,
  // max(mouse x + 20, 5)), y := min(600 - 2 - 12 - 5, max(mouse y + scroll
  // - 18, 5)), less the panel's corner; its frame reaches 4 left of the
  // text, 1 above, 2 right and 2 below.
  struct Case {
    const char* panel;
    const char* name;
    int32_t mouseX, mouseY;
    platform::IntRect text, frame;  // on the panel
  } cases[] = {
      {"main", "Main", 150, 100, {70, 32, 140, 44}, {66, 31, 142, 46}},  // inside a panel away from the corner
      {"screen", "Screen", 300, 200, {320, 182, 390, 194}, {316, 181, 392, 196}},
      {"screen", "Screen", 0, 0, {20, 5, 90, 17}, {16, 4, 92, 19}},        // the top left corner
      {"screen", "Screen", 10, 23, {30, 5, 100, 17}, {26, 4, 102, 19}},    // the lowest pointer kept at the top
      {"screen", "Screen", 10, 24, {30, 6, 100, 18}, {26, 5, 102, 20}},    // one lower
      {"screen", "Screen", 703, 300, {723, 282, 793, 294}, {719, 281, 795, 296}},  // the right edge reached
      {"screen", "Screen", 704, 300, {723, 282, 793, 294}, {719, 281, 795, 296}},  // held there
      {"screen", "Screen", 799, 599, {723, 581, 793, 593}, {719, 580, 795, 595}},  // the bottom right corner
      // Scrolled by 30: in the panel's content, 30 lower; held 5 above the
      // screen's foot in that space.
      {"foot", "Foot", 50, 560, {70, 32, 140, 44}, {66, 31, 142, 46}},
      {"foot", "Foot", 50, 590, {70, 41, 140, 53}, {66, 40, 142, 55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mouseX) + "," + std::to_string(c.mouseY));
    Move(-50, -50);  // off every panel: nothing hot
    // Many rows in succession lie over the same large button, so the pointer has left it first;
    // this move is then a new hover with its own place and delay.
    MoveNow(c.mouseX, c.mouseY);
    ASSERT_TRUE(DrawnAfter(1500, c.panel, c.name));
    const platform::IntRect text = PanelOf(c.panel)->GetTooltip()->BoundingRect();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(UI::Tooltip::FrameAround(text), c.frame);
  }
}

TEST_F(PanelTooltipTest, NoTooltipWhenPreventedWithoutTextOrOverALabel) {
  // (160, 70) is the middle of Title, which covers (110, 60) to (210, 80) in the parent. Sound, at
  // (150, 130), was added without tooltipText.
  struct Case {
    const char* what;
    int32_t x, y;
    bool prevented;
  } cases[] = {
      {"prevented", 150, 100, true},
      {"a control without tooltip text", 150, 130, false},
      {"a label never becomes hot", 160, 70, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Move(350, 300);  // the bare background: nothing hot
    // Each row sets the switch anew, between leaving the controls and the next hover, so the true
    // of the first row does not explain the missing tooltip in the others.
    manager.TooltipsPrevented() = c.prevented;
    MoveNow(c.x, c.y);
    EXPECT_FALSE(DrawnAfter(1500));
  }
}

TEST_F(PanelTooltipTest, ThePointerOnTheTooltipHidesItUntilAnotherControlIsHovered) {
  ASSERT_EQ(Run(kTooltipPanels), "");
  ASSERT_EQ(Run("main:AddButton{ name = 'Low', onScreen = Rect(10, 250, 90, 290), tooltipText = 'T' }"), "");
  ASSERT_TRUE(PanelOf("foot")->TakeAction(
      ActionContext(Action(Event::EngineCommand, Action::SetValue, "Foot", "Engine"), 30.0)));
  // Over Low at (150, 320), the tooltip ("Tip:T", 35 by 12) covers (170,
  // 302) to (205, 314) on screen. Over the whole screen's button at (300,
  // 200), it covers
  // (320, 182) to (390, 194) on screen; on the scrolled foot panel at
  // (50, 560), (70, 542) to (140, 554) on screen (32 to 44 in its content).
  // Each second point is over the same button as the first.
  struct Case {
    const char* panel;
    const char* name;
    int32_t x, y;
    bool drawn;
  } cases[] = {
      {"main", "Main", 171, 303, false},     {"main", "Main", 185, 315, true},
      {"screen", "Screen", 320, 182, false}, {"screen", "Screen", 389, 193, false},
      {"screen", "Screen", 355, 188, false}, {"screen", "Screen", 319, 188, true},
      {"screen", "Screen", 390, 188, true},  {"screen", "Screen", 355, 181, true},
      {"screen", "Screen", 355, 194, true},  {"foot", "Foot", 70, 542, false},
      {"foot", "Foot", 139, 553, false},     {"foot", "Foot", 100, 555, true},
      {"foot", "Foot", 100, 541, true},
  };
  const platform::IntPoint start[] = {{150, 320}, {300, 200}, {50, 560}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    // The index has to follow the order of `start`: main begins over Low, screen over All, and
    // foot over Deck.
    const platform::IntPoint from = start[std::string(c.panel) == "main" ? 0 : std::string(c.panel) == "screen" ? 1 : 2];
    Move(-50, -50);  // off every panel: nothing hot
    MoveNow(from.x, from.y);
    ASSERT_TRUE(DrawnAfter(1500, c.panel, c.name));
    // The count goes on from 1500 here, so the next frame comes 100 ms later, too soon for a new
    // delay to have passed. A tooltip seen in that frame is therefore the one already showing.
    Move(c.x, c.y);
    EXPECT_EQ(DrawnAfter(1600, c.panel, c.name), c.drawn);
    EXPECT_EQ(DrawnAfter(3000, c.panel, c.name), c.drawn) << "hidden until the hovered control changes";
  }
}

// ---- scroll panels ---------------------------------------------------------------------

class ScrollPanelTest : public UI::testing::PanelFixture {
 protected:
  // The four rows are given the same rectangle and are placed by the layout. Each is as wide as
  // the panel, so they lie one below another and begin at 0, 30, 60 and 90.
  void SetUp() override {
    ASSERT_EQ(Run(R"(
      events = {}
      list = Panel:Scroll{ scrollBarName = 'Bar', scrollPixels = 10, layout = { primaryOrder = 'leftToRight' } }
      list:AddBg{ name = 'List', onScreen = Rect(0, 0, 100, 95) }
      for i = 1, 4 do list:AddButton{ name = 'Row' .. i, onScreen = Rect(0, 0, 100, 30), tooltipText = 'ROW' } end)"),
              "");
  }
  // The cast holds because SetUp makes `list` with Panel:Scroll; PanelOf answers the base type.
  UI::ScrollPanel& List() { return static_cast<UI::ScrollPanel&>(*PanelOf("list")); }
  // The sender matters to the panel: a value from "Engine" is passed on to the scroll bar, while
  // one from "Bar" came from the scroll bar itself.
  bool SetValue(double value, const char* sender) {
    return List().TakeAction(ActionContext(Action(Event::EngineCommand, Action::SetValue, "List", sender), value));
  }
};

TEST_F(ScrollPanelTest, SetValueScrollsToTheNearestStepAndTellsTheScrollBar) {
  // The offsets fit adding half a step, 5, and then dropping what is left over a multiple of 10,
  // towards zero: 14 becomes 19 and gives 10, 15 gives 20, -14 becomes -9 and gives 0, -16 becomes
  // -11 and gives -10. The huge value ends at 2147483640, the largest multiple of 10 in a signed
  // 32-bit number.
  struct Case {
    double value;
    int32_t offset;
  } cases[] = {{14, 10}, {15, 20}, {-14, 0}, {-16, -10}, {0, 0}, {1e300, 2147483640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    manager.seen.clear();
    EXPECT_TRUE(SetValue(c.value, "Engine"));
    EXPECT_EQ(List().GetScrollOffset(), c.offset);
    ASSERT_EQ(manager.seen.size(), 1u);
    EXPECT_EQ(manager.seen[0].GetType(), Action::SetValue);
    EXPECT_STREQ(manager.seen[0].GetVictim(), "Bar");
    // The scroll bar is told the value before it is fitted to a step: for 14 it hears 14, although
    // the offset becomes 10.
    EXPECT_EQ(manager.seen[0].GetValue(), c.value) << "the value as it came";
  }
  manager.seen.clear();
  EXPECT_TRUE(SetValue(30, "Bar"));
  EXPECT_EQ(List().GetScrollOffset(), 30);
  EXPECT_TRUE(manager.seen.empty()) << "the scroll bar's own value is not sent back";
}

TEST_F(ScrollPanelTest, TheContentHeightGrowsToWholeStepsAndTheWheelScrollsByThem) {
  // Four rows of 30 are 120 high: 25 past the bottom at 95, grown to 30 (125).
  manager.seen.clear();
  List().Layout();
  ASSERT_EQ(Seen(Action::Expand), Strings{"Bar  List 125"});
  manager.seen.clear();
  // The amount 3 times the step of 10 gives 30, which goes to the scroll bar with a minus sign for
  // this direction.
  EXPECT_TRUE(Dispatch([](UI::EventHandler& h) { return h.OnMouseScroll({50, 50}, false, 3); }));
  EXPECT_EQ(Seen(static_cast<Action::Type>(14)), Strings{"Bar  List -30"});
  manager.seen.clear();
  EXPECT_FALSE(Dispatch([](UI::EventHandler& h) { return h.OnMouseScroll({150, 50}, false, 3); }))
      << "outside the panel";
  // The same point was taken while the panel was shown, so the refusal that follows comes from
  // hiding it.
  List().SetVisible(false);
  EXPECT_FALSE(Dispatch([](UI::EventHandler& h) { return h.OnMouseScroll({50, 50}, false, 3); }));
  EXPECT_TRUE(manager.seen.empty());
}

TEST_F(ScrollPanelTest, OnlyTheLayoutsCarrierSpeaksForThePanel) {
  // A scroll bar that is no control of the panel's map (a list box's own).
  UI::testing::TestLabel stranger(&List(), UI::ControlBase::kScrollBar);
  manager.seen.clear();
  // The sender has the type of a scroll bar and the list as its parent, yet neither event is taken
  // and no request goes out. Type and parent are not enough to speak for the panel.
  EXPECT_FALSE(List().HandleEvent(Event::ScrollBarValueChanged, 0, &stranger));
  EXPECT_FALSE(List().HandleEvent(Event::ButtonClicked, 0, &stranger));
  EXPECT_TRUE(manager.seen.empty());
}

TEST_F(ScrollPanelTest, AControlOnlyPartlyShownHasNoTooltip) {
  // Scrolled by 20, the panel of height 95 shows the content from 20 to 115. Row 1 (0 to 30) loses
  // its top and row 4 (90 to 120) its foot, while rows 2 and 3 are shown whole.
  SetValue(20, "Bar");  // rows 1 and 4 are cut by the panel's edges
  manager.seen.clear();
  Move(50, 20);  // row 2 (30..60 in content space)
  // The request for text is the sign that a tooltip was prepared. The pointer's y of 20 is 40 in
  // the content, inside row 2; the y of 5 further down is 25, inside the visible part of row 1,
  // and asks for nothing.
  EXPECT_EQ(Seen(Action::GetText).size(), 1u);
  manager.seen.clear();
  Move(50, 5);  // row 1 (0..30), shown from 20 on
  EXPECT_TRUE(Seen(Action::GetText).empty());
}

}  // namespace

namespace {

// The same panel made of the library's own kinds, with a number label.
class LibraryPanelTest : public PanelTest {
 protected:
  LibraryPanelTest() : PanelTest(UI::StandardPanelKinds()) {}
};

// The clicks and expected results are the ones used with the test kinds, so a library control that
// fires twice, or takes a click differently, is found here.
TEST_F(LibraryPanelTest, InputThroughTheHandlerTreeFiresEachEventOnce) { ExpectEachClickFiresOnce(); }

TEST_F(LibraryPanelTest, ANumberLabelAsksForBothItsTexts) {
  ASSERT_EQ(Run("main:AddVarStatic{ name = 'Money', onScreen = Rect(10, 200, 200, 220), preText = 'PRE',"
                " postText = 'POST', preDecimal = 3 }"),
            "");
  // The value tells which text is wanted: 1 for the one before the number and 2 for the one after
  // it, where a plain label sends 0. Title's request is still in the list because nothing has
  // cleared it since SetUp.
  EXPECT_EQ(Seen(Action::GetText),
            (Strings{"Engine_Autotext Title TITLE_KEY 0", "Engine_Autotext Money PRE 1", "Engine_Autotext Money POST 2"}));
  EXPECT_TRUE(manager.TakeAction(Action::SetValue, "money", 7.0));
}

// The library's own kinds behind the adders.
class LibraryKindsTest : public UI::testing::PanelFixture {
 protected:
  LibraryKindsTest() : PanelFixture(UI::StandardPanelKinds()) {}
};

TEST_F(LibraryKindsTest, BuildAPanelOfLabelsSliderScrollBarAndListBoxInRows) {
  ASSERT_EQ(Run(R"(
    main = Panel:Regular{ layout = { primaryOrder = 'leftToRight', offset = Point(5, 5), border = Rect(10, 10, 10, 10) } }
    main:AddBg{ name = 'Main', onScreen = Rect(100, 50, 300, 350), overlay = { ovl = 'bg.png', source = Rect(0, 0, 200, 300) } }
    for _, name in ipairs{ 'A', 'B', 'C' } do
      main:AddStatic{ name = name, onScreen = Rect(0, 0, 80, 20), text = name .. '_KEY', tooltipText = 'TIP' }
    end
    main:AddSlider{ name = 'Volume', onScreen = Rect(0, 0, 180, 20), min = 0, max = 10 }
    main:AddScrollBar{ name = 'Bar', onScreen = Rect(0, 0, 16, 100) }
    main:AddListBox{ name = 'List', onScreen = Rect(0, 0, 150, 100), scrollBar = { name = 'ListBar' } })"),
            "");
  UI::Panel& main = *PanelOf("main");
  // The six are three labels, the slider, the scroll bar and the list box. ListBar belongs to its
  // list, and the background and the tooltip are reached through functions of their own.
  ASSERT_EQ(main.Controls().size(), 6u);
  std::vector<platform::IntPoint> corners;
  for (const auto& [id, control] : main.Controls())
    corners.push_back({control->BoundingRect().left, control->BoundingRect().top});
  // The border leaves x from 10 to 190, with gaps of 5. B follows A at 10 + 80 + 5 = 95; C would
  // end at 260 and starts a new row at 10 + 20 + 5 = 35. Volume does not fit beside C and goes to
  // 60, and Bar does not fit beside Volume and goes to 85. List begins at 10 + 16 + 5 = 31 and
  // ends at 181, so it stays in Bar's row.
  EXPECT_EQ(corners, (std::vector<platform::IntPoint>{{10, 10}, {95, 10}, {10, 35}, {10, 60}, {10, 85}, {31, 85}}));
  ASSERT_NE(main.GetTooltip(), nullptr);
  EXPECT_EQ(main.GetTooltip()->GetName(), "MainTooltip");
  EXPECT_EQ(main.GetBackgroundControl()->BoundingRect(), (platform::IntRect{0, 0, 200, 300}));
  // The tooltip texts are not among these requests: they are asked for when the pointer comes over
  // a control.
  EXPECT_EQ(Seen(Action::GetText).size(), 3u) << "each label asks for its text";
  // The tooltip answers "setValue" from the flags: the manager's switch.
  EXPECT_TRUE(manager.TakeAction(Action::SetValue, "MainTooltip", 1.0));
  EXPECT_TRUE(manager.TooltipsPrevented());
}

// Panels drawn through a recording device.
class DrawnLibraryKindsTest : public LibraryKindsTest {
 protected:
  // The members are built before this body runs, so the sprite and the loader can be handed over
  // here, ahead of the scripts that make panels with pictures.
  DrawnLibraryKindsTest() { manager.Init(sprite, &loader); }
  // The pictures one frame of the panel draws.
  std::vector<platform::gfx::recording::SpriteDrawn> Frame(const UI::Panel& panel) {
    // The device keeps the calls of earlier frames, so the count before drawing marks where this
    // frame's pictures begin, and the older ones are cut off.
    const size_t before = device.CallsOf<platform::gfx::recording::SpriteDrawn>().size();
    panel.Render();
    auto drawn = device.CallsOf<platform::gfx::recording::SpriteDrawn>();
    drawn.erase(drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(before));
    return drawn;
  }

  UI::testing::FakeUiClock clock;
  // Members are initialised in the order they are declared, and the sprite and the loader are both
  // built on the device, so it has to stand before them.
  platform::gfx::recording::RecordingDevice device;
  UITesting::DeviceSpriteBackend sprite{device};
  UI::testing::AnyPictureLoader loader{device};
};

TEST_F(DrawnLibraryKindsTest, AListBoxsScrollBarHoldingTheFocusIsDrawnOnceByItsList) {
  // The list at (10, 40)-(230, 144) of a panel at (100, 50); its scroll bar's
  // down arrow at (210, 132)-(228, 142), that is (310, 182) in the parent.
  ASSERT_EQ(Run(R"(
    main = Panel:Regular{}
    main:AddBg{ name = 'Main', onScreen = Rect(100, 50, 400, 350) }
    main:AddButton{ name = 'Go', onScreen = Rect(10, 10, 60, 30), overlay = { ovl = 'go', source = Rect(0, 0, 50, 20) } }
    main:AddListBox{ name = 'List', onScreen = Rect(10, 40, 230, 144), overlay = { ovl = 'list', source = Rect(0, 0, 64, 32) },
      selected = { overlay = { ovl = 'bar', source = Rect(0, 0, 200, 21) } },
      scrollBar = { name = 'ListBar', onScreen = Rect(210, 42, 228, 142),
                    overlay = { ovl = 'track', source = Rect(0, 0, 18, 80) },
                    upArrow = { overlay = { ovl = 'up', source = Rect(0, 0, 18, 10) } },
                    downArrow = { overlay = { ovl = 'down', source = Rect(0, 0, 18, 10) } },
                    handle = { overlay = { ovl = 'thumb', source = Rect(0, 0, 18, 10) } } } })"),
            "");
  for (int i = 0; i < 12; ++i) manager.TakeAction(Action::AddText, "List", 0.0, "Row");
  UI::Panel& main = *PanelOf("main");
  // Controls are numbered from 1 in the order they were added, so Go is 1 and List is 2. The cast
  // to a reference throws if another kind of control is found there.
  auto& list = dynamic_cast<UI::ListBox&>(*main.FindControl(2));
  const size_t unfocused = Frame(main).size();
  ASSERT_GT(unfocused, 4u) << "the button, the list and its scroll bar's parts";

  // (315, 186) is (215, 136) in the panel, inside the down arrow. No button-up is sent, so the
  // arrow is still held when the next frame is counted.
  ASSERT_TRUE(Dispatch([](UI::EventHandler& h) { return h.OnLButtonDown({315, 186}, false); }));
  ASSERT_TRUE(list.GetScrollBar().HasFocus()) << "a held arrow holds the focus";
  // The frame before the press is the measure: if the panel also drew the focused scroll bar by
  // itself, its pictures would be added to the count.
  EXPECT_EQ(Frame(main).size(), unfocused) << "the scroll bar is drawn once, by its list";

  // Hiding the list takes the focus from its scroll bar.
  EXPECT_TRUE(manager.TakeAction(Action::Hide, "List", 0.0));
  // The focus was on the scroll bar inside the list and not on the list itself, so hiding has to
  // reach inward; otherwise a control that is no longer shown would keep the focus.
  EXPECT_FALSE(list.GetScrollBar().HasFocus());
  EXPECT_EQ(UI::QVFocus::GetFocusedControl(), nullptr);
}

// Two panels whose callbacks run code the test gives them: Main (at
// (100, 50)) with the button Go at (110, 60)-(190, 80) and a list box whose
// scroll bar has a callback of its own, and Other.
constexpr const char* kTeardownPanels = R"(
events = {}
whenClicked, whenShown = '', ''
local function log(name) return function(event) events[#events + 1] = name .. ' ' .. event end end
main = Panel:Regular{}
main:AddBg{ name = 'Main', onScreen = Rect(100, 50, 400, 350), onEvent = function(event)
  log('Main')(event)
  if event == 'show' then assert(loadstring(whenShown))() end
end }
main:AddButton{ name = 'Go', onScreen = Rect(10, 10, 90, 30), onEvent = function(event)
  log('Go')(event)
  if event == 'default' then assert(loadstring(whenClicked))() end
end }
main:AddListBox{ name = 'List', onScreen = Rect(10, 40, 150, 140), onEvent = log('List'),
                 scrollBar = { name = 'ListBar', onScreen = Rect(130, 40, 150, 140), onEvent = log('ListBar') } }
other = Panel:Regular{}
other:AddBg{ name = 'Other', onScreen = Rect(500, 50, 600, 150) }
other:AddButton{ name = 'OtherGo', onScreen = Rect(0, 0, 50, 20), onEvent = log('OtherGo') }
)";

TEST_F(LibraryKindsTest, ACallbackMayTearDownWhatIsDispatchingItOrSendToItsOwnPanel) {
  struct Case {
    const char* name;
    const char* whenClicked;
    const char* whenShown;
    size_t panelsAfter;
    Strings events;
  };
  // A row gives the Lua code for the click on Go and for the show of Main, the number of the two
  // panels that remain, and the events. Go logs its event before it runs the code, so "Go default"
  // is there even where the code destroys Go. ListBar has a callback too, but hears nothing when
  // its panel is hidden or moved.
  const Case cases[] = {
      {"its own panel", "Destroy('Main')", "", 1, {"Go default"}},
      {"its own panel, then a collection", "Destroy('Main') collectgarbage() collectgarbage()", "", 1,
       {"Go default"}},
      {"itself", "Destroy('Go')", "", 2, {"Go default"}},
      {"another control of its panel", "Destroy('List')", "", 2, {"Go default"}},
      {"another panel", "Destroy('Other')", "", 1, {"Go default"}},
      {"the whole UI", "ResetUI() collectgarbage()", "", 0, {"Go default"}},
      {"its panel hidden", "Send('hide', 'Main')", "", 2, {"Go default", "Main hide", "Go hide", "List hide"}},
      {"its panel moved", "Send('setLocation', 'Main', 0)", "", 2,
       {"Go default", "Main setLocation", "Go setLocation", "List setLocation"}},
      // Each show shows again, until the script's call depth runs out.
      {"its panel shown from its own show", "Send('show', 'Main')", "Send('show', 'Main')", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one manager and one Lua state, so the panels left by the row before are
    // removed first.
    manager.ResetUI();
    ASSERT_EQ(Run(kTeardownPanels), "");
    // The long brackets let the code contain quotes without escapes. The callbacks read these two
    // globals when their event comes, so it is soon enough to set them after the panels are built.
    ASSERT_EQ(Run(std::string("whenClicked, whenShown = [[") + c.whenClicked + "]], [[" + c.whenShown + "]]"), "");
    TakeEvents();
    warnings().clear();
    // (150, 70) is the centre of Go, and index 1 is the click itself. The button-up is not
    // checked, since its result depends on what the callback has left standing.
    EXPECT_TRUE(Click(150, 70)[1]) << "the click is taken";
    Strings events = WithoutLayout(TakeEvents());
    // An empty list marks the row without an exact count: the callback for Main's show sends
    // another show from inside itself, so the number of events depends on how deep the calls may
    // go.
    if (c.events.empty()) {
      EXPECT_GT(events.size(), 10u) << "the shows ran deep";
      EXPECT_FALSE(warnings().empty()) << "and ended in a script error";
    } else {
      EXPECT_EQ(events, c.events);
    }
    EXPECT_EQ(manager.PanelCount(), c.panelsAfter);
    // Whatever is left takes input and draws as before.
    Move(150, 100);
    // A control that is gone but still held as hovered, focused or due for drawing would be used
    // by one of these steps. The snapshot can contain empty entries, which is why each handler is
    // tested before it draws.
    Click(250, 100);
    Dispatch([](UI::EventHandler& h) { return h.OnKeyDown('A', 0); });
    for (const UI::EventHandler* handler : UI::HandlerSnapshot::FrontToBack())
      if (handler) handler->Render();
  }
}

TEST_F(LibraryKindsTest, APanelMadeInACoroutineCallsItsScriptsInTheStatesMainThreadOnceTheCoroutineIsGone) {
  struct Case {
    const char* name;
    bool mapped;  // the manager knows the state the coroutine belongs to
    const char* event;
  };
  const Case cases[] = {
      {"the state's own", true, "in the main thread default"},
      // The library alone keeps the coroutine's thread for the panel.
      {"no state known", false, "in a coroutine default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.ResetUI();
    // The first row gives the manager the fixture's own state and the second gives it none; the
    // text logged by CoGo tells which thread its callback then ran in.
    manager.home = c.mapped ? lua.L : nullptr;
    // The first resume stops at the yield with the panel made, and the second lets the coroutine
    // fail, so it is dead before it is collected. coroutine.running() answers nil in the main
    // thread, which makes the expression pick the second text. On its click CoGo destroys its
    // panel and then collects garbage from a new coroutine while the callback is still running.
    ASSERT_EQ(Run(R"(
      events = {}
      co = coroutine.create(function()
        local p = Panel:Regular{}
        p:AddBg{ name = 'CoPanel', onScreen = Rect(100, 50, 400, 350) }
        p:AddListBox{ name = 'CoList', onScreen = Rect(10, 40, 150, 140),
                      scrollBar = { name = 'CoBar', onScreen = Rect(130, 40, 150, 140), onEvent = function() end } }
        p:AddButton{ name = 'CoGo', onScreen = Rect(10, 10, 90, 30), onEvent = function(event)
          events[#events + 1] = (coroutine.running() and 'in a coroutine ' or 'in the main thread ') .. event
          if event == 'default' then
            Destroy('CoPanel')
            -- Collected from another thread: this one is not the running one.
            coroutine.wrap(function() collectgarbage() collectgarbage() end)()
          end
        end }
        coroutine.yield()
        error('the coroutine fails')
      end)
      assert(coroutine.resume(co))
      assert(not coroutine.resume(co))
      co = nil
      collectgarbage()
      collectgarbage())"),
              "");
    // Takes away CoGo's load event, which was logged while the coroutine was still building the
    // panel.
    TakeEvents();
    EXPECT_TRUE(Click(150, 70)[1]);
    EXPECT_EQ(TakeEvents(), Strings{c.event});
    EXPECT_EQ(manager.PanelCount(), 0u);
    // One more collection once the click is over and the panel is gone must also run through
    // without an error.
    EXPECT_EQ(Run("collectgarbage()"), "");
  }
  // The last row left the manager without a state, so it is given back before the fixture is torn
  // down.
  manager.home = lua.L;
}

}  // namespace
