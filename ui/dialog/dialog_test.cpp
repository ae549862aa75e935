/*
 * Drives a dialog and the program-wide focus with a fake host and test controls that write what
 * they receive to a text log, then compares that log and the return values with what is expected.
 * Most tests build a DialogFixture, act on its dialog and read the log; table-driven ones build a
 * fresh dialog for each case, so that focus and hot state don't leak between rows. The focus is
 * shared by all dialogs, so no test may leave one alive: a later test starts by expecting no focus
 * instance.
 */
#include "qvui/dialog/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "qvui/dialog/focus.h"
#include "qvui/dialog/ui_time.h"
#include "qvui/testing/test_control.h"

namespace {

using UI::QVDialog;
using UI::QVFocus;
using UI::testing::FakeDialogHost;
using UI::testing::TestControl;
using Log = std::vector<std::string>;

// A dialog at (100, 50), 200 by 100, with controls of the given ids placed
// in a row, 20 by 20 each, 30 apart from (10, 10).
struct DialogFixture {
  // With ids {7, 2} control 7 spans x 10 to 30 and control 2 spans x 40 to 60 in dialog space;
  // position follows the order given, not the identifier. Each control is initialised before the
  // next is added, which the index test relies on.
  explicit DialogFixture(std::vector<int32_t> ids) : dialog(host) {
    dialog.SetRect({100, 50, 300, 150});
    int32_t x = 10;
    for (int32_t id : ids) {
      auto control = std::make_unique<TestControl>(&dialog, &log);
      control->Place(x, 10, 20, 20);
      x += 30;
      dialog.AddControl(control.get(), id);
      dialog.InitControl(control.get());
      controls.push_back(std::move(control));
    }
    // Setting up may already have logged something; tests compare the whole log, so it has to
    // start empty.
    log.clear();
  }
  // Runs before any member is destroyed, so the dialog and the controls are both still alive for
  // these calls.
  ~DialogFixture() {
    for (auto& control : controls) dialog.RemoveControlRefs(control.get());
  }
  // The cast holds because the fixture adds nothing but TestControls. The identifier must be one
  // given to the constructor, as at() throws for others.
  TestControl& Id(int32_t id) { return *static_cast<TestControl*>(dialog.Controls().at(id)); }
  // Reads the shared focus, so it can also return the identifier of a control in another dialog;
  // -1 means that nothing is focused.
  int32_t FocusedId() const {
    UI::ControlBase* focused = QVFocus::GetFocusedControl();
    return focused ? focused->GetId() : -1;
  }

  // The order of these members matters: destruction runs backward, so the controls go first, then
  // the dialog they point to, then the host the dialog was built on, and last the log the controls
  // write to.
  Log log;
  FakeDialogHost host;
  QVDialog dialog;
  std::vector<std::unique_ptr<TestControl>> controls;
};

// Leaves points as they are, so only the dialog's corner is subtracted: (115, 65) becomes (15,
// 15), inside the fixture's first control.
const platform::Matrix kIdentity;

// The last case combines both rules: going backward from 3, control 2 is disabled and passed over,
// and the search wraps to 7.
TEST(QVDialogTest, TabCyclesTheFocusInIdentifierOrderSkippingControlsThatCannotHaveIt) {
  struct Case {
    const char* name;
    int32_t start;
    bool shift;
    int32_t disabled;  // 0: none
    int32_t hidden;    // 0: none
    int32_t expected;
  };
  // Added in the order 7, 2, 5, 3: the map orders them 2, 3, 5, 7.
  const Case cases[] = {
      {"forward", 2, false, 0, 0, 3},
      {"forward wraps to the first", 7, false, 0, 0, 2},
      {"backward", 5, true, 0, 0, 3},
      {"backward wraps to the last", 2, true, 0, 0, 7},
      {"skips a disabled control", 3, false, 5, 0, 7},
      {"skips a hidden control", 3, false, 0, 5, 7},
      {"backward skips and wraps", 3, true, 2, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogFixture f({7, 2, 5, 3});
    if (c.disabled) f.Id(c.disabled).SetEnabled(false);
    if (c.hidden) f.Id(c.hidden).SetVisible(false);
    // Disabling and hiding come before this, so the starting control gets the focus with the
    // others already in their final state.
    ASSERT_TRUE(f.dialog.RequestFocus(&f.Id(c.start)));
    f.host.shift = c.shift;
    EXPECT_TRUE(f.dialog.OnKey(platform::vk::kTab, 0));
    EXPECT_EQ(f.FocusedId(), c.expected);
    EXPECT_TRUE(f.Id(c.expected).HasFocus());
    EXPECT_FALSE(f.Id(c.start).HasFocus());
  }
}

// Two dialogs share the one focus. A dialog whose controls don't hold it must leave Tab alone and
// report the key as unused.
TEST(QVDialogTest, TabDoesNothingWhenTheFocusIsElsewhereOrNoOtherControlCanTakeIt) {
  DialogFixture mine({1, 2});
  DialogFixture other({1});
  ASSERT_TRUE(other.dialog.RequestFocus(&other.Id(1)));
  EXPECT_FALSE(mine.dialog.OnKey(platform::vk::kTab, 0));
  EXPECT_EQ(QVFocus::GetFocusedControl(), &other.Id(1));

  // The only other control is disabled: one round, the focus stays.
  ASSERT_TRUE(mine.dialog.RequestFocus(&mine.Id(1)));
  mine.Id(2).SetEnabled(false);
  // Cleared after the focus and the disabling have logged, so an empty log below proves that
  // control 1 was not made to lose the focus and take it again.
  mine.log.clear();
  // The key still counts as handled, although the focus found nowhere else to go.
  EXPECT_TRUE(mine.dialog.OnKey(platform::vk::kTab, 0));
  EXPECT_EQ(QVFocus::GetFocusedControl(), &mine.Id(1));
  EXPECT_TRUE(mine.log.empty());
}

// The index is not a position within the group. In the first case, buttons 1 (group a) and 2
// (group b) precede the checked button 3, giving 2, where counting only group a would give 1.
TEST(QVDialogTest, RadioGroupIndexCountsRadioButtonsOfAnyGroupBeforeTheCheckedOne) {
  struct Button {
    int32_t id;
    const char* group;
    bool checked;
    bool radio;
  };
  struct Case {
    const char* name;
    std::vector<Button> buttons;
    const char* group;
    int32_t expected;
  };
  const Case cases[] = {
      {"second of its group, after another group", {{1, "a", false, true}, {2, "b", false, true}, {3, "a", true, true}},
       "a", 2},
      {"group name in another case", {{1, "a", false, true}, {2, "B", true, true}}, "b", 1},
      {"nothing checked", {{1, "a", false, true}, {2, "a", false, true}}, "a", -1},
      {"unknown group", {{1, "a", true, true}}, "z", -1},
      {"other kinds are not counted", {{1, "a", false, false}, {2, "a", true, true}}, "a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDialogHost host;
    QVDialog dialog(host);
    std::vector<std::unique_ptr<TestControl>> controls;
    for (const Button& b : c.buttons) {
      // The null log means these controls record nothing; only their kind, group and checked flag
      // matter here.
      controls.push_back(std::make_unique<TestControl>(
          &dialog, nullptr, b.radio ? UI::ControlBase::kRadioButton : UI::ControlBase::kCheckBox));
      controls.back()->group = b.group;
      controls.back()->checked = b.checked;
      dialog.AddControl(controls.back().get(), b.id);
    }
    EXPECT_EQ(dialog.GetRadioGroupIndex(c.group), c.expected);
  }
}

// The group name matches whatever its case, so "ALPHA" reaches "Alpha". The check box carries the
// same group name but keeps its mark because of its kind.
TEST(QVDialogTest, ClearingARadioGroupUnchecksOnlyThatGroupsRadioButtons) {
  FakeDialogHost host;
  QVDialog dialog(host);
  TestControl a1(&dialog, nullptr, UI::ControlBase::kRadioButton), b1(&dialog, nullptr, UI::ControlBase::kRadioButton),
      box(&dialog, nullptr, UI::ControlBase::kCheckBox);
  a1.group = "Alpha", b1.group = "beta", box.group = "alpha";
  a1.checked = b1.checked = box.checked = true;
  dialog.AddControl(&a1, 1), dialog.AddControl(&b1, 2), dialog.AddControl(&box, 3);
  dialog.ClearRadioButtonGroup("ALPHA");
  EXPECT_FALSE(a1.checked);
  EXPECT_TRUE(b1.checked);
  EXPECT_TRUE(box.checked);
}

TEST(QVDialogTest, MouseMovesMakeTheControlUnderThePointHotInDialogSpace) {
  DialogFixture f({1, 2});
  // The controls still log the moves but decline them, and the dialog is expected to report each
  // move as not taken.
  for (auto& control : f.controls) control->takesMouse = false;
  // Points of the handler tree through a world transform that moves by
  // (5, 0): dialog space subtracts it, the rectangle's corner, and adds the
  // scroll offset.
  platform::Matrix world;
  world.m[3][0] = 5;
  f.dialog.SetScrollOffset(3);
  struct Step {
    platform::IntPoint point;
    int32_t hot;  // 0: none
    Log log;
  };
  const Step steps[] = {
      {{120, 62}, 1, {"1 move 15,15", "1 enter"}},  // (115-100, 62-50+3)
      {{150, 62}, 2, {"2 move 45,15", "1 leave", "2 enter"}},
      {{150, 80}, 0, {"2 leave"}},  // (45, 33): below the row
  };
  // The steps share one fixture, so each starts with the hot control the previous one left. In the
  // second, x is 150 - 5 - 100 = 45, inside control 2 (40 to 60): it is offered the move first,
  // then 1 leaves, then 2 enters.
  for (const Step& s : steps) {
    f.log.clear();
    EXPECT_FALSE(f.dialog.OnMouseMove(s.point, world));
    EXPECT_EQ(f.dialog.Hot(), s.hot ? &f.Id(s.hot) : nullptr);
    EXPECT_EQ(f.log, s.log);
  }
}

TEST(QVDialogTest, HidingOrDisablingTheDialogForgetsThePointAndTheHotControlLeaves) {
  for (bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hide" : "disable");
    DialogFixture f({1});
    f.Id(1).takesMouse = false;
    // (115, 65) is (15, 15) in the dialog, which makes control 1 hot, so that there is something
    // to leave.
    f.dialog.OnMouseMove({115, 65}, kIdentity);
    ASSERT_EQ(f.dialog.Hot(), &f.Id(1));
    if (hide)
      f.dialog.SetVisible(false);
    else
      f.dialog.SetEnabled(false);
    EXPECT_EQ(f.dialog.Hot(), nullptr);
    EXPECT_FALSE(f.Id(1).IsMouseOver());
    EXPECT_EQ(f.dialog.LastPoint(), (platform::IntPoint{-1, -1}));
    // The same point that found the control before now gets no answer, as a hidden or disabled
    // dialog takes no presses.
    EXPECT_FALSE(f.dialog.OnLButtonDown({115, 65}, kIdentity));
  }
}

// Hiding and disabling differ only in when the control leaves: a hidden one does so at once, a
// disabled one at the next mouse move. Either way it must leave exactly once.
TEST(QVDialogTest, AHiddenOrDisabledControlUnderThePointerIsNeitherHotNorTakesTheMouse) {
  struct Case {
    const char* name;
    bool hide;
    Log whenTurnedOff;  // before the mouse moves again
  };
  for (const Case& c : {Case{"hidden: it leaves at once", true, {"1 leave"}}, Case{"disabled", false, {}}}) {
    SCOPED_TRACE(c.name);
    DialogFixture f({1});
    f.Id(1).takesMouse = false;
    f.dialog.OnMouseMove({115, 65}, kIdentity);
    ASSERT_EQ(f.dialog.Hot(), &f.Id(1));
    // From here on the log is not cleared again, so the checks at the end cover the leave from
    // hiding as well as one from the later move.
    f.log.clear();
    if (c.hide)
      f.Id(1).SetVisible(false);
    else
      f.Id(1).SetEnabled(false);
    EXPECT_EQ(f.log, c.whenTurnedOff);
    // Moving on it: not offered the move, not hot; a release over it is a
    // click on the bare dialog.
    f.dialog.OnMouseMove({116, 66}, kIdentity);
    EXPECT_EQ(f.dialog.Hot(), nullptr);
    EXPECT_FALSE(f.Id(1).IsMouseOver());
    // This takes a point in dialog space: (116 - 100, 66 - 50) is the (16, 16) the mouse was just
    // moved to.
    EXPECT_EQ(f.dialog.GetControlAtPoint({16, 16}), nullptr);
    int clicks = 0;
    // The lambda captures nothing, so it can serve as a plain function pointer; the counter
    // travels through the data pointer. Identifier 0 marks a click that belongs to no control.
    f.dialog.SetCallback([](QVDialog*, UI::Event::Type, int32_t id, UI::ControlBase*, void* n) {
      if (id == 0) ++*static_cast<int*>(n);
    }, &clicks);
    f.dialog.OnLButtonUp({116, 66}, kIdentity);
    EXPECT_EQ(clicks, 1);
    for (const std::string& line : f.log) EXPECT_EQ(line.find("1 move"), std::string::npos) << line;
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "1 leave"), 1) << "it left once";
  }
}

// The last event a callback received and how many came. The id starts at -1 because 0 is a real
// result, the bare dialog.
struct Clicked {
  int calls = 0;
  UI::Event::Type event = UI::Event::Default;
  int32_t id = -1;
};
void RecordClick(QVDialog*, UI::Event::Type event, int32_t id, UI::ControlBase*, void* data) {
  auto* clicked = static_cast<Clicked*>(data);
  ++clicked->calls;
  clicked->event = event;
  clicked->id = id;
}

// Two results are checked apart: whether the owner's callback runs, and whether the dialog claims
// the release. On the bare dialog the callback runs once in both cases, but the release is claimed
// only when clicks are captured.
TEST(QVDialogTest, ALeftReleaseOnTheBareDialogSendsButtonClickedWithoutAControl) {
  struct Case {
    const char* name;
    platform::IntPoint point;
    bool captureClicks;
    bool takesMouse;
    bool expected;
    int calls;
    bool focused = false;
  };
  const Case cases[] = {
      {"bare dialog", {250, 120}, false, true, false, 1},
      {"bare dialog that captures clicks", {250, 120}, true, true, true, 1},
      {"over a control that takes it", {115, 65}, true, true, true, 0},
      {"over a control that was not pressed", {115, 65}, true, false, false, 0},
      {"outside the dialog", {20, 20}, true, true, false, 0},
      // The owner hears of it (a click away from the dialog); it goes on below.
      {"outside, the focus here but not taking it", {20, 20}, true, false, false, 1, true},
  };
  // In dialog space (250, 120) is (150, 70), clear of the control; (115, 65) is on it; and (20,
  // 20) lies left of and above the dialog's corner.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogFixture f({1});
    Clicked clicked;
    f.dialog.SetCallback(&RecordClick, &clicked);
    f.dialog.SetCaptureClicks(c.captureClicks);
    f.Id(1).takesMouse = c.takesMouse;
    if (c.focused) {
      ASSERT_TRUE(f.dialog.RequestFocus(&f.Id(1)));
    }
    EXPECT_EQ(f.dialog.OnLButtonUp(c.point, kIdentity), c.expected);
    EXPECT_EQ(clicked.calls, c.calls);
    // Without a call the record still holds its starting values, so there is no event to check.
    if (c.calls) {
      EXPECT_EQ(clicked.event, UI::Event::ButtonClicked);
      EXPECT_EQ(clicked.id, 0);
    }
  }
}

// An event is delivered only when a callback is set and the last argument is true. The first call
// fails for want of a callback, the second for its false flag, and the third meets both
// conditions.
TEST(QVDialogTest, EventsReachTheCallbackOnlyWhenCausedByTheUser) {
  DialogFixture f({4});
  Clicked clicked;
  EXPECT_FALSE(f.dialog.SendEvent(UI::Event::ButtonClicked, &f.Id(4), true));
  f.dialog.SetCallback(&RecordClick, &clicked);
  EXPECT_FALSE(f.dialog.SendEvent(UI::Event::ButtonClicked, &f.Id(4), false));
  EXPECT_EQ(clicked.calls, 0);
  EXPECT_TRUE(f.dialog.SendEvent(UI::Event::RadioButtonChanged, &f.Id(4), true));
  EXPECT_EQ(clicked.id, 4);
  EXPECT_EQ(clicked.event, UI::Event::RadioButtonChanged);
}

// Presses try the control under the point first and the focused one second; releases go the other
// way round. The wheel goes to the focused control, if there is one, even when the point is over
// another.
TEST(QVDialogTest, ButtonsWheelAndKeysGoToTheControlUnderThePointOrTheFocusedOne) {
  struct Case {
    const char* name;
    int32_t focused;  // 0: none
    bool underTakes;
    // A plain function pointer is enough because the lambdas use only their argument and the
    // namespace-level matrix.
    void (*send)(QVDialog&);
    Log expected;
  };
  const Case cases[] = {
      {"press goes to the control under the point first", 2, true,
       [](QVDialog& d) { d.OnLButtonDown({115, 65}, kIdentity); }, {"1 down 15,15"}},
      {"press falls through to the focused control", 2, false,
       [](QVDialog& d) { d.OnLButtonDown({115, 65}, kIdentity); }, {"1 down 15,15", "2 down 15,15"}},
      {"double click, then a press to the focused control", 2, false,
       [](QVDialog& d) { d.OnLButtonDblClk({115, 65}, kIdentity); }, {"1 dblclk 15,15", "2 down 15,15"}},
      {"release goes to the focused control first", 2, true,
       [](QVDialog& d) { d.OnLButtonUp({115, 65}, kIdentity); }, {"2 up 15,15", "1 up 15,15"}},
      {"wheel to the focused control", 2, true,
       [](QVDialog& d) { d.OnMouseScroll({115, 65}, kIdentity, 120); }, {"2 wheel 120"}},
      {"wheel to the control under the point", 0, true,
       [](QVDialog& d) { d.OnMouseScroll({115, 65}, kIdentity, -240); }, {"1 wheel -240"}},
      {"wheel outside the dialog goes nowhere", 2, true,
       [](QVDialog& d) { d.OnMouseScroll({15, 65}, kIdentity, 120); }, {}},
      {"keys to the focused control", 2, true,
       [](QVDialog& d) { d.OnKey('A', 0), d.OnKeyDown('B', 0), d.OnKeyUp('C', 0), d.OnChar('d', 0); },
       {"2 keydown 65", "2 keydown 66", "2 keyup 67", "2 char 100"}},
      {"keys without a focused control go nowhere", 0, true,
       [](QVDialog& d) { d.OnKey('A', 0), d.OnKeyUp('C', 0), d.OnChar('d', 0); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogFixture f({1, 2});
    f.Id(1).takesMouse = c.underTakes;
    // Control 2 declines the mouse, so a release it sees first is passed on and both controls show
    // in the log. Its "15,15" lies outside its own area: the focused control gets the point
    // wherever it is.
    f.Id(2).takesMouse = false;
    if (c.focused) {
      ASSERT_TRUE(f.dialog.RequestFocus(&f.Id(c.focused)));
    }
    // Giving a control the focus is logged too, so the log is emptied just before the input under
    // test.
    f.log.clear();
    c.send(f.dialog);
    EXPECT_EQ(f.log, c.expected);
  }
}

TEST(QVDialogTest, ADisabledFocusedControlTakesNoInput) {
  DialogFixture f({1});
  ASSERT_TRUE(f.dialog.RequestFocus(&f.Id(1)));
  f.Id(1).SetEnabled(false);
  // Disabling the control has already taken the focus from it, so the key press below finds nobody
  // to go to.
  EXPECT_EQ(QVFocus::GetFocusedControl(), nullptr);
  f.log.clear();
  EXPECT_FALSE(f.dialog.OnKeyDown('A', 0));
  EXPECT_TRUE(f.log.empty());
}

// Identifier 1 makes a control the default, even though it is added second here.
TEST(QVDialogTest, TheDefaultControlIsIdentifierOneAndTakesTheFocusOnRequest) {
  DialogFixture f({3, 1});
  EXPECT_TRUE(f.Id(1).IsDefault());
  EXPECT_FALSE(f.Id(3).IsDefault());
  // Each is initialised right after it is added: the count includes it.
  EXPECT_EQ(f.Id(3).GetIndex(), 1);
  EXPECT_EQ(f.Id(1).GetIndex(), 2);
  EXPECT_FALSE(f.dialog.FocusDefaultControl(1));
  EXPECT_EQ(QVFocus::GetFocusedControl(), nullptr);
  EXPECT_TRUE(f.dialog.FocusDefaultControl(0));
  EXPECT_EQ(QVFocus::GetFocusedControl(), &f.Id(1));
  EXPECT_FALSE(f.dialog.AddControl(&f.Id(3), 1)) << "an identifier in use is refused";
}

// Releasing the mouse ends only the capture, while clearing the focus ends both. When the host
// refuses the capture, the control still keeps the focus it was given on the way.
TEST(QVFocusTest, ADragHoldsTheHostsCaptureUntilReleasedOrTheFocusGoes) {
  struct Case {
    const char* name;
    bool refuse;
    void (*end)(QVFocus&);
    bool capturedAfter;
    bool focusedAfter;
  };
  const Case cases[] = {
      {"release", false, [](QVFocus& f) { f.ReleaseMouse(); }, false, true},
      {"focus cleared", false, [](QVFocus& f) { f.ClearFocus(); }, false, false},
      {"no end", false, [](QVFocus&) {}, true, true},
      {"capture refused", true, [](QVFocus&) {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogFixture f({1});
    f.host.refuseCapture = c.refuse;
    QVFocus& focus = *QVFocus::Instance();
    EXPECT_EQ(focus.CaptureMouse(&f.Id(1)), !c.refuse);
    EXPECT_EQ(focus.IsCapturing(), !c.refuse);
    // Focused once by the hook, once more after a granted capture.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "1 focus in"), c.refuse ? 1 : 2);
    c.end(focus);
    // The host's flag and the focus object's own view are checked separately, since they must
    // change together.
    EXPECT_EQ(f.host.captured, c.capturedAfter);
    EXPECT_EQ(focus.IsCapturing(), c.capturedAfter);
    EXPECT_EQ(QVFocus::GetFocusedControl() == &f.Id(1), c.focusedAfter);
  }
}

// The capture also focused the control, and a release goes to the focused control first. It gets
// the unclipped point: (-40 - 100, 700 - 50) is (-140, 650).
TEST(QVFocusTest, AReleaseOutsideTheDialogDuringADragReachesTheDraggingControl) {
  DialogFixture f({1});
  QVFocus::Instance()->CaptureMouse(&f.Id(1));
  f.log.clear();
  EXPECT_TRUE(f.dialog.OnLButtonUp({-40, 700}, kIdentity));
  EXPECT_EQ(f.log, Log{"1 up -140,650"});
}

// A second dialog comes and goes without disturbing the first one's focus, since the first still
// holds its reference.
TEST(QVFocusTest, TheFocusLivesWhileADialogDoesAndNeverOutlivesItsControl) {
  EXPECT_EQ(QVFocus::Instance(), nullptr);
  {
    FakeDialogHost host;
    auto dialog = std::make_unique<QVDialog>(host);
    TestControl control(dialog.get(), nullptr);
    dialog->AddControl(&control, 1);
    QVFocus::Instance()->CaptureMouse(&control);
    {
      QVDialog second(host);
      EXPECT_NE(QVFocus::Instance(), nullptr);
    }
    EXPECT_EQ(QVFocus::GetFocusedControl(), &control);
    // The control outlives its dialog here and is destroyed at the end of the block, so it must
    // cope with a dialog that is already gone.
    dialog.reset();
    // The control's dialog is gone: it holds neither focus nor capture.
    EXPECT_EQ(QVFocus::Instance(), nullptr);
    EXPECT_FALSE(host.captured);
    EXPECT_FALSE(control.HasFocus());
  }
  EXPECT_EQ(QVFocus::GetFocusedControl(), nullptr);
  QVFocus::SetFocusTo(nullptr);  // no instance: nothing
}

// The control is never added to the dialog; its pointer to the dialog is enough to reach the host
// for the capture.
TEST(QVFocusTest, AFocusedControlThatGoesTakesTheFocusAndCaptureWithIt) {
  FakeDialogHost host;
  QVDialog dialog(host);
  auto control = std::make_unique<TestControl>(&dialog, nullptr);
  QVFocus::Instance()->CaptureMouse(control.get());
  control.reset();
  EXPECT_EQ(QVFocus::GetFocusedControl(), nullptr);
  EXPECT_FALSE(host.captured);
}

// The clock source is a plain function without state of its own, so the time it returns has to
// live outside it.
uint32_t fakeMilliseconds = 0;
uint32_t FakeClock() { return fakeMilliseconds; }

TEST(UiTimeTest, CountsSecondsAcrossTheMillisecondCountersWrap) {
  platform::SetMonotonicSourceForTesting(&FakeClock);
  // This is 256 ms before the counter wraps. Adding 250 gives 0xFFFFFFFA, and adding 0x100 wraps
  // it to 250; the unsigned difference from the start is still 506 ms.
  fakeMilliseconds = 0xFFFFFF00u;
  // The count starts at the next reading, whichever test read the clock first.
  UI::RestartTimeForTesting();
  const float start = UI::GetTime();
  // The first reading sets the base and then reads again; the fake clock stands still in between,
  // so the result is exactly 0.
  EXPECT_EQ(start, 0.0f);
  struct Step {
    uint32_t advance;
    float seconds;
  };
  const Step steps[] = {{250, 0.25f}, {0x100, 0.506f}, {1000, 1.506f}};
  for (const Step& s : steps) {
    fakeMilliseconds += s.advance;
    EXPECT_NEAR(UI::GetTime() - start, s.seconds, 1e-3);
  }
  platform::SetMonotonicSourceForTesting(nullptr);
  // The base was taken from the fake clock, and a later reading of another clock must not be
  // measured against it.
  UI::RestartTimeForTesting();
}

}  // namespace
