// Scenes run from their script files on the scene stack's streams: loading,
// the body and the first frame, the Summary rules, objects that the script
// drops, include files, managers, watches and the scene's "ReceiveMessage".
#include "scene/scripted_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "cif_writer.h"
#include "probe_ar.h"
#include "scene/ar_factory.h"
#include "scene/summary_ar.h"
#include "scene_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The tests below drive whole scenes through the fixture's stack and look at them from outside:
// global values read back from the scene's Lua state, the receivers map, the warnings and the
// trace of the probe objects. Taking that trace also empties it, which the exact comparisons rely
// on: a later take shows only what happened since the one before.
class ScriptedContextTest : public SceneFixture {
 protected:
  ProbeKinds probes;
};

// A scene whose Summary notes its first step in `trace`.
const char* const kTracedScene = R"(
  trace = { 'body' }
  AR:Summary{ env = 'harbour', RunOnce = function() table.insert(trace, 'first frame') end }
)";

// The same script is loaded once as a loose file and once from an archive where it is stored as
// "S2" but asked for as "s2", so the archive lookup must not depend on case.
TEST_F(ScriptedContextTest, ScenesRunFromLooseFilesAndFromTheArchiveBodyAndFirstFrameTogether) {
  WriteScene("s1", kTracedScene);
  std::string error;
  ASSERT_TRUE(cifpack::WriteTree((temp / "CIFTREE.DAT").string(), {{"S2", {}, kTracedScene}}, error)) << error;
  ASSERT_TRUE(cif.LoadTree((temp / "CIFTREE.DAT").string(), true));

  // There is no Frame call between beginning the streams and reading the trace. "first frame" can
  // therefore be there only if beginning a stream runs the body and the first frame in one go.
  Begin("MainStream", "s1");
  Begin("Side", "s2");
  for (const char* stream : {"MainStream", "Side"}) {
    SCOPED_TRACE(stream);
    EXPECT_EQ(Eval(stream, "table.concat(trace, ', ')"), "body, first frame");
    EXPECT_EQ(Current(stream).GetSceneName(), "harbour");
    EXPECT_EQ(Current(stream).GetLoadState(), Scene::Context::kLoaded);
  }
  EXPECT_EQ(stack->FindContext(State("Side")), &Current("Side"));
  // Activate registers the context under its script name, so finding the receiver here also shows
  // that the scene was switched in and not merely loaded.
  EXPECT_EQ(receivers.at("s1"), &Current());
}

// Script glue finds a scene through its state, its threads included, in
// whichever stack the scene runs; a state of no scene finds none.
TEST_F(ScriptedContextTest, EveryStacksScenesFindTheirOwnContext) {
  WriteScene("s1", "AR:Summary{ env = 'x' }");
  WriteScene("s2", "AR:Summary{ env = 'y' }");
  Begin("MainStream", "s1");
  // Both stacks name their stream "MainStream", so the stream's name cannot tell the scenes apart.
  // Find reads the stack from the Lua registry of the state it is given, which is why it needs no
  // global stack.
  Stack other(std::make_unique<Scene::ScriptedContextFactory>(MakeHost()), &loadSave);
  ASSERT_TRUE(other.BeginStream("MainStream", "", "s2", 0));
  auto* second = dynamic_cast<Scene::ScriptedContext*>(other.FindStream("MainStream")->GetCurrentContext());
  ASSERT_NE(second, nullptr);
  // A plain Lua state has no stack under the registry key, so the lookup yields nil,
  // lua_touserdata turns that into null and Find stops there. The null case has to return even
  // earlier, before the registry is touched.
  ScopedLuaState stranger(luaL_newstate());
  struct Case {
    const char* name;
    lua_State* L;
    Scene::ScriptedContext* found;
  } cases[] = {
      {"first stack", State(), &Current()},
      {"first stack's thread", lua_newthread(State()), &Current()},
      {"second stack", second->GetScriptState(), second},
      {"second stack's thread", lua_newthread(second->GetScriptState()), second},
      {"no scene", stranger.L, nullptr},
      {"null", nullptr, nullptr},
  };
  // The constructor maps only the main state. A coroutine's thread is found in a second step: it
  // shares the registry, so Find reads the main thread from it and looks that one up instead.
  for (const Case& c : cases) EXPECT_EQ(Scene::ScriptedContext::Find(c.L), c.found) << c.name;
}

// A context whose file is not found never reaches the loaded state. With a scene already running,
// the stream must drop the loading context and carry on with the old one; a new stream has nothing
// to fall back on, so it must not remain in the stack.
TEST_F(ScriptedContextTest, AMissingSceneFileKeepsTheOldSceneOrEndsANewStream) {
  WriteScene("s1", kTracedScene);
  Begin("MainStream", "s1");
  Scene::ScriptedContext* before = &Current();

  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("nowhere", 0));
  Frame();
  EXPECT_EQ(&Current(), before);
  EXPECT_EQ(stack->FindStream("MainStream")->GetLoadingContext(), nullptr);
  EXPECT_NE(warnings.All().find("Could not find file 'nowhere' as text, cif or in ciftree"), std::string::npos);

  EXPECT_FALSE(stack->BeginStream("Side", "", "nowhere", 0));
  EXPECT_EQ(stack->FindStream("Side"), nullptr);
}

// The cases share one scene and build on each other, so their order matters. The Summary of the
// scene file gives the count 1, the five failing creators must leave it at 1, the second Summary
// raises an error but stays listed (2), and the plain Timer makes it 3.
TEST_F(ScriptedContextTest, CreatorErrorsLeaveNoHalfMadeObjectBehind) {
  WriteScene("s1", "AR:Summary{ env = 'x' }");
  Begin("MainStream", "s1");
  const struct {
    const char* code;
    const char* error;
    size_t objects;  // listed afterwards, the Summary included
  } cases[] = {
      {"AR:Summary(5)", "Expected a table as the parameter for AR:Summary", 1},
      {"AR:Timer('quick')", "Expected a table as the parameter for AR:Timer", 1},
      {"AR:Summary{}", "No environment specified", 1},
      {"AR:Timer{ z = 'high' }", "Field 'z' must be a number", 1},
      {"AR:Overlay{ source = Rect:New(0, 0, 1, 1), onScreen = Rect:New(0, 0, 1, 1) }",
       "OverlayAR must be created with a ovl parameter", 1},
      {"AR:Summary{ env = 'y' }", "Summary AR must be the first AR in the scene", 2},  // made, and kept
      {"AR:Timer{}", "", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Run("MainStream", c.code);
    // An empty expected text needs its own branch: searching for an empty string succeeds in any
    // string, so the first check would pass even if the code had raised an error.
    if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else EXPECT_EQ(error, "");
    const Lua::AR& objects = Current().GetObjects();
    // Both lists are added up because an object can be in either, depending on whether a frame has
    // run since it was made. Only the sum is independent of that.
    EXPECT_EQ(objects.ListA().size() + objects.ListB().size(), c.objects);
    EXPECT_EQ(Current().GetChildren().size(), c.objects) << "only listed objects hang below the scene";
  }
  // The second Summary was kept as an object, yet it must not replace the first as the scene's
  // Summary.
  EXPECT_EQ(Current().GetSummary(), Current().GetObjects().ListA().front());
}

// Both creator calls are wrapped in pcall, so the body itself ends without an error. The failure
// then comes from Activate, which finds no Summary set after the body has run: a Summary that is
// not the first object does not count, even though it was made.
TEST_F(ScriptedContextTest, AnObjectBeforeTheSummaryBreaksTheRule) {
  WriteScene("early", R"(
    ok, err = pcall(function() AR:Timer{ tag = 'early' } end)
    ok, late = pcall(function() AR:Summary{ env = 'x' } end)
  )");
  EXPECT_FATAL(Begin("MainStream", "early"), "Scene::Context::Activate", "No summary AR specified");
  EXPECT_NE(Eval("MainStream", "err").find("Summary AR must be the first AR in the scene"), std::string::npos);
  EXPECT_NE(Eval("MainStream", "late").find("Summary AR must be the first AR in the scene"), std::string::npos);
  // Activate fails before the first frame, so nothing has been stepped and both objects are still
  // counted in list B. After a normal start the objects are found in list A instead.
  EXPECT_EQ(Current().GetObjects().ListB().size(), 2u) << "both were made and stay listed";
}

TEST_F(ScriptedContextTest, TheSummaryComesFirstAndIsTheScenesSummary) {
  WriteScene("s1", "first = AR:Summary{ env = 'Harbour', bg = 'Quay' } AR:Timer{ tag = 'bell' }");
  Begin("MainStream", "s1");
  Scene::ScriptedContext& context = Current();
  ASSERT_NE(context.GetSummary(), nullptr);
  EXPECT_EQ(context.GetSummary(), context.GetObjects().ListA().front());
  EXPECT_EQ(context.GetSceneName(), "Harbour");
  EXPECT_EQ(context.GetBackgroundFile(), "Quay");
  // HasFrameNumber asks the Summary whether it has views, and this one is given only an
  // environment and a background.
  EXPECT_FALSE(context.HasFrameNumber());
  EXPECT_EQ(context.GetObjects().ListA().size(), 2u);
}

// The two scenes fail at different points of Activate. An error in the body is reported at once
// from the protected call; a body that runs through without declaring a Summary gets as far as the
// check behind it.
TEST_F(ScriptedContextTest, BodyErrorsAndAMissingSummaryAreFatal) {
  WriteScene("broken", "error('the tide came in')");
  EXPECT_FATAL(Begin("MainStream", "broken"), "Lua call", "Failed initial run-through of script: ");
  WriteScene("bare", "trace = 'no summary'");
  EXPECT_FATAL(Begin("Side", "bare"), "Scene::Context::Activate", "No summary AR specified");
}

TEST_F(ScriptedContextTest, TheSameSceneCannotRunOnTwoStreams) {
  WriteScene("s1", kTracedScene);
  Begin("MainStream", "s1");
  EXPECT_FATAL(stack->BeginStream("Side", "", "s1", 0), "Scene Loader",
               "Cannot run the same scene (s1) on two streams at once");
}

// An ordinary second run of a scene is refused, but a copy may run beside the first. The global
// set in the copy must read as nil in the first, which shows that no state is shared.
TEST_F(ScriptedContextTest, ASceneCopyRunsInAStateOfItsOwnAndLeavesTheScenesNameToTheFirst) {
  WriteScene("s1", kTracedScene);
  Begin("MainStream", "s1");
  ASSERT_TRUE(stack->BeginSceneCopy("Copy", "MainStream", "s1", 0));
  ASSERT_NE(State("Copy"), State("MainStream"));
  EXPECT_EQ(Run("Copy", "mine = 'copy'"), "");
  EXPECT_EQ(Eval("MainStream", "mine"), "nil");
  UI::CanTakeAction* first = &Current("MainStream");
  EXPECT_EQ(receivers.at("s1"), first);
  Frame();
  stack->EndStream("Copy");
  Frame();
  EXPECT_EQ(stack->FindStream("Copy"), nullptr);
  // A context unregisters only when it holds the name itself. The copy never got it, so its end
  // must leave the receiver alone.
  EXPECT_EQ(receivers.at("s1"), first) << "the copy's end takes nothing from the first";
}

// Actions sent to a scene's name reach the copy of the scene once the
// stream that ran it first has left it, however it leaves; they go back to
// a stream that is no copy when one runs the scene again.
TEST_F(ScriptedContextTest, ASceneCopyTakesTheScenesNameOnceTheFirstLeavesIt) {
  const char* const kAnswering = R"(
    AR:Summary{ env = 'x' }
    Scene.ReceiveMessage = function(a) heard = a.text return true end
  )";
  WriteScene("s1", kAnswering);
  WriteScene("s2", "AR:Summary{ env = 'y' }");
  struct Case {
    const char* name;
    const char* first;  // the stream that runs s1 first
    bool endIt;         // it ends; else it changes to s2
  } cases[] = {
      {"the first stream changes its scene", "MainStream", false},
      {"the first stream ends", "Side", true},
  };
  // Sends an action the way the UI would, by the scene's name, and says whether a receiver existed
  // and its hook took the action. Which run answered is then read from the global "heard" in each
  // state.
  const auto send = [this](const char* text) {
    auto found = receivers.find("s1");
    return found != receivers.end() &&
           found->second->TakeAction(
               UI::ActionContext(UI::Action(UI::Event::EngineCommand, UI::Action::Show, "s1", "Bell"), 0.0, text));
  };
  // Each pass must leave the main stream on s2, no copy running and the name s1 free, because the
  // next pass starts from there. That is why the main stream is begun only when it does not exist
  // yet.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!stack->FindStream("MainStream")) Begin("MainStream", "s2");
    if (std::string(c.first) == "MainStream") {
      stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s1", 0));
      Frame();
    } else {
      Begin(c.first, "s1");
    }
    ASSERT_EQ(stack->GetSceneName(c.first), "s1");
    ASSERT_TRUE(stack->BeginSceneCopy("Copy", c.first, "s1", 0));
    ASSERT_TRUE(send("to the first"));
    EXPECT_EQ(Eval(c.first, "heard"), "to the first");
    EXPECT_EQ(Eval("Copy", "heard"), "nil");

    // Either way out goes through Deactivate, which clears the active flag before it gives up the
    // name and asks the stack to assign it again. The leaving scene therefore no longer counts as
    // a candidate and the copy can get it.
    if (c.endIt) stack->EndStream(c.first);
    else stack->ChangeScene(c.first, std::make_unique<SceneRequest>("s2", 0));
    Frame();
    ASSERT_EQ(stack->GetSceneName("Copy"), "s1");
    EXPECT_TRUE(send("to the copy")) << "a receiver holds the scene's name";
    EXPECT_EQ(Eval("Copy", "heard"), "to the copy");

    // A stream that is no copy takes the name back when it runs the scene.
    stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s1", 0));
    Frame();
    ASSERT_EQ(stack->GetSceneName("MainStream"), "s1");
    EXPECT_TRUE(send("to the main stream"));
    EXPECT_EQ(Eval("MainStream", "heard"), "to the main stream");
    // The copy still has the earlier text, so the last action went to the main stream alone and
    // was not delivered to both runs.
    EXPECT_EQ(Eval("Copy", "heard"), "to the copy");

    stack->EndStream("Copy");
    stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s2", 0));
    Frame();
    EXPECT_EQ(receivers.count("s1"), 0u) << "no stream runs s1: the name is free";
  }
}

// With two copies beside the first run, the scene's name passes from the
// first to a copy, from that copy to the other when it ends, back to a
// stream that is no copy when one runs the scene again, and is free once
// every run has ended in the same frame: the receiver under the name is
// always a run of the scene still going.
TEST_F(ScriptedContextTest, TwoCopiesPassTheScenesNameOnAndNoneIsLeftUnderItOnceAllEnd) {
  WriteScene("s1", "AR:Summary{ env = 'x' }");
  WriteScene("s2", "AR:Summary{ env = 'y' }");
  Begin("MainStream", "s1");
  ASSERT_TRUE(stack->BeginSceneCopy("CopyA", "MainStream", "s1", 0));
  ASSERT_TRUE(stack->BeginSceneCopy("CopyB", "MainStream", "s1", 0));
  // Gives null while nobody holds the name, so that "free" and "held by the wrong run" fail as
  // different values.
  const auto holder = [this]() -> UI::CanTakeAction* {
    auto found = receivers.find("s1");
    return found == receivers.end() ? nullptr : found->second;
  };
  EXPECT_EQ(holder(), &Current("MainStream"));

  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s2", 0));
  Frame();
  EXPECT_EQ(holder(), &Current("CopyA")) << "the copy listed first";
  stack->EndStream("CopyA");
  Frame();
  ASSERT_EQ(stack->FindStream("CopyA"), nullptr);
  EXPECT_EQ(holder(), &Current("CopyB"));

  // CopyB holds the name at this point and is still running. Beginning an ordinary stream on the
  // same scene must take it away from the copy.
  Begin("Side", "s1");
  EXPECT_EQ(holder(), &Current("Side")) << "a stream that is no copy takes it back";
  // Both runs end in one frame. If the name passes from Side to CopyB on the way, CopyB has to
  // give it up again in the same frame; otherwise the map would keep a pointer to a deleted
  // context.
  stack->EndStream("Side");
  stack->EndStream("CopyB");
  Frame();
  EXPECT_EQ(holder(), nullptr);
  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s1", 0));
  Frame();
  // Once free, the name can be taken again by a new run.
  EXPECT_EQ(holder(), &Current("MainStream"));
}

TEST_F(ScriptedContextTest, AnObjectTheScriptDropsDiesAndGoesTheNextFrame) {
  WriteScene("s1", R"(
    AR:Summary{ env = 'x' }
    AR:Override{ tag = 'owned', scriptOwns = true, OnDie = function(self) died = self.tag end }
    AR:Timer{ tag = 'engine', scriptOwns = true }
    kept = AR:Timer{ tag = 'kept', scriptOwns = true }
    AR:Timer{ tag = 'unowned' }
  )");
  Begin("MainStream", "s1");
  // The frame that followed the body collected the dropped handles first.
  Strings trace = ProbeAR::Take();
  // Nobody keeps the handles of "owned" and "engine", so the collection at the start of the first
  // frame finds them. Dying and being deleted are separate steps: the death shows now, the
  // deletion only in the next frame.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "engine EngDie"), trace.end());
  EXPECT_EQ(Eval("MainStream", "died"), "owned");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "owned deleted"), 0);

  Frame();
  trace = ProbeAR::Take();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "owned deleted"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "engine deleted"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "kept deleted"), 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "unowned deleted"), 0);
  // The Summary, "kept" and "unowned" remain. The script holds no handle to "unowned" either, but
  // without scriptOwns losing the handle does not end the object.
  EXPECT_EQ(Current().GetObjects().ListA().size(), 3u);

  Run("MainStream", "kept = nil");
  Frame();  // collected: dies
  Frame();  // deleted
  trace = ProbeAR::Take();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "kept EngDie"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "kept deleted"), 1);
}

// The loops make 200000 short-lived tables, enough garbage to set off Lua's automatic collector if
// it were running. The order of the trace gives it away: "early" would then die before "late" is
// loaded.
TEST_F(ScriptedContextTest, ScriptsCollectOnlyAtTheStartOfAFrameHoweverMuchTheyAllocate) {
  WriteScene("s1", R"(
    AR:Summary{ env = 'x' }
    AR:Timer{ tag = 'early', scriptOwns = true }
    for i = 1, 200000 do local t = { i } end
    AR:Timer{ tag = 'late' }
  )");
  Begin("MainStream", "s1");
  Strings trace = ProbeAR::Take();
  // Only the first three entries matter, what follows comes from stepping the frame. Taking the
  // smaller size avoids padding a shorter trace with empty strings.
  trace.resize(std::min<size_t>(trace.size(), 3));
  EXPECT_EQ(trace, (Strings{"early EngLoad", "late EngLoad", "early EngDie"}));

  Run("MainStream", "again = AR:Timer{ tag = 'again', scriptOwns = true } again = nil "
                    "for i = 1, 200000 do local t = { i } end");
  EXPECT_EQ(ProbeAR::Take(), (Strings{"again EngLoad"}));
  Frame();
  trace = ProbeAR::Take();
  // RunFrame collects before it steps anything, so the death must be the very first entry of the
  // frame.
  EXPECT_EQ(trace.front(), "again EngDie");
}

// However its last handle goes, a dropped object dies in the frame after
// the one that let it go, also when nothing else happens in the scene then:
// the frames that leave out the collection are those that cannot need it.
struct DropCase {
  const char* name;
  const char* scene;  // a Timer tagged 'friend' among its objects
  // In the first case the watch runs at the end of every frame, the body's included: call 1 in
  // that frame, call 2 in frame 1, call 3 in frame 2, where it lets go after that frame's
  // collection. Frame 3 collects the handle, hence 3. In the last case OnDie runs inside the
  // collection of the body's frame, so the friend dies in frame 1; RunFrame marks the activity
  // before it collects, so what the hook does still counts for the next frame.
  int diesInFrame;    // counted from the frame after the body's
};

class ScriptedContextDropTest : public ScriptedContextTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(ScriptedContextDropTest, TheObjectDiesInTheFrameAfterItsLastHandleWent) {
  // Must be set before the scene begins, since the watch functions count their calls from the
  // body's frame on. Shown later, every expected frame number would shift.
  watchDialogShown = true;
  WriteScene("s1", std::string("AR:Summary{ env = 'x' }\n") + GetParam().scene);
  Begin("MainStream", "s1");
  ProbeAR::Take();
  int died = 0;
  // The limit of six frames keeps the loop finite. If the object does not die, the result stays 0,
  // which no case expects.
  for (int frame = 1; frame <= 6 && died == 0; ++frame) {
    Frame();
    const Strings trace = ProbeAR::Take();
    if (std::find(trace.begin(), trace.end(), "friend EngDie") != trace.end()) died = frame;
  }
  EXPECT_EQ(died, GetParam().diesInFrame);
  // Once the scene is quiet (no watch runs, what went is freed) its frames
  // leave the collection out.
  watchDialogShown = false;
  // These frames let the last watch's leftovers be collected and dead objects be deleted, both of
  // which may themselves count as activity. Only then is the collection counter expected to stand
  // still.
  for (int frame = 0; frame < 5; ++frame) Frame();
  const uint64_t collections = Current().Collections();
  Frame();
  Frame();
  EXPECT_EQ(Current().Collections(), collections) << "nothing happened in the scene";
  Run("MainStream", "later = AR:Timer{ tag = 'later', scriptOwns = true } later = nil");
  ProbeAR::Take();
  Frame();
  const Strings trace = ProbeAR::Take();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "later EngDie"), trace.end())
      << "the next thing that happens collects again";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptedContextDropTest,
    ::testing::Values(
        // Code that allocates nothing (numbers, an interned string) lets go.
        DropCase{"a watch sets the global to nil",
                 "friend = AR:Timer{ tag = 'friend', scriptOwns = true }\n"
                 "Log:Watch(function() calls = (calls or 0) + 1 if calls == 3 then friend = nil end return 'w' end)",
                 3},
        // The program lets go: the holder's table goes with the holder.
        DropCase{"its holder's table is dropped",
                 "holder = AR:Timer{ tag = 'holder', scriptOwns = true }\n"
                 "holder.friend = AR:Timer{ tag = 'friend', scriptOwns = true }\n"
                 "Log:Watch(function() calls = (calls or 0) + 1 if calls == 2 then holder = nil end return 'w' end)",
                 3},
        // A hook that runs inside the collection lets go.
        DropCase{"the OnDie of another object drops it",
                 "friend = AR:Timer{ tag = 'friend', scriptOwns = true }\n"
                 "AR:Override{ scriptOwns = true, OnDie = function() friend = nil end }",
                 1}),
    [](const ::testing::TestParamInfo<DropCase>& param) {
      // Test names may not contain spaces or punctuation, so "a watch sets the global to nil"
      // becomes "a_watch_sets_the_global_to_nil". The cast is needed because isalnum is undefined
      // for negative char values.
      std::string name;
      for (const char* c = param.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// No variable keeps this Summary, so it is collected in the first frame and gone after the next.
// From then on the scene has to run with a null Summary: RunFrame skips the view change and the
// name getters return empty strings.
TEST_F(ScriptedContextTest, ADroppedSummaryLeavesTheSceneWithoutOne) {
  WriteScene("s1", "AR:Summary{ env = 'x', scriptOwns = true }");
  Begin("MainStream", "s1");
  Frame();
  EXPECT_EQ(Current().GetSummary(), nullptr);
  EXPECT_EQ(Current().GetSceneName(), "");
  EXPECT_EQ(stack->GetTitle(), "s1:MainStream");
}

// The guard on "made" lets the hook create one object in the first frame only. Without it each
// frame would add another and the second expected text would not hold.
TEST_F(ScriptedContextTest, AnObjectMadeInAHookIsSteppedInTheSameFrameAfterTheOthers) {
  WriteScene("s1", R"(
    order = {}
    AR:Summary{ env = 'x' }
    AR:Override{ tag = 'maker', Run = function(self)
      table.insert(order, 'maker')
      if not made then
        made = AR:Override{ tag = 'made', Run = function() table.insert(order, 'made') end }
      end
    end }
  )");
  Begin("MainStream", "s1");
  EXPECT_EQ(Eval("MainStream", "table.concat(order, ' ')"), "maker made");
  Frame();
  EXPECT_EQ(Eval("MainStream", "table.concat(order, ' ')"), "maker made maker made");
}

TEST_F(ScriptedContextTest, SwitchingOutLetsEveryObjectDieOnceAndTheClosingStateRunsNoHook) {
  WriteScene("s1", R"(
    AR:Summary{ env = 'x' }
    kept = AR:Timer{ tag = 'kept', scriptOwns = true }
    AR:Timer{ tag = 'plain' }
  )");
  WriteScene("s2", "AR:Summary{ env = 'y' }");
  Begin("MainStream", "s1");
  // The state is closed by the time this pointer is used again. It serves only as the key for
  // asking the stack whether the mapping was removed.
  lua_State* L = State();
  ProbeAR::Take();
  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s2", 0));
  // The old scene runs its last frame, is switched out (its objects die) and
  // is deleted in the same update; "kept" is still referenced when its state
  // closes, which collects it without a second death.
  Frame();
  // Deactivate lets all objects die while the state is still open. Release then makes the object
  // list forget the script state before closing it, so the finalizers that lua_close runs cause no
  // second "kept EngDie", and the objects are deleted last.
  EXPECT_EQ(ProbeAR::Take(),
            (Strings{"kept EngRun", "plain EngRun", "kept EngDie", "plain EngDie", "kept deleted", "plain deleted"}));
  EXPECT_EQ(stack->FindContext(L), nullptr);
  EXPECT_EQ(receivers.count("s1"), 0u);
  EXPECT_EQ(receivers.count("s2"), 1u);
}

TEST_F(ScriptedContextTest, IncludeFilesRunOncePerSceneAndMayUseTheSceneAtOnce) {
  // The include file adds a manager while it loads, which works only because the constructor maps
  // the state to the context before running the include files. Running the file a second time
  // would also fail on the manager name, besides raising the counter.
  std::ofstream(scripts / "Common.lua") << "runs = (runs or 0) + 1 Log:AddManager('common', function() return 'ok' end)";
  std::ofstream(scripts / "Tides.lua") << "tides = (tides or 0) + 1";
  Lua::State::Config config = Lua::State::GetConfig();
  config.includeFiles = {"Common"};
  Lua::State::SetConfig(config);
  WriteScene("s1", R"(
    AR:Summary{ env = 'x' }
    Scene:Include('COMMON')
    Scene:Include('tides')
    Scene:Include('Tides')
    Scene:Include('missing')
    Scene:Include('missing')
  )");
  Begin("MainStream", "s1");
  EXPECT_EQ(Eval("MainStream", "runs"), "1");
  EXPECT_EQ(Eval("MainStream", "tides"), "1");
  EXPECT_EQ(Current().GetManagers(), (Strings{"common"}));
  // A file that could not be found is looked for once.
  EXPECT_EQ(std::count_if(warnings.Warnings().begin(), warnings.Warnings().end(),
                          [](const std::string& w) { return w.find("Could not find file 'missing'") != w.npos; }),
            1)
      << warnings.All();
  // Asking has a side effect: IsFileAdded inserts the name and returns true only if it was there
  // already. A second call with the same name would therefore prove nothing.
  EXPECT_TRUE(Current().IsFileAdded("s1")) << "the scene's own file counts as added";
}

TEST_F(ScriptedContextTest, ManagersGiveTheirTextsAndTakeEachNameOnce) {
  WriteScene("s1", R"(
    AR:Summary{ env = 'x' }
    Log:AddManager('Keeper', function() return 'awake' end)
    Log:AddManager('Tide', function() return 'high' end)
    ok, err = pcall(function() Log:AddManager('KEEPER', function() return 'twice' end) end)
    co = coroutine.wrap(function() Log:AddManager('Gull', function() return 'flying' end) end)
    co()
  )");
  Begin("MainStream", "s1");
  EXPECT_NE(Eval("MainStream", "err").find("Manager name KEEPER already taken"), std::string::npos);
  // "Gull" was added from a coroutine, yet its function is called from the scene's own state, so
  // it must outlive that coroutine. It comes first here because the map sorts by name, not by the
  // order of adding.
  EXPECT_EQ(Current().GetManagerText(),
            (std::map<std::string, std::string>{{"Gull", "flying"}, {"Keeper", "awake"}, {"Tide", "high"}}));
  EXPECT_EQ(stack->GetManagerTexts().at("s1.Tide"), "Tide = high");

  // Lua converts numbers to strings freely, but the check looks at the exact type, so returning 3
  // is fatal although it could be shown as text.
  Run("MainStream", "Log:AddManager('Count', function() return 3 end)");
  EXPECT_FATAL(Current().GetManagerText(), "Scene::Context::GetManagerText",
               "Return value from manager Count is not a string");
}

TEST_F(ScriptedContextTest, WatchesShowTheirValuesWhileTheDialogIsShownAndGoWithTheScene) {
  WriteScene("s1", R"(
    AR:Summary{ env = 'x' }
    Log:Watch(function() return 'tide ' .. (tide or 0) end)
    Log:Watch(function() return 7 end)
    Log:Watch(function() return {} end)
    Log:Watch(function() return nil end)
  )");
  WriteScene("s2", "AR:Summary{ env = 'y' }");
  Begin("MainStream", "s1");
  EXPECT_TRUE(watchTexts.empty()) << "the dialog is hidden";
  watchDialogShown = true;
  Run("MainStream", "tide = 3");
  Frame();
  // Strings and numbers are shown as they are. Other values are replaced by the result of Lua's
  // "type" function, which gives "table" for the third watch and "nil" for the fourth.
  EXPECT_EQ(watchTexts, (std::map<int32_t, std::string>{{1, "tide 3"}, {2, "7"}, {3, "table"}, {4, "nil"}}));
  EXPECT_EQ(Current().GetWatches(), (std::vector<int32_t>{1, 2, 3, 4}));

  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s2", 0));
  Frame();
  // Each id appears once although both Deactivate and the destructor delete watches: the first of
  // them clears the list.
  EXPECT_EQ(deletedWatches, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(ScriptedContextTest, ReceiveMessageAnswersForTheScene) {
  WriteScene("s1", R"(
    AR:Summary{ env = 'x' }
    Scene.ReceiveMessage = function(a)
      got = table.concat({ a.action, a.victim, a.sender, a.text, a.value, a.cause }, ' ')
      if a.text == 'mine' then return true end
    end
  )");
  Begin("MainStream", "s1");
  UI::CanTakeAction* scene = receivers.at("s1");
  const UI::Action action(UI::Event::ButtonClicked, UI::Action::Show, "s1", "Bell");
  EXPECT_TRUE(scene->TakeAction(UI::ActionContext(action, 2.5, "mine")));
  EXPECT_EQ(Eval("MainStream", "got"), "show s1 Bell mine 2.5 buttonClicked");
  // For this text the hook ends without returning anything. The missing result arrives as nil,
  // which is allowed and counts as not taken.
  EXPECT_FALSE(scene->TakeAction(UI::ActionContext(action, 0, "other")));

  WriteScene("s2", "AR:Summary{ env = 'y' }");
  Begin("Side", "s2");
  // This scene defines no hook at all, so the answer is false before any Lua function is called.
  EXPECT_FALSE(receivers.at("s2")->TakeAction(UI::ActionContext(action)));
}

}  // namespace

namespace {

// Panels hold script functions of their scene: they must go while the
// scene's state is still open.
TEST_F(ScriptedContextTest, PanelsBelowASceneGoWhileItsStateIsStillOpen) {
  WriteScene("s1", "AR:Summary{ env = 'x' } value = 7");
  Strings seen;
  Scene::ContextHost host = MakeHost();
  // Called from within the context's destructor. The object still has its full type there, so the
  // cast succeeds, and the state pointer is not null until the state has been closed.
  host.destroyPanelsBelow = [&seen](UI::EventHandler& parent) {
    auto* context = dynamic_cast<Scene::ScriptedContext*>(&parent);
    lua_State* L = context ? context->GetScriptState() : nullptr;
    if (!L) {
      seen.push_back("closed");
      return;
    }
    lua_getglobal(L, "value");
    seen.push_back(std::to_string(lua_tointeger(L, -1)));
    lua_pop(L, 1);
  };
  {
    // The inner block ends the stack, and with it the scene, before the results are read. The
    // callback holds a reference to "seen", which is declared outside so that it outlives the
    // stack.
    Stack own(std::make_unique<Scene::ScriptedContextFactory>(host), &loadSave);
    ASSERT_TRUE(own.BeginStream("MainStream", "", "s1", 0));
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "7");
}

}  // namespace

// A main-stream scene whose environment EnvInit does not declare runs with no
// environment scene and titles saves with no place: the line of its Summary
// is named. Other streams' environments are not looked up, so not checked.
TEST_F(ScriptedContextTest, AnUndeclaredMainStreamEnvironmentIsNamedWithItsSummarysLine) {
  // The environment is declared in capitals while the script writes it in lower case, and s1 must
  // still pass without a warning.
  stack->LoadSceneInfo({{"LIGHTHOUSE", {"The Lighthouse", ""}}});
  WriteScene("s1", "-- the tower\nAR:Summary{ env = 'lighthouse' }");
  WriteScene("s2", "-- the tower, misspelt\nAR:Summary{ env = 'lighthous' }");
  WriteScene("ui", "AR:Summary{ env = 'keeper' }");
  ::testing::internal::CaptureStderr();
  Begin("MainStream", "s1");
  Begin("UIStream", "ui");
  EXPECT_TRUE(warnings.Warnings().empty()) << warnings.All();

  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s2", 0));
  Frame();
  // Capturing ends here, before the first assertion that can leave the test early, so stderr is
  // not left redirected for the tests that follow.
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  const std::string mistake = "Environment \"lighthous\" at ";
  const std::string where =
      "s2.lua:2 is not declared in EnvInit: no environment scene runs and saved games name no place";
  ASSERT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
  EXPECT_NE(warnings.Warnings()[0].find(mistake), std::string::npos) << warnings.Warnings()[0];
  EXPECT_NE(warnings.Warnings()[0].find(where), std::string::npos) << warnings.Warnings()[0];
  EXPECT_NE(stderrText.find("Warning in Scene Loader: " + mistake), std::string::npos) << stderrText;
  EXPECT_NE(stderrText.find(where + " (s2:MainStream)\n"), std::string::npos) << stderrText;
  EXPECT_NE(DebugLog().find(where + " - Module: Scene Loader - s2:MainStream\n"), std::string::npos) << DebugLog();
}
