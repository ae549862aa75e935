// The scene-object base: the per-frame step and activation, input to hooks or
// to the kind's handlers, script fields, handles and the shared methods.
#include "scene/ar.h"

#include <gtest/gtest.h>

#include "probe_ar.h"
#include "scene/ar_factory.h"
#include "scene/values/cursor_index_value.h"
#include "scene_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class ARTest : public SceneFixture {
 protected:
  // Runs a scene whose body is the Summary and `body`; forgets the trace.
  void Start(const std::string& body) {
    WriteScene("s1", "AR:Summary{ env = 'x' }\n" + body);
    Begin("MainStream", "s1");
    // Begin has already stepped the new objects once, so the first EngRunOnce and EngRun of an
    // active probe are dropped here. That is why later traces show EngRun without EngRunOnce,
    // unless the object started inactive or was reset.
    ProbeAR::Take();
  }

  // Searches both object lists, and the cast passes over objects that are no probes, such as the
  // Summary. The reference is good only while the object lives, so fetch it again after a frame
  // that may delete it.
  ProbeAR& Probe(const std::string& tag) {
    const Lua::AR& objects = Current().GetObjects();
    for (const auto* list : {&objects.ListA(), &objects.ListB()})
      for (AR* object : *list)
        if (auto* probe = dynamic_cast<ProbeAR*>(object); probe && probe->Tag() == tag) return *probe;
    throw std::runtime_error("no probe " + tag);
  }

  ProbeKinds probes;
};

TEST_F(ARTest, AnInactiveObjectIsNotSteppedTakesNoInputAndDrawsNothing) {
  Start("lamp = AR:Timer{ tag = 'lamp', active = false }");
  ProbeAR& lamp = Probe("lamp");
  Frame();
  EXPECT_FALSE(lamp.OnLeftClick({5, 5}, true));
  lamp.Render();
  EXPECT_EQ(ProbeAR::Take(), Strings{});

  Run("MainStream", "lamp.active = true");
  Frame();
  // The object was never stepped while inactive, so its RunOnce is still due. It comes after the
  // activation and before the first Run.
  EXPECT_EQ(ProbeAR::Take(), (Strings{"lamp EngOnActivation", "lamp EngRunOnce", "lamp EngRun"}));
  EXPECT_TRUE(lamp.OnLeftClick({5, 5}, true));
}

TEST_F(ARTest, AnActiveFunctionDecidesEachFrame) {
  Start("lit = true lamp = AR:Timer{ tag = 'lamp', active = function(self) return lit end }");
  // Reading the field does not return the function: AR::Index answers from the C++ flags, which
  // hold what the function last decided.
  EXPECT_EQ(Eval("MainStream", "lamp.active"), "true");
  Run("MainStream", "lit = nil");
  Frame();
  Run("MainStream", "lit = 1");
  Frame();
  // The function's result counts by Lua truth: nil switches the lamp off in the first frame, with
  // no Run, and 1 switches it on in the second. Coming back on does not repeat RunOnce, which ran
  // during Start.
  EXPECT_EQ(ProbeAR::Take(), (Strings{"lamp EngOnDeactivation", "lamp EngOnActivation", "lamp EngRun"}));
  // A value written over the function ends it.
  Run("MainStream", "lamp.active = false lit = true");
  // With `lit` true the function would keep the lamp on if it were still asked. AR::NewIndex has
  // cleared hasActiveFunction_, so the plain false holds.
  Frame();
  EXPECT_EQ(ProbeAR::Take(), (Strings{"lamp EngOnDeactivation"}));
}

TEST_F(ARTest, APausedObjectIsNotSteppedButStillReleasesAndDraws) {
  Start("AR:Timer{ tag = 'lamp' }");
  ProbeAR& lamp = Probe("lamp");
  lamp.SetPaused(true);
  Frame();
  EXPECT_FALSE(lamp.OnLeftClick({1, 1}, true));
  lamp.OnLButtonDown({1, 1}, true);
  lamp.OnLButtonUp({1, 2}, true);
  lamp.OnKeyUp('A', 0);
  lamp.Render();
  // The click and the button press leave no trace, but the releases get through, so a press begun
  // before the pause can still end. 65 is the code of 'A'.
  EXPECT_EQ(ProbeAR::Take(), (Strings{"lamp EngOnLeftUp 1,2", "lamp EngOnKeyUp 65", "lamp EngRender"}));
  // No `active` was given at creation, so the script table holds none. The plain read on the next
  // line gets true from the C++ flag instead.
  EXPECT_EQ(Eval("MainStream", "AR:GetActualField(AR:Timer{ tag = 'other' }, 'active')"), "nil");
  EXPECT_EQ(Eval("MainStream", "AR:Timer{ tag = 'other' }.active"), "true") << "paused, but active";
}

TEST_F(ARTest, MouseMovesToTheSamePlaceAreFilteredAndDoubleClicksArePresses) {
  Start("AR:Timer{ tag = 'lamp' }");
  ProbeAR& lamp = Probe("lamp");
  lamp.OnMouseMove({3, 4}, true);
  lamp.OnMouseMove({3, 4}, true);
  lamp.OnMouseMove({3, 4}, false);
  lamp.OnLButtonDoubleDown({3, 4}, true);
  // Three moves give two entries: the second repeats both point and viewport flag and is dropped,
  // while the third differs in the flag alone and passes.
  EXPECT_EQ(ProbeAR::Take(), (Strings{"lamp EngOnMouseMove 3,4", "lamp EngOnMouseMove 3,4", "lamp EngOnLeftDown 3,4"}));
}

TEST_F(ARTest, AScriptDrivenObjectsInputDrawingAndStepsGoToItsHooks) {
  // note(what) builds a hook that logs its name and arguments in `seen`. Only the 'click' hook
  // returns true, which lets the checks below see a hook's result come back as the handler's
  // answer.
  Start(R"(
    seen = {}
    local function note(what) return function(self, ...)
      local parts = { what }
      for _, v in ipairs({...}) do parts[#parts + 1] = v == Key.ESCAPE and 'ESCAPE' or tostring(v) end
      table.insert(seen, table.concat(parts, ' '))
      return what == 'click'
    end end
    AR:Override{ tag = 'bell', OnMouseMove = note('move'), OnLeftClick = note('click'), OnKey = note('key'),
                 OnMouseScroll = note('scroll'), Render = note('render'), RunOnce = note('once'),
                 Run = function(self, time, elapsed) table.insert(seen, 'run ' .. type(time) .. ' ' .. type(elapsed)) end }
  )");
  // No Frame was needed: beginning the scene already made the first step, RunOnce before Run.
  EXPECT_EQ(Eval("MainStream", "table.concat(seen, '; ')"), "once; run number number");
  ProbeAR& bell = Probe("bell");
  Run("MainStream", "seen = {}");
  bell.OnMouseMove({7, 8}, true);
  EXPECT_TRUE(bell.OnLeftClick({7, 8}, false));
  // 0x1B is the Escape key; the hook receives it as a value equal to Key.ESCAPE, while 'q' arrives
  // as readable text.
  EXPECT_FALSE(bell.OnKey(0x1B, 0));
  EXPECT_FALSE(bell.OnKey('q', 0));
  bell.OnMouseScroll({1, 2}, true, -240);
  bell.Render();
  EXPECT_EQ(Eval("MainStream", "table.concat(seen, '; ')"),
            "move P(7, 8) true; click P(7, 8) false; key ESCAPE; key q; scroll P(1, 2) true -240; render");
  EXPECT_EQ(ProbeAR::Take(), Strings{}) << "no engine handler ran";
}

TEST_F(ARTest, RunOnceRunsAgainAfterAResetAndOnDoneOncePerDone) {
  Start(R"(
    runs, dones, resets = 0, 0, 0
    bell = AR:Override{ tag = 'bell', RunOnce = function() runs = runs + 1 end,
                        OnDone = function() dones = dones + 1 end, OnReset = function() resets = resets + 1 end }
    fixed = AR:Timer{ tag = 'fixed', fixed = true }
  )");
  Frame();
  EXPECT_EQ(Eval("MainStream", "runs"), "1");
  Run("MainStream", "bell:Reset()");
  Frame();
  Frame();
  // The reset makes RunOnce due once more, so the first of the two frames raises `runs` from 1 to
  // 2 and the second leaves it there.
  EXPECT_EQ(Eval("MainStream", "runs .. ' ' .. resets"), "2 1");

  ProbeAR& bell = Probe("bell");
  bell.Done();
  // `active` reads false although nobody wrote it, because AR::Index answers active_ && !done_.
  EXPECT_EQ(Eval("MainStream", "dones .. ' ' .. tostring(bell.active) .. ' ' .. tostring(bell.done)"), "1 false true");
  Frame();
  EXPECT_EQ(Eval("MainStream", "runs .. ' ' .. dones"), "2 1") << "a done object is not stepped";
  // Writing false first shows that Restart sets active_ itself. It then resets, which must also
  // end the done state, or `active` would still read false below.
  Run("MainStream", "bell.active = false bell:Restart()");
  Frame();
  EXPECT_EQ(Eval("MainStream", "runs .. ' ' .. tostring(bell.active)"), "3 true");

  // Run returns the script error's text, empty when there was none. An object made with `fixed =
  // true` refuses a reset, and so does a Summary.
  EXPECT_NE(Run("MainStream", "fixed:Reset()").find("Cannot reset AR"), std::string::npos);
  EXPECT_NE(Run("MainStream", "AR:Summary{ env = 'y' }:Reset()").find("Summary AR must be the first"),
            std::string::npos);
}

TEST_F(ARTest, FieldsSplitBetweenTheKindAndTheScriptTable) {
  Start("lamp = AR:Timer{ tag = 'lamp', colour = 'red', [1] = 'skipped' }");
  const struct {
    const char* code;
    const char* expression;
    const char* expected;
  } cases[] = {
      {"", "lamp.colour", "red"},                                     // copied from the creation table
      {"", "lamp[1]", "nil"},                                         // other keys are not
      {"", "lamp.frame", "42"},                                       // the kind's field
      {"lamp.frame = 7", "lamp.frame", "7"},                          // written to the kind
      {"", "AR:GetActualField(lamp, 'frame')", "nil"},                // not in the script table
      {"lamp.done = true", "lamp.done", "false"},                     // only stored
      {"", "AR:GetActualField(lamp, 'done')", "true"},                //   ... here
      {"lamp[lamp] = 'self'", "lamp[lamp]", "self"},                  // any key
      {"lamp.z = 3.5", "lamp.z", "3.5"},                              //
      {"lamp.z = 20", "lamp.z", "8.9"},                               // clamped
      {"lamp:Clean()", "tostring(lamp.colour) .. tostring(lamp.frame)", "nil7"},
  };
  // The rows share one lamp and run in order, so each sees what earlier rows wrote. The last row
  // depends on this: Clean drops the script table and with it `colour`, but the 7 written to
  // `frame` lives in the C++ object and stays, giving "nil7".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code + std::string(" / ") + c.expression);
    EXPECT_EQ(Run("MainStream", c.code), "");
    EXPECT_EQ(Eval("MainStream", c.expression), c.expected);
  }
  EXPECT_NE(warnings.All().find("Z value 20.000000 was clamped to [-1.000000, 8.900000]"), std::string::npos)
      << warnings.All();
  EXPECT_NE(Run("MainStream", "lamp.z = 'far'").find("number expected"), std::string::npos);
  EXPECT_NE(Run("MainStream", "AR:GetActualField(lamp, 5)").find("string expected"), std::string::npos);
  EXPECT_NE(Run("MainStream", "AR:GetActualField(Scene, 'x')").find("scene object expected"), std::string::npos);
}

TEST_F(ARTest, AHandleOfADeletedObjectFailsSafely) {
  Start(R"(
    AR:Override{ tag = 'gone', scriptOwns = true,
                 OnDie = function(self) ghost = self ghostType = getmetatable(self) end }
  )");
  // The script kept no handle, so the object was collected during Start. AR::Collect sets
  // collected_ before calling Die, so the handle passed to OnDie gets the "GC" metatable, which
  // has no "__gc" and adds nothing to the reference count.
  EXPECT_EQ(Eval("MainStream", "ghostType"), "QV.ProbeGC") << "a handle made after collection";
  EXPECT_EQ(Eval("MainStream", "ghost.frame"), "42") << "the object lives until the next frame";
  EXPECT_EQ(Eval("MainStream", "ghost.tag"), "nil") << "its script table went with its death";
  Frame();
  for (const char* code : {"x = ghost.frame", "ghost.x = 1", "ghost:Reset()", "AR:GetActualField(ghost, 'tag')",
                           "Scene:Attach(ghost)"}) {
    SCOPED_TRACE(code);
    // The type name comes from the handle's own metatable, so the message can name it without
    // touching the deleted object.
    EXPECT_NE(Run("MainStream", code).find("The scene object of this QV.ProbeGC handle has been deleted"),
              std::string::npos);
  }
  // These arguments are no handles at all, so CheckHandle raises a type error before it looks for
  // a live object.
  for (const char* code : {"AR:Timer{}.Reset(Scene)", "AR:Timer{}.Clean({})", "Scene:Attach(5)"}) {
    SCOPED_TRACE(code);
    EXPECT_NE(Run("MainStream", code).find("scene object expected"), std::string::npos);
  }
}

TEST_F(ARTest, EachPushIsANewHandleAndHandlesOfOneObjectAreEqual) {
  Start("a = AR:Timer{ tag = 'a' } b = AR:Timer{ tag = 'b' }");
  // The hook's self is a new handle of the same object.
  EXPECT_EQ(Run("MainStream", "a.OnReset = function(self) twin = self end a:Reset()"), "");
  // The "__eq" metamethod compares the serials in the two handles, so separate userdata of one
  // object are equal.
  EXPECT_EQ(Eval("MainStream", "twin == a"), "true");
  EXPECT_EQ(Eval("MainStream", "rawequal(twin, a)"), "false");
  EXPECT_EQ(Eval("MainStream", "twin == b"), "false");
  EXPECT_EQ(Eval("MainStream", "getmetatable(a)"), "QV.Probe");
  // AR::PushUserdata counts each handle it makes: here the one in `a` and the one kept in `twin`.
  EXPECT_EQ(Probe("a").ScriptReferences(), 2);
  Run("MainStream", "twin = nil");
  Frame();
  // By the end of the frame the dropped handle has been collected, and AR::Collect has taken it
  // off the count.
  EXPECT_EQ(Probe("a").ScriptReferences(), 1);
  EXPECT_FALSE(Probe("a").IsCollected()) << "the script does not own it";
}

// A stack lends its save/load manager to its scenes and they to their
// objects: a script-driven object's "OnSave" hook runs through its scene and
// again as a savable of its own, and only when that manager saves.
TEST_F(ARTest, ScenesAndTheirObjectsAreSavedByTheirStacksManager) {
  CLoadSave other{LoadSaveHost{}};
  struct Case {
    const char* what;
    CLoadSave* given;
    int runsForFixtures;
    int runsForOther;
  } cases[] = {
      {"the fixture's manager", &loadSave, 2, 0},
      {"another manager", &other, 0, 2},
      {"no manager", nullptr, 0, 0},
  };
  WriteScene("s1", "AR:Summary{ env = 'x' }\n"
                   "runs = 0\n"
                   "AR:Override{ tag = 'bell', OnSave = function(self, name) runs = runs + 1 end }");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stack = std::make_unique<Stack>(std::make_unique<Scene::ScriptedContextFactory>(MakeHost()), c.given);
    Begin("MainStream", "s1");
    loadSave.StoreAllSavables("slot");
    EXPECT_EQ(Eval("MainStream", "runs"), std::to_string(c.runsForFixtures));
    // Back to zero, so that the second manager's saves are counted apart from the first's.
    Run("MainStream", "runs = 0");
    other.StoreAllSavables("slot");
    EXPECT_EQ(Eval("MainStream", "runs"), std::to_string(c.runsForOther));
  }
}

// Scenes begun before and after their manager went see none, and going
// later touches nothing of it (the sanitizer build sees a stray use).
TEST_F(ARTest, ScenesOutlivingTheirManagerAreSafe) {
  auto gone = std::make_unique<CLoadSave>(LoadSaveHost{});
  stack = std::make_unique<Stack>(std::make_unique<Scene::ScriptedContextFactory>(MakeHost()), gone.get());
  WriteScene("s1", "AR:Summary{ env = 'x' } AR:Override{ tag = 'bell' }");
  WriteScene("s2", "AR:Summary{ env = 'y' } AR:Override{ tag = 'horn' }");
  Begin("MainStream", "s1");
  // s1 is running with this manager when it goes; s2 begins only afterwards. Both orders must end
  // with a null manager.
  gone.reset();
  Begin("Side", "s2");
  EXPECT_EQ(stack->Manager(), nullptr);
  for (const char* stream : {"MainStream", "Side"}) {
    EXPECT_EQ(Current(stream).Manager(), nullptr) << stream;
    // Two objects are the Summary and the override. Asserting the size keeps the loop below from
    // passing on an empty list.
    ASSERT_EQ(Current(stream).GetObjects().ListA().size(), 2u) << stream;
    for (const AR* object : Current(stream).GetObjects().ListA()) EXPECT_EQ(object->Manager(), nullptr) << stream;
  }
  Frame();
  stack.reset();
}

// The cursor a "ChangeCursor" override chooses is read by the scene layer
// itself: no cursor manager needs to exist.
TEST_F(ARTest, ACursorOverrideChoosesTheCursorWithoutACursorManager) {
  Start("AR:Override{ tag = 'door', ChangeCursor = function(self, p, inside)"
        " if inside and p.x < 10 then return chosen end end }");
  // The hook looks up the global `chosen` when it is called, so it can be set after the scene has
  // begun.
  Lua::CursorIndexValue::Push(State(), {true, "HAND"});
  lua_setglobal(State(), "chosen");
  AR& door = Probe("door");
  struct Case {
    platform::IntPoint at;
    bool inViewport;
    bool chosen;
  };
  const Case cases[] = {{{5, 5}, true, true}, {{5, 5}, false, false}, {{15, 5}, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << (c.inViewport ? " inside" : " outside"));
    // Starting from a recognisable value shows that a hook returning nil leaves the caller's
    // cursor as it was: at x = 15, 15 < 10 fails and "KEPT" remains.
    Lua::CursorIndex cursor{false, "KEPT"};
    EXPECT_EQ(door.ChangeCursor(c.at, c.inViewport, cursor), c.chosen);
    EXPECT_EQ(cursor.name, c.chosen ? "HAND" : "KEPT");
    EXPECT_EQ(cursor.hot, c.chosen);
  }
}

}  // namespace
