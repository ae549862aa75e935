// The navigation hot spot: its hit modes, hover through its transform, the
// two mouse modes and the right button, firing (flags, scene change, done),
// the hot spot without an area, script fields and the content errors.
#include "scene/objects/nav_logic_ar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ref_fixture.h"
#include "scene/ar_factory.h"
#include "scene/ref_file.h"
#include "scene/values/cursor_index_value.h"

namespace {

using Flags = std::vector<std::pair<std::string, bool>>;

class NavLogicTest : public RefFixture {
 protected:
  // MAP, 40 x 30 with alpha: left of x 20 opaque red, then to x 30 the same
  // red at alpha 0x80, then transparent. The viewport is as large.
  NavLogicTest() {
    Pack({PictureFile("MAP", 40, 30, true, [](int32_t x, int32_t) {
      return x < 20 ? 0xFFFF0000u : x < 30 ? 0x80FF0000u : 0u;
    })});
    viewportRect = {0, 0, 40, 30};
    WriteScene("s2", "AR:Summary{ env = 'y' }");
  }

  // Runs s1: the Summary, a trace of the hooks, and `body`.
  void Start(const std::string& body) {
    WriteScene("s1", "AR:Summary{ env = 'x' } trace = ''\n"
                     "function Note(word) return function(self) trace = trace .. word .. ' ' end end\n" +
                         body);
    Begin("MainStream", "s1");
  }
  std::string Do(const std::string& code) { return Run("MainStream", code); }
  std::string Value(const std::string& expression) { return Eval("MainStream", expression); }
  std::string Trace() { return Value("trace"); }

  // The hot spot held by the global `name`.
  NavLogicAR& Hot(const std::string& name = "hot") {
    lua_State* L = State();
    lua_getglobal(L, name.c_str());
    auto* hot = dynamic_cast<NavLogicAR*>(AR::FromHandle(L, -1));
    lua_pop(L, 1);
    if (!hot) throw std::runtime_error("no hot spot " + name);
    return *hot;
  }

  void Move(int32_t x, int32_t y, bool inViewport = true) { stack->OnMouseMove({x, y}, inViewport); }
  bool LeftClick(int32_t x, int32_t y) { return stack->OnLeftClick({x, y}, true); }
  bool RightClick(int32_t x, int32_t y) { return stack->OnRightClick({x, y}, true); }
  std::string Scene() { return Current().GetScriptName(); }
};

TEST_F(NavLogicTest, EachHitModeTestsItsOwnArea) {
  struct Probe {
    int32_t x, y;
    bool inViewport;
    bool over;
  };
  struct Case {
    const char* keys;
    uint32_t mode;
    std::vector<Probe> probes;
  } cases[] = {
      // The rectangle: right and bottom excluded; outside the viewport too.
      {"onScreen = Rect:New(10, 10, 20, 20)", 1,
       {{10, 10, true, true},
        {20, 19, true, false},
        {19, 19, true, true},
        {9, 15, true, false},
        {15, 15, false, true}}},
      // Opaque pixels, clamped to the picture's edges; nothing outside the viewport.
      {"ref = 'map'", 2,
       {{5, 5, true, true}, {25, 5, true, true}, {35, 5, true, false}, {-3, 2, true, true}, {45, 5, true, false},
        {5, 6, false, false}}},
      // One exact colour: the same red at another alpha is no hit.
      {"ref = 'map', refColor = Color:New(0xFFFF0000)", 6,
       {{5, 5, true, true}, {25, 5, true, false}, {35, 5, true, false}}},
      // onScreen mapped onto source.
      {"ref = 'map', onScreen = Rect:New(100, 100, 110, 110), source = Rect:New(25, 0, 35, 10)", 10,
       {{100, 100, true, true}, {105, 105, true, false}, {104, 109, true, true}, {99, 100, true, false}}},
      {"ref = 'map', refColor = Color:New(0x80FF0000), source = Rect:New(20, 0, 30, 10),"
       " onScreen = Rect:New(0, 0, 10, 10)",
       14, {{0, 0, true, true}, {9, 9, true, true}, {10, 0, true, false}}},
  };
  Start("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_EQ(Do(std::string("if hot then hot.active = false end hot = AR:NavLogic{ ") + c.keys + " }"), "");
    EXPECT_EQ(Hot().HitMode(), c.mode);
    for (const Probe& p : c.probes) {
      Move(p.x, p.y, p.inViewport);
      EXPECT_EQ(Value("hot.mouseOver"), p.over ? "true" : "false") << p.x << ", " << p.y;
    }
  }
}

TEST_F(NavLogicTest, AClickOnTheAreaSetsTheFlagsAndChangesTheSceneInTheSameFrame) {
  Start("hot = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), scene = 's2', frame = 0,"
        "  flags = { door_open_fl = true, Lamp_Lit_FL = false }, OnDone = Note('done') }");
  Move(5, 5);
  EXPECT_FALSE(LeftClick(5, 5)) << "not over it: offered to the handlers below";
  EXPECT_EQ(Trace(), "");

  Move(15, 15);
  EXPECT_TRUE(LeftClick(15, 15));
  EXPECT_EQ(Trace(), "done ");
  EXPECT_EQ(flagsSet, (Flags{{"DOOR_OPEN_FL", true}, {"LAMP_LIT_FL", false}}));
  EXPECT_EQ(Value("hot.done"), "true");
  Frame();
  EXPECT_EQ(Scene(), "s2");
}

TEST_F(NavLogicTest, AHotSpotWithoutAnAreaFiresOnItsFirstStep) {
  stack->BeginStream("Side", "", "s2", 0);
  WriteScene("s3", "AR:Summary{ env = 'z' }");
  // Beginning the stream runs the scene's first frame.
  Start("hot = AR:NavLogic{ scene = 's3', stream = 'Side', flags = { SEEN_FL = true }, OnDone = Note('done') }");
  EXPECT_EQ(Hot().HitMode(), 0u);
  EXPECT_EQ(Trace(), "done ");
  EXPECT_EQ(flagsSet, (Flags{{"SEEN_FL", true}}));
  Frame();  // the named stream changes at its next update
  EXPECT_EQ(Scene(), "s1");
  EXPECT_EQ(Current("Side").GetScriptName(), "s3");
  Frame();
  EXPECT_EQ(Trace(), "done ") << "fires once";
  EXPECT_EQ(flagsSet.size(), 1u);
}

TEST_F(NavLogicTest, AHotSpotAimedAtAStreamThatDoesNotRunIsFatalWhenItFires) {
  EXPECT_FATAL(Start("hot = AR:NavLogic{ scene = 's2', stream = 'Nowhere' }"), "Invalid Scene Change",
               "Tried to change the scene on a stream that is not running: Nowhere");
}

TEST_F(NavLogicTest, DownAndUpFiresOnAReleaseOverIt) {
  Start("hot = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), mouseMode = 'ondownandup', scene = 's2',"
        "  OnDown = Note('down'), OnUp = Note('up'), OnDone = Note('done') }");
  Move(15, 15);
  EXPECT_FALSE(LeftClick(15, 15)) << "clicks are not its way";
  stack->OnLButtonDown({15, 15}, true);
  EXPECT_EQ(Value("hot.down"), "true");
  Move(50, 50);  // dragged out
  Move(12, 12);  // and back in
  EXPECT_EQ(Trace(), "down up down ");
  stack->OnLButtonUp({12, 12}, true);
  EXPECT_EQ(Trace(), "down up down done ");
  EXPECT_EQ(Value("hot.down"), "false");
  Frame();
  EXPECT_EQ(Scene(), "s2");
}

TEST_F(NavLogicTest, DownAndUpReleasedElsewhereDoesNotFire) {
  Start("hot = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), mouseMode = 'OnDownAndUp', scene = 's2',"
        "  OnDown = Note('down'), OnUp = Note('up'), OnDone = Note('done') }");
  Move(15, 15);
  stack->OnLButtonDown({15, 15}, true);
  Move(50, 50);
  stack->OnLButtonUp({50, 50}, true);
  EXPECT_EQ(Trace(), "down up ");
  EXPECT_EQ(Value("hot.down"), "false");
  Move(15, 15);
  EXPECT_EQ(Trace(), "down up ") << "no longer down: entering is no press";
  stack->OnRButtonUp({15, 15}, true);  // the other button changes nothing
  EXPECT_EQ(Value("hot.done"), "false");
  Frame();
  EXPECT_EQ(Scene(), "s1");
}

TEST_F(NavLogicTest, ARightClickHotSpotAnswersOnlyTheRightButton) {
  Start("hot = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), rightClick = true, OnDone = Note('done') }"
        "press = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), rightClick = true, mouseMode = 'OnDownAndUp',"
        "  OnDown = Note('pressed') }");
  Move(15, 15);
  EXPECT_FALSE(LeftClick(15, 15));
  stack->OnLButtonDown({15, 15}, true);
  EXPECT_EQ(Trace(), "");
  EXPECT_TRUE(RightClick(15, 15));
  EXPECT_EQ(Trace(), "done ");
  stack->OnRButtonDown({15, 15}, true);
  EXPECT_EQ(Trace(), "done pressed ");
  EXPECT_EQ(Value("press.rightClick"), "true");
}

TEST_F(NavLogicTest, PointsAreTestedThroughTheInverseOfTheTransform) {
  Start("hot = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), transform = Matrix:Scaling(2, 2, 1) }");
  struct Probe {
    int32_t x, y;
    bool over;
  } scaled[] = {{30, 30, true}, {15, 15, false}, {20, 20, true}, {38, 38, true}, {50, 50, false}};
  for (const Probe& p : scaled) {
    Move(p.x, p.y);
    EXPECT_EQ(Value("hot.mouseOver"), p.over ? "true" : "false") << p.x << ", " << p.y;
  }
  ASSERT_EQ(Do("hot.transform = Matrix:Translation(100, 0, 0)"), "");
  Move(115, 15);
  EXPECT_EQ(Value("hot.mouseOver"), "true");
  Move(15, 15);
  EXPECT_EQ(Value("hot.mouseOver"), "false");

  // A transform without an inverse hits nothing, not even what the identity would.
  ASSERT_EQ(Do("hot.transform = Matrix:Scaling(0, 0, 1)"), "");
  Move(15, 16);
  EXPECT_EQ(Value("hot.mouseOver"), "false");
}

TEST_F(NavLogicTest, ChangingTheAreaFromScriptIsTestedAtTheNextMove) {
  Start("hot = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), ref = 'map' }");
  EXPECT_EQ(Hot().HitMode(), 10u);
  EXPECT_EQ(Uses("MAP"), 1u);
  EXPECT_EQ(Value("hot.refColor"), "nil");

  ASSERT_EQ(Do("hot.ref = '' hot.onScreen = Rect:New(0, 0, 4, 4)"), "");
  EXPECT_EQ(Uses("MAP"), 0u);
  EXPECT_EQ(Hot().HitMode(), 1u);
  Move(6, 6);
  EXPECT_EQ(Value("hot.mouseOver"), "false");
  ASSERT_EQ(Do("hot.onScreen = Rect:New(0, 0, 10, 10)"), "");
  Move(6, 6);  // the same point: evaluated afresh
  EXPECT_EQ(Value("hot.mouseOver"), "true");

  ASSERT_EQ(Do("hot.onScreen = Rect:New(0, 0, 0, 0) hot.ref = 'map' hot.refColor = Color:New(0x80FF0000)"), "");
  EXPECT_EQ(Hot().HitMode(), 6u);
  EXPECT_EQ(Value("hot.refColor.number == Color:New(0x80FF0000).number"), "true");
  ASSERT_EQ(Do("hot.refColor = nil"), "");
  EXPECT_EQ(Hot().HitMode(), 2u);

  ASSERT_EQ(Do("hot.scene = 's2' hot.frame = 3 hot.stream = 'MainStream'"), "");
  EXPECT_EQ(Value("hot.scene .. hot.frame .. hot.stream"), "s23MainStream");
  ASSERT_EQ(Do("hot.scene = nil"), "");
  EXPECT_EQ(Value("hot.scene"), "");
  EXPECT_NE(Do("hot.rightClick = 1").find("boolean"), std::string::npos);
}

TEST_F(NavLogicTest, TheCursorShowsWhileTheMouseIsOverIt) {
  Start("");
  lua_State* L = State();
  Lua::CursorIndexValue::Push(L, {true, "HAND"});
  lua_setglobal(L, "hand");
  ASSERT_EQ(Do("hot = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), cursor = hand }"
               "plain = AR:NavLogic{ onScreen = Rect:New(30, 10, 40, 20) }"),
            "");
  Lua::CursorIndex cursor;
  Move(5, 5);
  EXPECT_FALSE(stack->ChangeCursor({5, 5}, true, cursor));
  Move(15, 15);
  ASSERT_TRUE(stack->ChangeCursor({15, 15}, true, cursor));
  EXPECT_TRUE(cursor.hot);
  EXPECT_EQ(cursor.name, "HAND");
  Move(35, 15);
  EXPECT_FALSE(stack->ChangeCursor({35, 15}, true, cursor)) << "over it, but without a cursor of its own";
  EXPECT_NE(Do("AR:NavLogic{ cursor = 'HAND' }").find("QV.CursorIndex"), std::string::npos);
}

TEST_F(NavLogicTest, AResetForgetsTheMouse) {
  Start("hot = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), mouseMode = 'OnDownAndUp', OnReset = Note('reset') }");
  Move(15, 15);
  stack->OnLButtonDown({15, 15}, true);
  ASSERT_EQ(Do("hot:Reset()"), "");
  EXPECT_EQ(Value("tostring(hot.mouseOver) .. ' ' .. tostring(hot.down)"), "false false");
  Move(15, 15);  // the same point reaches it again
  EXPECT_EQ(Value("hot.mouseOver"), "true");
  EXPECT_EQ(Trace(), "reset ");
}

TEST_F(NavLogicTest, ContentErrors) {
  Start("");
  EXPECT_NE(Do("AR:NavLogic{ onScreen = Rect:New(0, 0, 4, 4), mouseMode = 'OnHover' }")
                .find("Mouse mode set to unrecognized value 'OnHover'"),
            std::string::npos);
  EXPECT_NE(Do("AR:NavLogic{ flags = { DOOR_FL = 1 } }").find("Flag 'DOOR_FL' must be set to true or false"),
            std::string::npos);
  EXPECT_EQ(Current().GetObjects().ListB().size(), 0u) << "refused objects are not kept";

  WriteScene("flat", "AR:Summary{ env = 'f' } AR:NavLogic{ onScreen = Rect:New(5, 5, 5, 10) }");
  EXPECT_FATAL(stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("flat", 0)); Frame(), "Lua call",
               "onScreen (5, 5, 5, 10 - 0x5) specified but it has no width or no height");
}

TEST_F(NavLogicTest, APictureOfTheWrongSizeIsFatalAtTheFirstMove) {
  // These reports carry their whole text as the module and no message.
  auto expectTextOnly = [](const auto& step, const std::string& text) {
    try {
      step();
      ADD_FAILURE() << "expected a fatal error: " << text;
    } catch (const FatalErrorRaised& fatal) {
      EXPECT_EQ(fatal.module, text);
      EXPECT_EQ(fatal.message, "");
    }
  };
  Start("whole = AR:NavLogic{ ref = 'map' }");
  viewportRect = {0, 0, 800, 600};
  expectTextOnly([&] { Move(5, 5); }, "Ref (40x30) and Viewport (800x600) have different dimensions");

  ASSERT_EQ(Do("whole.active = false AR:NavLogic{ ref = 'map', onScreen = Rect:New(0, 0, 10, 10),"
               " source = Rect:New(0, 0, 10, 5) }"),
            "");
  expectTextOnly([&] { Move(6, 6); },
                 "Ref onScreen (0, 0, 10, 10 - 10x10) and source (0, 0, 10, 5 - 10x5) have different dimensions");
}

TEST_F(NavLogicTest, AMissingPictureIsNeverHit) {
  Start("hot = AR:NavLogic{ ref = 'nowhere' }");
  EXPECT_NE(warnings.All().find("NOWHERE"), std::string::npos) << warnings.All();
  Move(5, 5);
  EXPECT_EQ(Value("hot.mouseOver"), "false");
  EXPECT_EQ(Hot().HitMode(), 2u);
}

}  // namespace

namespace {

// A hot spot's area where no mouse point of its stream can be never takes a
// click; the maker hears of it, with the line that placed it.
TEST_F(NavLogicTest, AnAreaWhollyOutOfReachIsNamedWithItsLine) {
  screenInViewport = {0, -60, 800, 540};  // a view 60 below the screen's top
  struct Case {
    const char* keys;
    bool named;
  } cases[] = {
      {"onScreen = Rect:New(900, 0, 1000, 100)", true},      // right of the screen
      {"onScreen = Rect:New(0, -100, 50, -60)", true},       // above, its bottom edge on the screen's top
      {"onScreen = Rect:New(0, -100, 50, -59)", false},      // one row on the screen
      {"onScreen = Rect:New(0, 500, 800, 560)", false},      // below the view, still on the screen
      {"onScreen = Rect:New(-80, 0, -10, 50)", true},        // left of it
      {"onScreen = Rect:New(100, 0, 200, 50), transform = Matrix:Translation(800, 0, 0)", true},
      {"onScreen = Rect:New(900, 0, 1000, 50), transform = Matrix:Translation(-400, 0, 0)", false},
      {"ref = 'map', onScreen = Rect:New(820, 0, 830, 10), source = Rect:New(0, 0, 10, 10)", true},
      {"ref = 'map'", false},  // a picture without a rectangle covers the view
  };
  Start("");
  // The warnings since `from`.
  auto since = [&](size_t from) {
    std::string all;
    for (size_t i = from; i < warnings.Warnings().size(); ++i) all += warnings.Warnings()[i] + "\n";
    return all;
  };
  int line = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const size_t before = warnings.Warnings().size();
    // Each on a line of its own, so that each warning is new.
    const std::string lines(static_cast<size_t>(++line), '\n');
    ASSERT_EQ(Do("if hot then hot.active = false end" + lines + "hot = AR:NavLogic{ " + c.keys + " }"), "");
    const std::string all = since(before);
    const bool named = all.find("lies wholly outside the screen") != std::string::npos;
    EXPECT_EQ(named, c.named) << all;
    if (c.named) {
      EXPECT_NE(all.find("AR:NavLogic at "), std::string::npos) << all;
      EXPECT_NE(all.find(":" + std::to_string(line + 1) + " at ("), std::string::npos) << "the line: " << all;
      EXPECT_NE(all.find("runs from (0, -60) to (800, 540)"), std::string::npos) << all;
    }
  }
  // Moved out of reach later: the line that moved it.
  const size_t before = warnings.Warnings().size();
  ASSERT_EQ(Do("hot.active = false hot = AR:NavLogic{ onScreen = Rect:New(0, 0, 10, 10) }\n"
               "hot.onScreen = Rect:New(0, 900, 10, 910)"),
            "");
  EXPECT_NE(since(before).find(":2 at (0, 900, 10, 910) lies wholly outside"), std::string::npos)
      << warnings.All();
}

// A click that asks for a scene that does not exist leaves the player where
// they are, and the warning says which hot spot, on which line, asked.
TEST_F(NavLogicTest, AMissingSceneNamesTheHotSpotThatAskedForIt) {
  Start("hot = AR:NavLogic{ onScreen = Rect:New(10, 10, 20, 20), scene = 's11' }\n"
        "other = AR:NavLogic{ onScreen = Rect:New(0, 0, 5, 5) }\n"
        "other.scene = 's12'");
  Move(15, 15);
  ASSERT_TRUE(LeftClick(15, 15));
  Frame();
  EXPECT_EQ(Scene(), "s1");
  const std::string all = warnings.All();
  EXPECT_NE(all.find("Scene s11 was not loaded on stream MainStream, asked for by a hot spot of scene s1 at "),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("s1.lua:3"), std::string::npos) << "the line that made it: " << all;

  Move(2, 2);
  ASSERT_TRUE(LeftClick(2, 2));
  Frame();
  EXPECT_NE(
      warnings.All().find("Scene s12 was not loaded on stream MainStream, asked for by a hot spot of scene s1 at"),
      std::string::npos)
      << warnings.All();
  EXPECT_NE(warnings.All().find("s1.lua:5"), std::string::npos)
      << "the line that gave it its scene: " << warnings.All();

  std::ifstream file(temp / "Debug.LOG", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("LOADING SCENE s1"), std::string::npos) << log;
  EXPECT_EQ(log.find("LOADING SCENE s11"), std::string::npos) << "no banner for a scene that never loads: " << log;
}

}  // namespace
