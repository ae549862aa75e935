// The cursor's frame: which picture it shows, how it takes the answer of the
// cursor query, the order in which one frame's mouse input reaches the
// handlers, focus loss, and what setting the three cursors reports.
#include "state/cursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cursor_fixture.h"
#include "fatal_trap.h"
#include "scene/scene_request.h"

namespace {

using platform::IntPoint;
using platform::IntRect;
using Log = std::vector<std::string>;

// A scene object or panel hung straight below the stack at a world Z: records
// every event ("object click 500,250"), answers the cursor query with
// `answer` when set.
class Recorder : public UI::EventHandler {
 public:
  // The log is held by reference, so it must outlive the recorder; several recorders can share one
  // log, which then shows the order between them.
  Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

  // Leaving this empty makes the recorder decline the cursor query; a test can change it between
  // frames without linking the recorder again.
  std::string answer;

  void OnMouseMove(const IntPoint& p, bool inside) override { Record("move", p, inside); }
  // The query is logged before the answer is decided, so a declined query shows in the log too.
  // Declining lets the query go on to the next handler, and an answer asks for the regular
  // picture, not the hot one.
  bool ChangeCursor(const IntPoint& p, bool inside, Lua::CursorIndex& index) override {
    Record("cursor", p, inside);
    if (answer.empty()) return false;
    index = {false, answer};
    return true;
  }
  bool OnLeftClick(const IntPoint& p, bool inside) override { return Record("click", p, inside); }
  bool OnRightClick(const IntPoint& p, bool inside) override { return Record("rclick", p, inside); }
  // The notch count becomes part of the event's name, so a wheel of two notches is logged as
  // "wheel 2" and compared like any other event.
  bool OnMouseScroll(const IntPoint& p, bool inside, int notches) override {
    return Record(("wheel " + std::to_string(notches)).c_str(), p, inside);
  }
  bool OnLButtonDown(const IntPoint& p, bool inside) override { return Record("ldown", p, inside); }
  bool OnLButtonDoubleDown(const IntPoint& p, bool inside) override { return Record("ldouble", p, inside); }
  bool OnLButtonUp(const IntPoint& p, bool inside) override { return Record("lup", p, inside); }
  bool OnRButtonDown(const IntPoint& p, bool inside) override { return Record("rdown", p, inside); }
  bool OnRButtonUp(const IntPoint& p, bool inside) override { return Record("rup", p, inside); }
  void OnPaused() override {}
  void OnResumed() override {}

 private:
  // Returning false leaves the event unclaimed, so the handlers further back receive it as well.
  // Without that, the panel would hide clicks and buttons from the object and the order tests
  // could not see both.
  bool Record(const char* what, const IntPoint& p, bool inside) {
    log_.push_back(Format("%s %s %d,%d%s", name_.c_str(), what, p.x, p.y, inside ? "" : " outside"));
    return false;
  }
  std::string name_;
  Log& log_;
};

// Adds two ready recorders and a shared event log to the fixture. The recorders start unlinked and
// receive nothing until a test calls Place with the world Z it wants.
class CursorTest : public CursorFixture {
 protected:
  // Hangs the recorder below the stack at world Z `z`.
  void Place(Recorder& recorder, double z) {
    // The Z is set before linking, so the recorder is already at its intended height when it joins
    // the stack. Against the UI root's Z of 99, that height decides whether it gets screen or
    // viewport points.
    recorder.SetZ(z);
    UI::EventHandler::CreateLink(stack.get(), &recorder);
  }

  // The name of the picture shown, with " hot" when it is the hot one.
  std::string Shown() const {
    // The entry is matched by address rather than by name, which proves that the cursor points
    // into one of its own two tables. An entry found in neither gives "none".
    const CCursor::Shown shown = cursor.GetCurrentEntry();
    for (const auto* table : {&cursor.SceneCursors(), &cursor.InventoryCursors()})
      for (const auto& [name, entry] : *table)
        if (&entry == shown.entry) return name + (shown.hot ? " hot" : "");
    return "none";
  }

  // Declared before the recorders because members are constructed in order and both recorders bind
  // to it.
  Log log;
  Recorder object{"object", log};
  Recorder panel{"panel", log};
  WarningLog warnings;
};

TEST_F(CursorTest, BootNamesTheBuiltInCursorsAndShowsTheDefault) {
  Boot();
  EXPECT_EQ(DefaultCursor.name, "GLASS");
  EXPECT_EQ(RightNodeCursor.name, "RIGHT");
  EXPECT_EQ(LeftNodeCursor.name, "LEFT");
  EXPECT_EQ(UturnNodeCursor.name, "TURN");
  EXPECT_EQ(cursor.SceneCursors().size(), 6u);
  // Asserted rather than expected, since at() on the next line would throw if the item were
  // missing.
  ASSERT_EQ(cursor.InventoryCursors().count("LANTERN"), 1u);
  EXPECT_EQ(cursor.InventoryCursors().at("LANTERN").image, "Held");
  EXPECT_TRUE(cursor.SceneCursors().at("TALK").overrideInv);
  EXPECT_EQ(Shown(), "GLASS");
  FrameAt({10, 10});
  EXPECT_FALSE(cursor.ImagesLoaded()) << "no device yet: the pictures are fetched in a later frame";
}

// Each script defines a single picture, 'a', and gives one or more roles a name without a
// definition. The message shows the upper-cased name, so 'Lft' is reported as 'LFT'. The third
// script leaves both the left and the U-turn cursor undefined and expects the left one, which
// fixes the order of the checks.
TEST_F(CursorTest, EachBuiltInCursorMustBeDefined) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"", "Default cursor '' does not exist"},
      {"CursorInit:Create{ ovl = 'S', default = 'a', rightNode = 'r', leftNode = 'a', uturnNode = 'a', "
       "a = { regSrc = Rect:New(0, 0, 1, 1), hotSrc = Rect:New(0, 0, 1, 1), "
       "regActivePt = Point:New(0, 0), hotActivePt = Point:New(0, 0) } }",
       "Right node cursor 'R' does not exist"},
      {"CursorInit:Create{ ovl = 'S', default = 'a', rightNode = 'a', leftNode = 'Lft', uturnNode = 'u', "
       "a = { regSrc = Rect:New(0, 0, 1, 1), hotSrc = Rect:New(0, 0, 1, 1), "
       "regActivePt = Point:New(0, 0), hotActivePt = Point:New(0, 0) } }",
       "Left node cursor 'LFT' does not exist"},
      {"CursorInit:Create{ ovl = 'S', default = 'a', rightNode = 'a', leftNode = 'a', uturnNode = 'u', "
       "a = { regSrc = Rect:New(0, 0, 1, 1), hotSrc = Rect:New(0, 0, 1, 1), "
       "regActivePt = Point:New(0, 0), hotActivePt = Point:New(0, 0) } }",
       "Uturn node cursor 'U' does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FATAL(Boot(c.script), "CCursor::Load", c.message);
  }
}

// The rows fix the priority and the source of the hot flag. A held item is hot when either it or
// the scene cursor asks for it, while a UI cursor or an overriding scene cursor follows its own
// flag alone: a hot LANTERN under a regular TALK shows TALK, not hot.
TEST_F(CursorTest, ChoosesTheUICursorThenTheHeldItemThenTheSceneCursor) {
  Boot();
  // One frame sets the mouse point for all rows. Reset must leave that point alone, or the
  // rectangles below would move.
  FrameAt({100, 100});
  struct Case {
    Lua::CursorIndex ui, item, scene;
    const char* shown;
    // The corner is the mouse point minus the active point. For GLASS, 95 to 105 means an active
    // point of (5, 5) in a 10 by 10 picture; its hot picture, 99 to 111, has the point at (1, 1)
    // in 12 by 12.
    IntRect rect;  // the picture's active point on (100, 100)
  } cases[] = {
      {{}, {}, {false, "GLASS"}, "GLASS", {95, 95, 105, 105}},
      {{}, {}, {true, "GLASS"}, "GLASS hot", {99, 99, 111, 111}},
      {{}, {false, "LANTERN"}, {false, "GLASS"}, "LANTERN", {98, 97, 118, 117}},
      {{}, {false, "LANTERN"}, {true, "GLASS"}, "LANTERN hot", {96, 96, 120, 116}},
      {{}, {true, "LANTERN"}, {false, "GLASS"}, "LANTERN hot", {96, 96, 120, 116}},
      // A scene cursor that overrides the item hides it while it is shown.
      {{}, {true, "LANTERN"}, {false, "TALK"}, "TALK", {91, 91, 109, 109}},
      {{}, {false, "LANTERN"}, {true, "talk"}, "TALK hot", {91, 91, 111, 111}},
      // A UI cursor always wins, hot or not as it asks, scene or item picture.
      {{false, "MENU"}, {true, "LANTERN"}, {true, "TALK"}, "MENU", {100, 100, 114, 114}},
      {{true, "menu"}, {}, {false, "GLASS"}, "MENU hot", {100, 100, 116, 116}},
      {{false, "LANTERN"}, {}, {true, "GLASS"}, "LANTERN", {98, 97, 118, 117}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Drops the item and UI cursor of the previous row, which would otherwise win over the scene
    // cursor set next.
    cursor.Reset();
    ASSERT_TRUE(cursor.SetCursor(c.scene));
    if (!c.item.name.empty()) {
      ASSERT_TRUE(cursor.SetItem(c.item));
    }
    // An empty name must be skipped here, because clearing the UI cursor answers false and would
    // fail the assertion.
    if (!c.ui.name.empty()) {
      ASSERT_TRUE(cursor.SetUICursor(c.ui));
    }
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(cursor.CursorRect(), c.rect) << FormatRect(cursor.CursorRect());
  }
  // Rows with "talk" and "menu" in lower case raise no warning either, so the lookup ignores case.
  EXPECT_EQ(warnings.All(), "");
}

// An answer sets one cursor and resets the other: from the UI it puts the scene cursor back to
// GLASS, from the scene it clears the UI cursor. With no answer both are reset, except that the
// scene cursor is kept while a scene loads.
TEST_F(CursorTest, TakesTheAnswerOfTheCursorQueryByTheAnsweringZ) {
  Boot();
  struct Case {
    double z;            // of the answering handler; < 0 for none
    const char* answer;  // what it answers
    bool sceneLoading;
    const char* ui;     // the UI cursor afterwards
    const char* scene;  // the scene cursor afterwards
  } cases[] = {
      {99.0, "menu", false, "menu", "GLASS"},  // exactly the UI root's Z counts as UI
      {150.0, "talk", false, "talk", "GLASS"},
      {98.5, "talk", false, "", "talk"},
      {-1, "", false, "", "GLASS"},
      {-1, "", true, "", "menu"},       // while a scene loads the scene cursor stays
      {4.0, "talk", true, "", "talk"},  // an answer counts while a scene loads
  };
  Recorder answering{"answering", log};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.z << " " << c.answer << " " << c.sceneLoading);
    // Both cursors start with names that differ from their reset values, so a cursor that was kept
    // can be told from one that was reset. In the fifth row "menu" can only be this starting
    // value.
    ASSERT_TRUE(cursor.SetCursor({false, "menu"}));
    ASSERT_TRUE(cursor.SetUICursor({false, "talk"}));
    // With a negative Z the recorder stays unlinked, so nobody answers the query.
    if (c.z >= 0) {
      answering.answer = c.answer;
      Place(answering, c.z);
    }
    if (c.sceneLoading) {
      ASSERT_TRUE(stack->BeginStream("MainStream", "", "s1", 0));
      factory->withoutState = {"s2"};
      stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s2", 0));
      stack->Update();
      // Confirms that the load is still pending; if it had finished, the row would test the
      // ordinary case instead.
      ASSERT_TRUE(stack->IsAnySceneLoading());
    }
    FrameAt({10, 10});
    // The names come back in the case in which they were given, hence "menu" beside the default
    // "GLASS".
    EXPECT_EQ(cursor.UICursor().name, c.ui);
    EXPECT_EQ(cursor.SceneCursor().name, c.scene);
    // The recorder is reused at another Z, and a link left over would let it answer in the rows
    // that expect no answer. Clearing the stack likewise ends the load before the next row.
    UI::EventHandler::DestroyLink(stack.get(), &answering);
    stack->Clear(true);
  }
  EXPECT_EQ(warnings.All(), "");
}

TEST_F(CursorTest, AnAnswerWithAnUnknownNameWarnsEveryFrameAndKeepsTheCursor) {
  Boot();
  // The object at 3 stands for the scene and the panel at 120 for the UI. While the panel's answer
  // is empty it declines, so the object's bad name is the one that counts.
  Place(object, 3.0);
  Place(panel, 120.0);
  object.answer = "ghost";
  FrameAt({10, 10});
  FrameAt({12, 12});
  EXPECT_EQ(cursor.SceneCursor().name, "GLASS");
  // One warning for each of the two frames: the bad name is reported again as long as the handler
  // keeps giving it.
  EXPECT_EQ(warnings.Warnings().size(), 2u);
  EXPECT_NE(warnings.All().find("Tried to change the cursor to ghost, which is not valid."), std::string::npos)
      << warnings.All();

  // The object is silenced so that the panel alone answers. The warnings keep adding up in the
  // same log, so the second message is searched for rather than counted.
  object.answer.clear();
  panel.answer = "ghost";
  FrameAt({10, 10});
  EXPECT_EQ(cursor.UICursor().name, "");
  EXPECT_NE(warnings.All().find("Tried to change the UI cursor to ghost, which is not valid."), std::string::npos)
      << warnings.All();
}

// The frames form one sequence: a button pressed in one is released in a later one, and wheel
// movement is carried over. Reordering or removing a frame changes what the following ones should
// deliver.
TEST_F(CursorTest, OneFrameDeliversMoveQueryClicksButtonsThenWheel) {
  Boot();
  Place(object, 5.0);   // below the UI: viewport points
  Place(panel, 120.0);  // above it: screen points
  using platform::vk::kLeftButton;
  using platform::vk::kRightButton;
  // Each input feeds the mouse messages and sets the buttons held when the frame runs. Both are
  // needed, since the frame uses the latched messages as well as the held state.
  struct Frame {
    std::function<void()> input;
    Log expected;  // the object's events; the panel gets the same at the screen point
  } frames[] = {
      {[&] {
         mouse.OnLeftDown();
         pointer.down = {kLeftButton};
       },
       {"move", "cursor", "ldown"}},
      // The click comes before the release of the same frame.
      {[&] {
         mouse.OnLeftUp();
         pointer.down = {};
         // A notch is 120 units and the sign is turned round, so -240 arrives as 2.
         mouse.OnWheel(-240);
       },
       {"move", "cursor", "click", "lup", "wheel 2"}},
      {[&] {
         mouse.OnLeftDoubleDown();
         pointer.down = {kLeftButton};
       },
       {"move", "cursor", "ldouble"}},
      {[&] {
         // The release after a double press gives "lup" without a click.
         mouse.OnLeftUp();
         mouse.OnRightDown();
         pointer.down = {kRightButton};
         // 100 units are less than a notch, so no wheel event is expected; the remainder is kept
         // for the next frame.
         mouse.OnWheel(100);
       },
       {"move", "cursor", "lup", "rdown"}},
      {[&] {
         mouse.OnRightUp();
         pointer.down = {};
         // The 20 units join the 100 left from the frame before and make 120, one full notch,
         // delivered as -1.
         mouse.OnWheel(20);
       },
       {"move", "cursor", "rclick", "rup", "wheel -1"}},
      // A press and its release before the frame: down, the click and up,
      // as over two frames; a right one is only its click.
      {[&] {
         // No button is held by the time the frame runs, so the press can be known only from the
         // latched messages.
         mouse.OnLeftDown();
         mouse.OnLeftUp();
       },
       {"move", "cursor", "ldown", "click", "lup"}},
      {[&] {
         mouse.OnRightDown();
         mouse.OnRightUp();
       },
       {"move", "cursor", "rclick"}},
  };
  int number = 0;
  for (const Frame& frame : frames) {
    SCOPED_TRACE(++number);
    frame.input();
    log.clear();
    // The point is the same in every frame, yet each one expects a move: moves are delivered
    // without the mouse having moved.
    FrameAt({1000, 500});
    Log expected;
    for (const std::string& event : frame.expected) {
      // A move goes to the UI range first, then to the viewport range; every
      // other event is offered front to back.
      expected.push_back("panel " + event + " 1000,500");
      // The viewport is shown at twice its size here, so the screen point 1000,500 reaches the
      // object as 500,250.
      expected.push_back("object " + event + " 500,250");
    }
    EXPECT_EQ(log, expected);
  }
  EXPECT_EQ(cursor.MousePoint(), (IntPoint{1000, 500}));
  EXPECT_EQ(cursor.ViewportPoint(), (IntPoint{500, 250}));
  EXPECT_TRUE(cursor.InViewport());
}

TEST_F(CursorTest, OutsideTheViewportEveryEventSaysSo) {
  Boot();
  Place(object, 5.0);
  // The screen point 1700,10 halves to 850,5, beyond the viewport's right edge. The handler is
  // still told, with the inside flag off, and gets no button events because none were pressed.
  FrameAt({1700, 10});
  EXPECT_EQ(log, (Log{"object move 850,5 outside", "object cursor 850,5 outside"}));
  EXPECT_FALSE(cursor.InViewport());
}

// Calling UpdateFromMouse directly stands for a frame without focus. A latched button is then
// released at a far point, so that the click lands outside every handler instead of on whatever
// lay under the mouse.
TEST_F(CursorTest, LosingFocusReleasesALatchedButtonFarAway) {
  Boot();
  Place(object, 5.0);
  Place(panel, 120.0);
  FrameAt({1000, 500});

  log.clear();
  cursor.UpdateFromMouse();
  EXPECT_EQ(log, Log{}) << "nothing latched, nothing happens";

  // The expected object point is computed with the fixture's own viewport, because the object
  // receives viewport points even for the far position.
  const IntPoint farInViewport = viewport.ScreenToViewport(CCursor::kFarAway);
  for (bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    // Puts the mouse back on an ordinary point after the far move of the previous round. The press
    // comes after this frame, so it is latched but not yet delivered.
    FrameAt({1000, 500});
    if (left)
      mouse.OnLeftDown();
    else
      mouse.OnRightDown();
    log.clear();
    cursor.UpdateFromMouse();
    const char* click = left ? "click" : "rclick";
    // Move and query come before the click, as in an ordinary frame, but no button-down or
    // button-up event is sent.
    EXPECT_EQ(log, (Log{"panel move -32768,-32768 outside",
                        Format("object move %d,%d outside", farInViewport.x, farInViewport.y),
                        "panel cursor -32768,-32768 outside",
                        Format("object cursor %d,%d outside", farInViewport.x, farInViewport.y),
                        Format("panel %s -32768,-32768 outside", click),
                        Format("object %s %d,%d outside", click, farInViewport.x, farInViewport.y)}));
    // Both latches must end idle, or the next call without focus would release the same button
    // again.
    EXPECT_EQ(mouse.LeftLatch(), MouseLatch::Idle);
    EXPECT_EQ(mouse.RightLatch(), MouseLatch::Idle);
  }
}

// A refused name leaves the current cursor in place. The scene cursor accepts names from the scene
// table alone, while the UI cursor accepts an item's picture too.
TEST_F(CursorTest, SettingTheCursorsReportsAndTellsTheInventoryPanel) {
  Boot();
  EXPECT_TRUE(cursor.SetCursor({false, "talk"}));
  EXPECT_FALSE(cursor.SetCursor({false, "LANTERN"})) << "an item's picture is no scene cursor";
  EXPECT_EQ(cursor.SceneCursor().name, "talk");

  EXPECT_TRUE(cursor.SetUICursor({false, "Lantern"}));
  EXPECT_FALSE(cursor.SetUICursor({false, "nowhere"}));
  EXPECT_EQ(cursor.UICursor().name, "Lantern");
  EXPECT_FALSE(cursor.SetUICursor({})) << "clearing answers false";
  EXPECT_EQ(cursor.UICursor().name, "");
  // The two refused names account for both warnings; clearing the UI cursor answers false without
  // one.
  EXPECT_EQ(warnings.Warnings().size(), 2u) << warnings.All();

  EXPECT_FALSE(cursor.ClearItem()) << "no item held";
  EXPECT_TRUE(cursor.SetItem({false, "LANTERN"}));
  EXPECT_EQ(cursor.ItemCursor().name, "LANTERN");
  // Unlike the UI cursor, setting an empty item counts as success.
  EXPECT_TRUE(cursor.SetItem({}));
  EXPECT_EQ(cursor.ItemCursor().name, "");
  EXPECT_TRUE(cursor.SetItem({true, "LANTERN"}));
  EXPECT_TRUE(cursor.ClearItem());
  // Five calls give five messages, including the first ClearItem, which had no item to drop. The
  // hot flag is not passed on, so a hot and a regular LANTERN send the same text.
  EXPECT_EQ(panelActions, (Log{"InvDialog Engine_Cursor 15 ''", "InvDialog Engine_Cursor 15 'LANTERN'",
                               "InvDialog Engine_Cursor 15 ''", "InvDialog Engine_Cursor 15 'LANTERN'",
                               "InvDialog Engine_Cursor 15 ''"}));

  // A new game tells the panel nothing.
  panelActions.clear();
  ASSERT_TRUE(cursor.SetItem({false, "LANTERN"}));
  ASSERT_TRUE(cursor.SetUICursor({false, "MENU"}));
  // Cleared again because SetItem has just told the panel, and only what Reset sends is of
  // interest.
  panelActions.clear();
  cursor.Reset();
  EXPECT_EQ(cursor.ItemCursor().name, "");
  EXPECT_EQ(cursor.UICursor().name, "");
  EXPECT_EQ(cursor.SceneCursor().name, "GLASS");
  EXPECT_EQ(panelActions, Log{});
}

}  // namespace
