/*
 * Drives a TestControl through loading, common actions, flashing and script events, in a dialog
 * with a fake host. ControlTest supplies the dialog, a Lua state and one control; tests that need
 * untouched state build a fresh one. FlashTest sets the colours by hand, so a flash advances by
 * the colour given and not by elapsed time, and the order of its reads matters.
 */
#include "qvui/controls/control.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvui/dialog/focus.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/testing/test_control.h"
#include "qvui/testing/value_types.h"

namespace {

using UI::Action;
using UI::ActionContext;
namespace Event = UI::Event;
using UI::testing::FakeDialogHost;
using UI::testing::TestControl;

class ControlTest : public UI::testing::ValueTypesTest {
 protected:
  ControlTest() : dialog(host), control(&dialog, &log) {}
  // The dialog forgets the control while both still exist; members die in reverse order, the
  // control before the dialog.
  ~ControlTest() override { dialog.RemoveControlRefs(&control); }

  // Loads the control from the table the expression makes; "" or the error.
  std::string LoadFrom(const std::string& table) {
    if (luaL_dostring(L, ("return " + table).c_str()) != 0) return std::string("script: ") + lua_tostring(L, -1);
    std::string error;
    try {
      control.Load(L, -1);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    lua_settop(L, 0);
    return error;
  }

  std::vector<std::string> log;
  FakeDialogHost host;
  UI::QVDialog dialog;
  TestControl control;
};

TEST_F(ControlTest, TablesWithoutTheCommonKeysRightAreRefused) {
  // Lua readily converts numbers to strings, so name = 7 shows that the loader checks the type.
  // The overlays with one key show that neither ovl nor source suffices alone.
  const UI::testing::ErrorCase cases[] = {
      {"{onScreen = R(0, 0, 10, 10)}", "Every control must have a name"},
      {"{name = 7}", "Every control must have a name"},
      {"{name = 'b', initialState = 'gone'}", "Panel's initialState must be \"normal\", \"disabled\" or \"hidden\""},
      {"{name = 'b', overlay = 'pic'}", "overlay field must be a table with 'ovl' and 'source' fields"},
      {"{name = 'b', overlay = {ovl = 'pic'}}", "overlay field must be a table with 'ovl' and 'source' fields"},
      {"{name = 'b', overlay = {source = R(0, 0, 1, 1)}}",
       "overlay field must be a table with 'ovl' and 'source' fields"},
      {"{name = 'b', onEvent = 'print'}", "onEvent field must be a function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TestControl fresh(&dialog, nullptr);
    ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.code).c_str()), 0);
    try {
      fresh.Load(L, -1);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.fragment);
    }
    lua_settop(L, 0);
  }
}

TEST_F(ControlTest, TheInitialStateWordSetsTheStateInAnyCase) {
  struct Case {
    const char* word;
    int32_t state;
    bool visible, enabled;
  };
  // Hidden leaves the control enabled and Disabled leaves it visible: the two flags are
  // independent.
  const Case cases[] = {
      {"normal", UI::Control::Normal, true, true},
      {"DISABLED", UI::Control::Disabled, true, false},
      {"Hidden", UI::Control::Hidden, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TestControl fresh(&dialog, nullptr);
    ASSERT_EQ(luaL_dostring(L, (std::string("return {name = 'b', initialState = '") + c.word + "'}").c_str()), 0);
    fresh.Load(L, -1);
    lua_settop(L, 0);
    EXPECT_EQ(fresh.GetInitialState(), c.state);
    EXPECT_EQ(fresh.GetVisible(), c.visible);
    EXPECT_EQ(fresh.GetEnabled(), c.enabled);
  }
}

TEST_F(ControlTest, LoadingPlacesTheControlAndStoresTheAutotextRequest) {
  ASSERT_EQ(LoadFrom("{name = 'Ok', onScreen = R(10, 20, 60, 45), text = 'OK_KEY', tooltipText = 'OK_TIP',"
                     " overlay = {ovl = 'button.png', source = R(0, 0, 50, 25)}}"),
            "");
  EXPECT_EQ(control.GetName(), "Ok");
  EXPECT_EQ(control.BoundingRect(), (platform::IntRect{10, 20, 60, 45}));
  // The left and top edges belong to the control, the right edge does not: x = 60 misses although
  // y = 30 lies inside.
  EXPECT_TRUE(control.ContainsPoint(10, 20));
  EXPECT_FALSE(control.ContainsPoint(60, 30));
  EXPECT_EQ(control.TooltipText(), "OK_TIP");
  ASSERT_EQ(control.Elements().size(), 1u);
  EXPECT_EQ(control.Elements()[0]->image, "button.png");
  EXPECT_EQ(control.Elements()[0]->source, (platform::IntRect{0, 0, 50, 25}));
  // The text key becomes a stored request instead of being resolved during the load; tooltipText
  // is kept as given and adds no second action.
  ASSERT_EQ(control.StoredActions().size(), 1u);
  const ActionContext& request = control.StoredActions()[0];
  EXPECT_EQ(request.GetCause(), Event::LoadObject);
  EXPECT_EQ(request.GetType(), Action::GetText);
  EXPECT_STREQ(request.GetVictim(), "Engine_Autotext");
  EXPECT_STREQ(request.GetSender(), "Ok");
  EXPECT_EQ(request.GetText(), "OK_KEY");
  EXPECT_EQ(request.GetValue(), 0.0);

  // A control without "text" asks for none; its element has no picture.
  TestControl plain(&dialog, nullptr);
  ASSERT_EQ(luaL_dostring(L, "return {name = 'p'}"), 0);
  plain.Load(L, -1);
  EXPECT_TRUE(plain.StoredActions().empty());
  ASSERT_EQ(plain.Elements().size(), 1u);
  EXPECT_EQ(plain.Elements()[0]->image, "");
}

TEST_F(ControlTest, ExtraOverlaysKeepTheirPlacesWhetherGivenOrNot) {
  ASSERT_EQ(luaL_dostring(L, "return {name = 'c', check = {ovl = 'tick.png', source = R(1, 2, 3, 4)}}"), 0);
  control.Load(L, -1);
  // The missing key still takes element 1, after element 0 from the load, so "check" lands at
  // element 2 in the order of the calls.
  control.LoadOverlay(L, -1, "uncheck");
  control.LoadOverlay(L, -1, "check");
  ASSERT_EQ(control.Elements().size(), 3u);
  EXPECT_EQ(control.Elements()[1]->image, "");
  EXPECT_EQ(control.Elements()[2]->image, "tick.png");
  EXPECT_EQ(control.Elements()[2]->source, (platform::IntRect{1, 2, 3, 4}));
  // A value of the wrong type throws before anything is appended, hence the count of 3 afterwards.
  lua_pushnumber(L, 3);
  lua_setfield(L, -2, "bad");
  EXPECT_THROW(control.LoadOverlay(L, -1, "bad"), std::runtime_error);
  EXPECT_EQ(control.Elements().size(), 3u);
}

TEST_F(ControlTest, CommonActionsChangeTheControlTheyAreAddressedTo) {
  ASSERT_EQ(LoadFrom("{name = 'Lamp'}"), "");
  struct Step {
    Action::Type type;
    const char* victim;
    bool taken;
    bool visible, enabled;
  };
  // The steps build on each other with one control, so reordering them changes the expected flags.
  // The refusals differ in cause: Lantern is another name, while SetText reaches the right name
  // but is no common action. Both must leave the flags as the step before left them.
  const Step steps[] = {
      {Action::Hide, "lamp", true, false, true},
      {Action::ToggleHidden, "LAMP", true, true, true},
      {Action::ToggleHidden, "Lamp", true, false, true},
      {Action::Show, "Lamp", true, true, true},
      {Action::Disable, "Lamp", true, true, false},
      {Action::ToggleDisabled, "Lamp", true, true, true},
      {Action::Hide, "Lantern", false, true, true},
      {Action::SetText, "Lamp", false, true, true},
      {Action::ToggleDisabled, "Lamp", true, true, false},
      {Action::Enable, "Lamp", true, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.type) + " to " + s.victim);
    EXPECT_EQ(control.TakeAction(ActionContext(Action(Event::Default, s.type, s.victim, "x"))), s.taken);
    EXPECT_EQ(control.GetVisible(), s.visible);
    EXPECT_EQ(control.GetEnabled(), s.enabled);
  }
}

TEST_F(ControlTest, HidingOrDisablingAFocusedControlClearsTheFocus) {
  for (Action::Type type : {Action::Hide, Action::Disable}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(LoadFrom("{name = 'f'}"), "");
    // The round before may have left the control hidden, and CanHaveFocus needs both flags.
    control.SetVisible(true), control.SetEnabled(true);
    ASSERT_TRUE(dialog.RequestFocus(&control));
    control.TakeAction(ActionContext(Action(Event::Default, type, "f", "")));
    EXPECT_EQ(UI::QVFocus::GetFocusedControl(), nullptr);
    EXPECT_FALSE(control.HasFocus());
  }
}

// Steps a flashing control: element 0's current colour is set to a state's
// colour, then the render state is read.
class FlashTest : public ControlTest {
 protected:
  static constexpr uint32_t kNormal = 0xFFFFFFFF, kOver = 0xFFFF0000, kDisabled = 0x80808080;

  FlashTest() {
    LoadFrom("{name = 'f'}");
    auto& colors = control.Elements()[0]->imageColors;
    colors.Set(kNormal, kDisabled, 0);
    colors.SetByState(QVUI_STATE_MOUSEOVER, kOver);
  }
  void Flash(double value) {
    control.TakeAction(ActionContext(Action(Event::Default, Action::BeginFlash, "f", ""), value));
  }
  // Changes the flash as well as reading it: kOver ends the mouseOver phase, and kDisabled ends
  // the disabled phase and takes one from a finite count.
  QVUI_CONTROL_STATE At(uint32_t argb) {
    control.Elements()[0]->imageColors.SetCurrent(UI::ColorValue::FromArgb(argb));
    return control.GetRenderState();
  }
  // Runs whole cycles (reaching mouseOver, then disabled); the cycles done
  // before the control stops flashing, up to `limit`.
  int Cycles(int limit) {
    int cycles = 0;
    // The probe with kNormal matches neither turning colour, so it tests for the end without
    // advancing the flash. The limit is checked first and stops an endless flash.
    while (cycles < limit && At(kNormal) != QVUI_STATE_NORMAL) {
      EXPECT_EQ(At(kOver), QVUI_STATE_MOUSEOVER);
      EXPECT_EQ(At(kNormal), QVUI_STATE_DISABLED) << "fading toward disabled";
      EXPECT_EQ(At(kDisabled), QVUI_STATE_DISABLED);
      ++cycles;
    }
    return cycles;
  }
};

TEST_F(FlashTest, AFlashRunsItsCountOfCyclesOrUntilEnded) {
  struct Case {
    double value;
    int cycles;  // 100: still flashing after 100
  };
  const Case cases[] = {{3, 3}, {1.9, 1}, {0, 100}, {-2, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Flash(c.value);
    EXPECT_EQ(Cycles(100), c.cycles);
    control.TakeAction(ActionContext(Action(Event::Default, Action::EndFlash, "f", "")));
    EXPECT_EQ(At(kOver), QVUI_STATE_NORMAL);
  }
}

TEST_F(FlashTest, ASecondBeginChangesTheCountWithoutRestartingThePhase) {
  Flash(1);
  ASSERT_EQ(At(kOver), QVUI_STATE_MOUSEOVER);  // now fading toward disabled
  // The count of 1 is still running, so it becomes 2 and the phase stays on its way to disabled:
  // the same kOver that gave mouseOver now gives disabled. Reaching kDisabled then leaves 1, the
  // one cycle still to run.
  Flash(2);
  EXPECT_EQ(At(kOver), QVUI_STATE_DISABLED);
  EXPECT_EQ(At(kDisabled), QVUI_STATE_DISABLED);
  EXPECT_EQ(control.FlashCount(), 1);
  EXPECT_EQ(Cycles(10), 1);
}

TEST_F(FlashTest, AControlInADisabledDialogRendersDisabled) {
  Flash(3);
  dialog.SetEnabled(false);
  // The dialog's state is tested before the flash, so reads made meanwhile use up no cycle and
  // turn no phase: the count stays 3 and the flash resumes with mouseOver.
  EXPECT_EQ(At(kOver), QVUI_STATE_DISABLED);
  EXPECT_EQ(control.FlashCount(), 3);
  dialog.SetEnabled(true);
  EXPECT_EQ(At(kOver), QVUI_STATE_MOUSEOVER);
}

std::vector<std::string> warnings;
void RecordWarning(const char*, const char* message) { warnings.emplace_back(message); }

TEST_F(ControlTest, OnEventGetsTheEventNameValueAndTextAndSurvivesAnError) {
  // The handler is a global so that the table in the next chunk can name it. It records the call
  // before raising the error, so the failing call is listed too.
  ASSERT_EQ(Run("calls = {}\n"
                "handler = function(event, value, text)\n"
                "  calls[#calls + 1] = tostring(event) .. ' ' .. value .. ' ' .. text\n"
                "  if text == 'boom' then error('broken handler') end\n"
                "  return value > 0\n"
                "end"),
            "");
  ASSERT_EQ(LoadFrom("{name = 'b', onEvent = handler}"), "");
  ASSERT_TRUE(control.HasOnEvent());
  warnings.clear();
  Lua::SetReporters(nullptr, &RecordWarning);
  struct Step {
    Event::Type event;
    double value;
    const char* text;
    bool result;
    const char* call;
  };
  // The third step is false despite its value of 2, because the error takes the place of a result;
  // the fourth shows that the handler stays in use. The second is false by the handler's own
  // answer and adds no warning.
  const Step steps[] = {
      {Event::ButtonClicked, 1, "", true, "default 1 "},
      {Event::MouseEnter, 0, "hi", false, "mouseEnter 0 hi"},
      {Event::ButtonClicked, 2, "boom", false, "default 2 boom"},
      {Event::ShowObject, 5, "again", true, "show 5 again"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.call);
    const int top = lua_gettop(L);
    EXPECT_EQ(control.CallOnEvent(s.event, s.value, s.text, L), s.result);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(Eval("calls[#calls]"), s.call);
  }
  // Reset before the ASSERT, which on failure would leave the test with the recorder still
  // installed.
  Lua::SetReporters(nullptr, nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Error calling Control onEvent function: test:4: broken handler");

  // Three ways to have nothing to call: no onEvent loaded, no state, and a released function.
  TestControl silent(&dialog, nullptr);
  EXPECT_FALSE(silent.CallOnEvent(Event::ButtonClicked, 1, "", L));
  EXPECT_FALSE(control.CallOnEvent(Event::ButtonClicked, 1, "", nullptr)) << "no state, no call";
  control.ReleaseScript(L);
  EXPECT_FALSE(control.CallOnEvent(Event::ButtonClicked, 1, "", L)) << "released";
}

}  // namespace
