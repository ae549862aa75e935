// The scene stack as the root of input and drawing: which handlers are
// offered each event and in what order, capturing streams, mouse-move ranges,
// the cursor query and the drawing order of the three roots.
#include <gtest/gtest.h>

#include <functional>

#include "scene/stack.h"
#include "stack_fixture.h"

namespace {

using Log = std::vector<std::string>;

// A scene object or panel: records every offer as "name event x,y".
class Recorder : public UI::EventHandler {
 public:
  // localZ is relative to the parent the recorder is later linked to; GetZ gives the world Z.
  Recorder(std::string name, Log& log, double localZ = 0.0) : name_(std::move(name)), log_(log) { SetZ(localZ); }

  // The answer of every event that goes through Record, and of OnLeftClick. The cursor query goes
  // by the cursor field instead.
  bool takes = false;
  bool blocks = false;
  std::string cursor;  // answers the cursor query with it when set
  std::function<void()> onClick;

  bool BlocksMouseMove() override { return blocks; }
  void OnMouseMove(const platform::IntPoint& p, bool) override { Record("move", p); }
  bool ChangeCursor(const platform::IntPoint& p, bool, Lua::CursorIndex& index) override {
    // Logged even when no cursor is set, so a test also sees the handlers that were asked and
    // declined.
    Record("cursor", p);
    if (cursor.empty()) return false;
    index.name = cursor;
    return true;
  }
  bool OnLeftClick(const platform::IntPoint& p, bool) override {
    // Logged before the callback runs, so the entry is there even when the callback tears down the
    // tree.
    Record("click", p);
    if (onClick) onClick();
    return takes;
  }
  bool OnRightClick(const platform::IntPoint& p, bool) override { return Record("rclick", p); }
  bool OnMouseScroll(const platform::IntPoint& p, bool, int) override { return Record("wheel", p); }
  bool OnLButtonDown(const platform::IntPoint& p, bool) override { return Record("ldown", p); }
  bool OnLButtonDoubleDown(const platform::IntPoint& p, bool) override { return Record("ldouble", p); }
  bool OnLButtonUp(const platform::IntPoint& p, bool) override { return Record("lup", p); }
  bool OnRButtonDown(const platform::IntPoint& p, bool) override { return Record("rdown", p); }
  bool OnRButtonUp(const platform::IntPoint& p, bool) override { return Record("rup", p); }
  bool OnKeyDown(uint32_t, intptr_t) override { return Record("keydown"); }
  bool OnKey(uint32_t, intptr_t) override { return Record("key"); }
  bool OnKeyUp(uint32_t, intptr_t) override { return Record("keyup"); }
  bool OnChar(uint32_t, intptr_t) override { return Record("char"); }
  void Render() const override { log_.push_back(name_ + " render"); }
  void OnPaused() override {}
  void OnResumed() override {}

 private:
  bool Record(const char* what, const platform::IntPoint& p) {
    log_.push_back(Format("%s %s %d,%d", name_.c_str(), what, p.x, p.y));
    return takes;
  }
  // For key events, which have no point: the entry ends after the event's name.
  bool Record(const char* what) {
    log_.push_back(name_ + " " + what);
    return takes;
  }
  std::string name_;
  Log& log_;
};

// Logs where drawing into the viewport begins and ends, and reports a fixed mouse point. That
// point differs from the fixture's screen point, so each log entry shows which coordinates a
// handler was given.
class FakeViewport : public ViewportTarget {
 public:
  explicit FakeViewport(Log& log) : log_(log) {}
  void BeginRender() override { log_.push_back("begin viewport"); }
  void EndRender(const platform::Matrix& letterbox) override {
    // The X scale is enough to show which transform reached the viewport.
    log_.push_back(Format("end viewport x%g", letterbox.m[0][0]));
  }
  platform::IntPoint MousePoint() const override { return {500, 300}; }

 private:
  Log& log_;
};

class FakeCursor : public CursorRenderer {
 public:
  explicit FakeCursor(Log& log) : log_(log) {}
  void Render() override { log_.push_back("cursor"); }

 private:
  Log& log_;
};

// A stack with a logging viewport and cursor, plus recorders that the tests hang below its
// streams. All of them write to one log, so a single comparison checks both who was called and in
// what order.
class StackInput : public StackFixture {
 protected:
  StackInput() {
    stack->SetViewport(&viewport);
    stack->SetCursorRenderer(&cursor);
  }

  // Hangs a recorder below the stream's scene.
  void Place(Recorder& recorder, const std::string& stream) {
    // The parent is the context of the scene running now, so the stream must have been begun
    // before.
    UI::EventHandler::CreateLink(stack->FindStream(stream)->GetCurrentContext(), &recorder);
  }

  // A scene with two objects (world Z 1 and 4) and a UI stream with two
  // panels (world Z 100 and 104).
  void BuildSceneAndHud() {
    // The Z values add up along the tree: the viewport root's -1, 1 from the stream and its scene,
    // and the recorder's own 1 make 1 for object. The tooltip gets 99 + 1 + 4 = 104.
    Begin("MainStream", "s1");
    Place(object, "MainStream");
    Place(object2, "MainStream");
    StreamOptions ui;
    ui.isUI = true;
    Begin("Hud", "hud", ui);
    Place(panel, "Hud");
    Place(tooltip, "Hud");
  }

  // Declared before the fakes and recorders, which keep a reference to it: it is built before them
  // and destroyed after them.
  Log log;
  FakeViewport viewport{log};
  FakeCursor cursor{log};
  Recorder object{"object", log, 1.0};
  Recorder object2{"object2", log, 4.0};
  Recorder panel{"panel", log, 0.0};
  Recorder tooltip{"tooltip", log, 4.0};
  // This one and modalPanel stay unlinked until a test begins a capturing stream and places them.
  Recorder pushedObject{"pushed", log};
  Recorder modalPanel{"modal", log};
  const platform::IntPoint screen{10, 20};
};

TEST_F(StackInput, ClicksGoFrontToBackInScreenThenViewportPointsUntilTaken) {
  BuildSceneAndHud();
  EXPECT_FALSE(stack->OnLeftClick(screen, true)) << "nobody took it";
  EXPECT_EQ(log, (Log{"tooltip click 10,20", "panel click 10,20", "object2 click 500,300", "object click 500,300"}));

  log.clear();
  // object2 lies in front of object, at Z 4 against 1, so the walk ends before object is reached.
  object2.takes = true;
  EXPECT_TRUE(stack->OnLeftClick(screen, true));
  EXPECT_EQ(log, (Log{"tooltip click 10,20", "panel click 10,20", "object2 click 500,300"}));

  log.clear();
  EXPECT_TRUE(stack->OnMouseScroll(screen, true, 120)) << "the wheel always reports taken";
  object2.takes = false;
  EXPECT_TRUE(stack->OnMouseScroll(screen, true, 120));
  // Nobody takes either key: OnKey reports that, while OnKeyDown answers true regardless.
  EXPECT_FALSE(stack->OnKey('A', 1));
  EXPECT_TRUE(stack->OnKeyDown('A', 1));
}

// No recorder takes anything here, so it is the capturing stream itself that ends the walk. Its
// own object lies in front of it and is still asked, as are the UI panels.
TEST_F(StackInput, ACapturingStreamSwallowsEverythingButReleases) {
  BuildSceneAndHud();
  Begin("Pushed", "pushed", Capturing());
  Place(pushedObject, "Pushed");

  struct Event {
    const char* name;
    std::function<bool(Stack&)> send;
    bool released;  // passes on below the capturing stream
  } events[] = {
      {"click", [&](Stack& s) { return s.OnLeftClick(screen, true); }, false},
      {"rclick", [&](Stack& s) { return s.OnRightClick(screen, true); }, false},
      {"wheel", [&](Stack& s) { return s.OnMouseScroll(screen, true, -120); }, false},
      {"ldown", [&](Stack& s) { return s.OnLButtonDown(screen, true); }, false},
      {"ldouble", [&](Stack& s) { return s.OnLButtonDoubleDown(screen, true); }, false},
      {"rdown", [&](Stack& s) { return s.OnRButtonDown(screen, true); }, false},
      {"keydown", [](Stack& s) { return s.OnKeyDown('K', 1); }, false},
      {"key", [](Stack& s) { return s.OnKey('K', 1); }, false},
      {"char", [](Stack& s) { return s.OnChar('k', 1); }, false},
      {"cursor",
       [&](Stack& s) {
         Lua::CursorIndex index;
         double z = 0;
         return s.ChangeCursor(screen, true, index, z);
       },
       false},
      {"lup", [&](Stack& s) { return s.OnLButtonUp(screen, true); }, true},
      {"rup", [&](Stack& s) { return s.OnRButtonUp(screen, true); }, true},
      {"keyup", [](Stack& s) { return s.OnKeyUp('K', 1); }, true},
  };
  for (const Event& event : events) {
    SCOPED_TRACE(event.name);
    log.clear();
    // For the three releases and the other calls that always return true this says nothing about a
    // taker; the log below does.
    EXPECT_TRUE(event.send(*stack));
    // Tells the two Record forms apart: "keydown", "key" and "keyup" contain "key", "char" is
    // compared by itself, and all other entries end with a point.
    const bool hasPoint = std::string(event.name).find("key") == std::string::npos && event.name != std::string("char");
    auto entry = [&](const char* who, const char* at) {
      return std::string(who) + " " + event.name + (hasPoint ? std::string(" ") + at : "");
    };
    Log expected{entry("tooltip", "10,20"), entry("panel", "10,20"), entry("pushed", "500,300")};
    if (event.released) {
      // A release goes on to the scene below, so a button or key pressed before the stream began
      // can still be let go there.
      expected.push_back(entry("object2", "500,300"));
      expected.push_back(entry("object", "500,300"));
    }
    EXPECT_EQ(log, expected);
  }
}

TEST_F(StackInput, MouseMovesGoToTheUIRangeThenTheViewportRangeBackToFront) {
  BuildSceneAndHud();
  stack->OnMouseMove(screen, true);
  EXPECT_EQ(log, (Log{"panel move 10,20", "tooltip move 10,20", "object move 500,300", "object2 move 500,300"}));

  log.clear();
  object2.blocks = true;
  // inViewport is false this time, yet the viewport's handlers are still told: the stack hands the
  // flag on and does not filter by it.
  stack->OnMouseMove(screen, false);
  EXPECT_EQ(log, (Log{"panel move 10,20", "tooltip move 10,20", "object2 move 500,300"}))
      << "a blocking handler is told, nothing below it";
  object2.blocks = false;

  log.clear();
  Begin("Pushed", "pushed", Capturing());
  Place(pushedObject, "Pushed");
  stack->OnMouseMove(screen, true);
  // The capturing stream blocks moves, so the viewport range starts at it: its own object hears
  // the move, object and object2 don't.
  EXPECT_EQ(log, (Log{"panel move 10,20", "tooltip move 10,20", "pushed move 500,300"}));

  log.clear();
  // Pausing the viewport root counts as a paused stack, which makes the UI root block moves.
  stack->PauseViewport();
  stack->OnMouseMove(screen, true);
  EXPECT_EQ(log, (Log{"panel move 10,20", "tooltip move 10,20"})) << "a paused stack sees no moves, the UI does";
  stack->ResumeViewport();

  // A capturing UI stream lies above the cursor's root and still hears moves.
  log.clear();
  StreamOptions modal = Capturing(true);
  Begin("Modal", "modal", modal);
  Place(modalPanel, "Modal");
  // The case only means something when the panel is above the cursor's root, so the test stops
  // here if it isn't.
  ASSERT_GT(modalPanel.GetZ(), stack->GetTopRoot().GetZ());
  stack->OnMouseMove(screen, true);
  // The modal stream starts the UI range afresh, which drops panel and tooltip, and empties the
  // viewport range.
  EXPECT_EQ(log, (Log{"modal move 10,20"}));
}

TEST_F(StackInput, TheCursorQueryAnswersWithTheZOfTheHandlerThatAnswered) {
  BuildSceneAndHud();
  Lua::CursorIndex index;
  // No handler here has this Z, so finding it unchanged shows that a query without an answer
  // writes nothing.
  double z = -100;
  EXPECT_FALSE(stack->ChangeCursor(screen, true, index, z));
  EXPECT_EQ(z, -100);

  object.cursor = "HAND";
  EXPECT_TRUE(stack->ChangeCursor(screen, true, index, z));
  EXPECT_EQ(index.name, "HAND");
  EXPECT_EQ(z, object.GetZ());
  // The fixed number checks the sum along the tree too; comparing with GetZ alone would miss a
  // wrong world Z.
  EXPECT_EQ(z, 1.0);

  // A capturing stream answers without choosing a cursor.
  Begin("Pushed", "pushed", Capturing());
  // Emptied first, or the "HAND" of the query before would remain and hide that the stream names
  // no cursor.
  index = {};
  EXPECT_TRUE(stack->ChangeCursor(screen, true, index, z));
  EXPECT_EQ(index.name, "");
  // Nothing was placed in this stream, so the handler that answered is the stream itself.
  EXPECT_EQ(z, stack->GetStreamZ("Pushed"));
  EXPECT_EQ(z, 9.0);
}

TEST_F(StackInput, DrawingRunsBackToFrontWithTheCursorLast) {
  BuildSceneAndHud();
  Begin("Modal", "modal", Capturing(true));
  Place(modalPanel, "Modal");
  // Goes to the UI root's transform, which shows up twice: in the viewport's end entry and in what
  // the panels inherit.
  stack->SetViewportTransform(platform::MatrixScaling(1.5f, 1.5f, 1.0f));
  stack->RenderAll();
  // The modal stream's Z is above the cursor root's 200, so plain Z order would draw the cursor
  // before it.
  EXPECT_EQ(log, (Log{"begin viewport", "object render", "object2 render", "end viewport x1.5", "panel render",
                      "tooltip render", "modal render", "cursor"}));
  EXPECT_EQ(panel.GetTransform().m[0][0], 1.5f) << "the UI works in screen space";
  EXPECT_EQ(object.GetTransform().m[0][0], 1.0f) << "scenes work in viewport space";
}

TEST_F(StackInput, AClickThatClearsTheStackEndsSafely) {
  BuildSceneAndHud();
  // The streams are deleted in the middle of the walk, after tooltip and panel were offered the
  // click.
  panel.onClick = [&] { stack->Clear(true); };
  // The entries behind panel read null by now and are skipped; as panel does not take the click,
  // nobody did.
  EXPECT_FALSE(stack->OnLeftClick(screen, true));
  EXPECT_TRUE(stack->GetStreamNames(true).empty());
  // The recorders belong to the fixture and outlive the scene they hung below; only the link to it
  // is gone.
  EXPECT_EQ(object.GetParent(), nullptr);
}

}  // namespace
