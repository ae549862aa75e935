// The scene stack's streams: beginning, Z bands, scene changes, pausing,
// children, the environment stream, and the texts built from them.
#include "scene/stack.h"

#include <gtest/gtest.h>

#include "stack_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Options for a child that differ from the defaults only in how it ends with its parent and
// whether its end restarts the parent's scene.
StreamOptions Ending(int32_t ends, bool restartParent = false) {
  StreamOptions options;
  options.ends = ends;
  options.restartParent = restartParent;
  return options;
}

using StackStreams = StackFixture;

TEST_F(StackStreams, BeginningRunsTheFirstSceneAtOnceUnderItsBandsRoot) {
  // Loading, activating and the first frame all happen inside this call; no Update is needed
  // before the scene is running.
  EXPECT_TRUE(stack->BeginStream("MainStream", "", "s1", 4, {}));
  EXPECT_EQ(factory->Take(), (Strings{"load s1 4", "activate s1", "frame s1"}));
  EXPECT_EQ(events, (Strings{"scene started MainStream", "caption cleared"}));
  EXPECT_TRUE(loadSave.AutosavePending());
  EXPECT_TRUE(loadSave.HasUnsavedChanges());

  Stream* main = stack->FindStream("MainStream");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetParent(), &stack->GetViewportRoot());
  EXPECT_EQ(stack->GetSceneName("MainStream"), "s1");
  EXPECT_EQ(stack->GetStreamFrame("MainStream"), 4);
  EXPECT_EQ(main->GetCurrentContext()->GetParent(), main);
  EXPECT_EQ(main->GetCurrentContext()->GetZ(), 0.0) << "local Z 1 under the Z -1 root";
  EXPECT_EQ(stack->FindStream("mainstream"), nullptr) << "names compare case-sensitively";

  // A stream that does not capture input has local Z 0, so under the UI root it lies at the root's
  // own 99.
  StreamOptions ui;
  ui.isUI = true;
  Stream& panel = Begin("Panel", "s2", ui);
  EXPECT_EQ(panel.GetParent(), &stack->GetUIRoot());
  EXPECT_EQ(panel.GetZ(), 99.0);
}

TEST_F(StackStreams, ALiveNameIsKeptAndAnEndedNameBeginsAgain) {
  Stream& first = Begin("Side", "s1");
  // Beginning a live name still returns true, so the result tells that the stream runs, not that
  // this call began it. The capturing options are dropped.
  EXPECT_TRUE(stack->BeginStream("Side", "", "s2", 0, Capturing()));
  EXPECT_TRUE(factory->Take().empty()) << "nothing changes, even with other options";
  EXPECT_EQ(stack->FindStream("Side"), &first);
  EXPECT_FALSE(first.CapturesInput());

  // Ending only marks the stream. From here FindStream passes over it and a second EndStream
  // returns false, though the object lives on until the next update.
  stack->EndStream("Side");
  EXPECT_TRUE(stack->IsStreamEnded("Side"));
  EXPECT_EQ(stack->FindStream("Side"), nullptr);
  EXPECT_FALSE(stack->EndStream("Side"));
  // The ended stream stays until the next update; the new one is a second stream.
  EXPECT_TRUE(stack->BeginStream("Side", "", "s2", 0, {}));
  EXPECT_EQ(stack->GetStreamNames(false), (Strings{"Side", "Side"}));
  // Comparing addresses is meaningful only while both streams exist; the update below deletes the
  // ended one, and the reference first must not be used after that.
  EXPECT_NE(stack->FindStream("Side"), &first);
  EXPECT_EQ(stack->GetSceneName("Side"), "s2");
  // The ended stream's scene is switched out before the new one comes in,
  // which takes its name as a receiver.
  EXPECT_EQ(factory->Take(), (Strings{"deactivate s1", "load s2 0", "activate s2", "frame s2"}));

  stack->Update();
  EXPECT_EQ(factory->Take(), (Strings{"delete s1", "frame s2"}));
  EXPECT_EQ(stack->GetStreamNames(false), (Strings{"Side"}));
  EXPECT_FALSE(stack->IsStreamEnded("Side"));
}

// Nine pushed streams fit in each band, 10 apart. In the viewport band local Z runs from 10 to 90
// and the total from 9 to 89; in the UI band they run from 110 to 190 and from 209 to 289. The
// tenth is fatal.
TEST_F(StackStreams, CapturingStreamsStackUpInTheirBandUntilItIsFull) {
  struct Band {
    bool isUI;
    double firstZ;
    double rootZ;
    const char* fatal;
  } bands[] = {
      {false, 10.0, -1.0, "There's no more Z room for VP streams, and there's room allocated for 10 pushed streams"},
      {true, 110.0, 99.0, "There's no more Z room for UI streams, and there's room allocated for 10 pushed streams"},
  };
  for (const Band& band : bands) {
    SCOPED_TRACE(band.isUI ? "UI band" : "viewport band");
    // The second band uses the same stream and scene names, so the first band's streams must be
    // gone: a live name would be kept and its scene could not run twice.
    stack->Clear(true);
    for (int i = 0; i < 9; ++i) {
      Stream& pushed = Begin(Format("Push%d", i), Format("p%d", i), Capturing(band.isUI));
      EXPECT_EQ(pushed.GetLocalZ(), band.firstZ + 10.0 * i);
      EXPECT_EQ(pushed.GetZ(), band.rootZ + band.firstZ + 10.0 * i);
    }
    // Another capturing stream of the other band is not counted.
    EXPECT_EQ(Begin("Other", "other", Capturing(!band.isUI)).GetLocalZ(), band.isUI ? 10.0 : 110.0);
    EXPECT_FATAL(stack->BeginStream("Push9", "", "p9", 0, Capturing(band.isUI)), "Stack::BeginStream", band.fatal);

    // An ended stream frees its place.
    stack->EndStream("Push8");
    // Push8 held the ninth place, at 10 + 80 = 90 in the viewport band. No update has run since it
    // ended, so the place is free as soon as the stream is marked, not when it is deleted.
    EXPECT_EQ(Begin("Again", "again", Capturing(band.isUI)).GetLocalZ(), band.firstZ + 80.0);
  }
}

TEST_F(StackStreams, StreamsThatDoNotCaptureTakeTheirParentsZ) {
  Stream& pushed = Begin("Pushed", "s1", Capturing());
  // Child takes the local Z 10 of Pushed without capturing input itself, and Free, which has no
  // parent, gets 0.
  EXPECT_EQ(Begin("Child", "s2", {}, "Pushed").GetLocalZ(), 10.0);
  EXPECT_EQ(Begin("Free", "s3").GetLocalZ(), 0.0);
  EXPECT_EQ(stack->FindStream("Child")->GetParentSceneName(), "s1");
  EXPECT_EQ(pushed.GetChildren().count("Child"), 1u);

  // A parent that is not running names the parent scene instead.
  Stream& orphan = Begin("Orphan", "s4", {}, "NoSuchStream");
  // The unknown name is not an error: the parent stream stays empty and the name given is kept as
  // the parent scene.
  EXPECT_EQ(orphan.GetParentStreamName(), "");
  EXPECT_EQ(orphan.GetParentSceneName(), "NoSuchStream");
}

// "s32767" stands for no scene and never reaches the factory, so the log below holds a load for
// "missing" alone. Both cases end the stream within BeginStream, which returns false and leaves
// nothing in the list.
TEST_F(StackStreams, NoSceneOrAFailedLoadEndsAStreamWithoutOne) {
  factory->failing = {"missing"};
  for (const char* scene : {"s32767", "missing"}) {
    SCOPED_TRACE(scene);
    EXPECT_FALSE(stack->BeginStream("Lost", "", scene, 0, {}));
    EXPECT_TRUE(stack->GetStreamNames(false).empty());
    EXPECT_EQ(events, (Strings{"stream ended Lost"}));
    events.clear();
  }
  EXPECT_EQ(factory->Take(), (Strings{"load missing 0", "delete missing"}));

  // A stream with a scene keeps it.
  Begin("Kept", "s1");
  // The failed load only drops the request. s1 is not switched out until its successor has loaded,
  // so it simply runs on.
  stack->ChangeScene("Kept", std::make_unique<SceneRequest>("missing", 0));
  stack->Update();
  EXPECT_EQ(factory->Take(), (Strings{"frame s1", "load missing 0", "delete missing"}));
  stack->ChangeScene("Kept", std::make_unique<SceneRequest>("s32767", 0));
  EXPECT_EQ(stack->FindStream("Kept")->GetPendingRequest(), nullptr) << "\"s32767\" is no change";
  stack->Update();
  EXPECT_EQ(stack->GetSceneName("Kept"), "s1");
}

// Later requests are refused while one is pending: ChangeScene drops them silently and
// RequestScene returns false. The log also gives the order of a change: the old scene runs its
// frame, the new one loads, the old one is deactivated and deleted, and only then is the new one
// activated.
TEST_F(StackStreams, TheFirstSceneChangeOfAFrameWins) {
  Begin("MainStream", "s1");
  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s2", 3));
  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s3", 0));
  EXPECT_FALSE(stack->FindStream("MainStream")->RequestScene(std::make_unique<SceneRequest>("s4", 0)));
  stack->Update();
  EXPECT_EQ(factory->Take(),
            (Strings{"frame s1", "load s2 3", "deactivate s1", "delete s1", "activate s2", "frame s2"}));
  EXPECT_EQ(stack->GetStreamFrame("MainStream"), 3);

  EXPECT_FATAL(stack->ChangeScene("Nowhere", std::make_unique<SceneRequest>("s2", 0)), "Invalid Scene Change",
               "Tried to change the scene on a stream that is not running: Nowhere");
}

// withoutState makes the factory's scene load without becoming ready. The request then stays
// pending and s1 keeps running its frames; once s2 is ready the next update switches without
// loading it a second time.
TEST_F(StackStreams, ASceneThatIsNotReadyWaitsWhileTheOldOneRuns) {
  Begin("MainStream", "s1");
  factory->withoutState = {"s2"};
  stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s2", 0));
  stack->Update();
  EXPECT_EQ(factory->Take(), (Strings{"frame s1", "load s2 0"}));
  EXPECT_TRUE(stack->IsAnySceneLoading());
  factory->withoutState.clear();
  stack->Update();
  EXPECT_EQ(factory->Take(), (Strings{"frame s1", "deactivate s1", "delete s1", "activate s2", "frame s2"}));
  EXPECT_FALSE(stack->IsAnySceneLoading());
}

TEST_F(StackStreams, PauseAndResumeApplyAtTheNextUpdateAndCancelEachOther) {
  Stream& side = Begin("Side", "s1");
  EXPECT_TRUE(stack->PauseStream("Side"));
  EXPECT_TRUE(stack->ResumeStream("Side"));
  // Neither request may be left over: the resume removes the waiting pause, and since the stream
  // was not paused there is nothing to resume either.
  EXPECT_FALSE(side.PauseRequested() || side.ResumeRequested());
  stack->Update();
  EXPECT_EQ(factory->Take(), (Strings{"frame s1"}));

  stack->PauseStream("Side");
  EXPECT_FALSE(side.GetLocalPaused()) << "not before the next update";
  stack->Update();
  EXPECT_EQ(factory->Take(), (Strings{"paused s1"}));
  EXPECT_TRUE(side.GetLocalPaused());
  stack->PauseStream("Side");
  EXPECT_FALSE(side.PauseRequested()) << "already paused by its own flag";
  stack->Update();
  EXPECT_TRUE(factory->Take().empty()) << "a paused stream runs no frame";

  stack->ResumeStream("Side");
  // The resume is applied before the stream's frame, so the scene runs again in this same update.
  stack->Update();
  EXPECT_EQ(factory->Take(), (Strings{"resumed s1", "frame s1"}));
  // An unknown stream gives false here, unlike ChangeScene, which is fatal for one.
  EXPECT_FALSE(stack->PauseStream("Nowhere"));
  EXPECT_FALSE(stack->ResumeStream("Nowhere"));
}

TEST_F(StackStreams, ChildrenEndWithTheirParentAsTheyWereBegunTo) {
  // Builds one child for each way of ending. The stack is cleared first because the second round
  // begins the same names and scenes again.
  auto beginFamily = [&] {
    stack->Clear(true);
    Begin("Parent", "p1");
    Begin("Manual", "m", Ending(StreamOptions::Manual), "Parent");
    Begin("WithScene", "ws", Ending(StreamOptions::WithScene), "Parent");
    Begin("WithStream", "wst", Ending(StreamOptions::WithStream), "Parent");
  };

  beginFamily();
  // The children are marked in this call, before any update, which is why IsStreamEnded can be
  // asked at once.
  stack->EndStream("Parent");
  EXPECT_TRUE(stack->IsStreamEnded("WithScene"));
  EXPECT_TRUE(stack->IsStreamEnded("WithStream"));
  EXPECT_FALSE(stack->IsStreamEnded("Manual"));
  stack->Update();
  EXPECT_EQ(stack->GetStreamNames(false), (Strings{"Manual"}));

  beginFamily();
  stack->ChangeScene("Parent", std::make_unique<SceneRequest>("p2", 0));
  stack->Update();
  EXPECT_EQ(stack->GetStreamNames(false), (Strings{"Parent", "Manual", "WithStream"}))
      << "a scene switch ends only the withScene children";
  // The parent's child entry goes along with the stream, so a later end of the parent does not
  // look for a child that is gone.
  EXPECT_EQ(stack->FindStream("Parent")->GetChildren().count("WithScene"), 0u);

  // A child ended by hand leaves its parent's children.
  stack->EndStream("Manual");
  stack->Update();
  // WithScene left at the scene change and Manual has just ended, so only WithStream remains.
  EXPECT_EQ(stack->FindStream("Parent")->GetChildren().size(), 1u);
  EXPECT_NE(std::find(events.begin(), events.end(), "stream ended Manual"), events.end());
}

TEST_F(StackStreams, EndingARestartParentChildRestartsTheParentsSceneAtItsFrame) {
  Stream& parent = Begin("Parent", "p1");
  // Frame 7 is set on the running context, so the request below can have it only from there and
  // not from the frame the stream began at.
  static_cast<FakeContext*>(parent.GetCurrentContext())->SetFrame(7);
  Begin("Child", "c1", Ending(StreamOptions::Manual, true), "Parent");
  stack->EndStream("Child");
  // This update removes the ended child and leaves the restart request on the parent; the scene is
  // reloaded in the following update. The two steps are checked apart, so the order of the calls
  // here matters.
  stack->Update();
  ASSERT_NE(parent.GetPendingRequest(), nullptr);
  EXPECT_EQ(parent.GetPendingRequest()->SceneName(), "p1");
  EXPECT_EQ(parent.GetPendingRequest()->Frame(), 7);
  factory->Take();
  // p1 is loaded while the old p1 is still running. The rule against one scene on two streams does
  // not stand in the way, since both belong to the same stream.
  stack->Update();
  EXPECT_EQ(factory->Take(),
            (Strings{"frame p1", "load p1 7", "deactivate p1", "delete p1", "activate p1", "frame p1"}));
}

// Children are kept by name, so for a while the ended child and the new one share one entry.
// Removing the ended stream in the update must not erase the entry that now belongs to the new
// one, or the new child would outlive its parent.
TEST_F(StackStreams, AChildBegunAgainUnderAnEndedNameKeepsItsParent) {
  Begin("Parent", "p1");
  Begin("Child", "c1", Ending(StreamOptions::WithStream), "Parent");
  stack->EndStream("Child");
  Begin("Child", "c2", Ending(StreamOptions::WithStream), "Parent");
  stack->Update();  // the ended child goes
  ASSERT_EQ(stack->FindStream("Parent")->GetChildren().count("Child"), 1u);
  stack->EndStream("Parent");
  EXPECT_TRUE(stack->IsStreamEnded("Child")) << "the new child still ends with its parent";
}

TEST_F(StackStreams, TheMainStreamMayNeverEnd) {
  Begin("MainStream", "s1");
  // Ending the main stream is accepted here and becomes fatal only in the next update, when the
  // ended stream is dealt with.
  stack->EndStream("MainStream");
  EXPECT_FATAL(stack->Update(), "Scene Stack", "You cannot end the Main Stream.");

  factory->failing = {"broken"};
  EXPECT_FALSE(stack->BeginStream("MAINSTREAM", "", "broken", 0, {})) << "ending in the first update is not fatal";
  // Spelled in lower case, which FindStream would tell apart from "MainStream"; ending it is still
  // expected to be fatal.
  Begin("mainstream", "s2");
  stack->EndStream("mainstream");
  EXPECT_FATAL(stack->Update(), "Scene Stack", "You cannot end the Main Stream.");
}

TEST_F(StackStreams, TheSameSceneCannotRunOnTwoStreams) {
  Begin("MainStream", "s1");
  // Scene names are compared without regard to case, unlike stream names, so "S1" clashes with the
  // running "s1". The message shows the name as it was asked for.
  EXPECT_FATAL(stack->BeginStream("Other", "", "S1", 0, {}), "Scene Loader",
               "Cannot run the same scene (S1) on two streams at once - streams Other and MainStream");
}

TEST_F(StackStreams, ASceneCopyRunsBesideItsSceneAndNoSaveKeepsIt) {
  Begin("MainStream", "s1");
  // The copy is the one exception to the rule of one scene per stream. It is begun as a child of
  // MainStream, and saved is false both on the stream and in the parent's child entry, so neither
  // record brings it back.
  ASSERT_TRUE(stack->BeginSceneCopy("Copy", "MainStream", "S1", 0));
  EXPECT_EQ(stack->GetSceneName("MainStream"), "s1");
  EXPECT_EQ(stack->GetSceneName("Copy"), "S1");
  Stream* copy = stack->FindStream("Copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParentStreamName(), "MainStream");
  EXPECT_EQ(copy->GetParentSceneName(), "s1");
  EXPECT_FALSE(copy->IsSaved());
  EXPECT_FALSE(stack->FindStream("MainStream")->GetChildren().at("Copy").saved);
  stack->Update();
  // Either may go on to the scene the other runs.
  for (const char* stream : {"MainStream", "Copy"}) {
    // In the first pass MainStream leaves the shared scene for s2; in the second Copy follows it
    // there, while MainStream is still running s2.
    stack->ChangeScene(stream, std::make_unique<SceneRequest>("s2", 0));
    stack->Update();
    EXPECT_EQ(stack->GetSceneName(stream), "s2");
  }
  // Every other stream keeps to one scene per stream.
  EXPECT_FATAL(stack->BeginStream("Other", "", "s2", 0, {}), "Scene Loader",
               "Cannot run the same scene (s2) on two streams at once - streams Other and MainStream");
}

TEST_F(StackStreams, TheEnvironmentStreamFollowsTheMainStreamsEnvironment) {
  // Each entry maps an upper-case environment name to its display name and its environment scene.
  // HALL has a display name but an empty scene, and NOWHERE, which s5 uses below, has no entry at
  // all.
  stack->LoadSceneInfo(
      {{"CAVE", {"The Cave", "cave_env"}}, {"DEEP", {"The Deep Cave", "deep_env"}}, {"HALL", {"The Hall", ""}}});
  factory->environments = {{"s1", "Cave"}, {"s2", "CAVE"}, {"s3", "DEEP"}, {"s4", "HALL"}, {"s5", "NOWHERE"}};

  Begin("MainStream", "s1");
  EXPECT_EQ(stack->GetSceneName("EnvStream"), "cave_env") << "environment names are looked up upper-cased";
  EXPECT_EQ(stack->GetMainSceneName(), "Cave");
  EXPECT_EQ(stack->GetMainSceneDisplayName(), "The Cave");
  // This pointer is good only up to the steps below, where the environment stream ends and begins
  // again.
  const Stream* env = stack->FindStream("EnvStream");
  EXPECT_FALSE(env->IsSaved());
  EXPECT_FALSE(env->CapturesInput());

  // The steps cover the same environment kept, another one, none because the scene name is empty,
  // one begun anew after that, and none because the environment is unknown.
  struct Step {
    const char* scene;
    const char* envScene;  // null: no environment stream
  } steps[] = {{"s2", "cave_env"}, {"s3", "deep_env"}, {"s4", nullptr}, {"s3", "deep_env"}, {"s5", nullptr}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.scene);
    stack->ChangeScene("MainStream", std::make_unique<SceneRequest>(step.scene, 0));
    stack->Update();
    stack->Update();  // a change of the environment stream's scene runs at its next update
    if (step.envScene)
      EXPECT_EQ(stack->GetSceneName("EnvStream"), step.envScene);
    else
      EXPECT_EQ(stack->FindStream("EnvStream"), nullptr);
  }
  // The last step left s5 running, whose environment NOWHERE has no entry, so there is no display
  // name to give.
  EXPECT_EQ(stack->GetMainSceneDisplayName(), "");
}

TEST_F(StackStreams, TitleManagerTextsAndFrameInfo) {
  EXPECT_EQ(stack->GetTitle(), "");
  // Both scenes have a Clock, so the texts have to be keyed by scene name as well or one would
  // overwrite the other.
  factory->managers = {{"s1", {{"Clock", "noon"}}}, {"s2", {{"Bell", "rung"}, {"Clock", "dusk"}}}};
  Stream& main = Begin("MainStream", "s1");
  Begin("Side", "s2", {}, "MainStream");
  static_cast<FakeContext*>(main.GetCurrentContext())->SetFrame(3);
  EXPECT_EQ(stack->GetTitle(), "s1:MainStream");
  factory->frameNumbers = true;
  EXPECT_EQ(stack->GetTitle(), "s1.3:MainStream");

  EXPECT_EQ(stack->GetManagerTexts(), (std::map<std::string, std::string>{
                                          {"s1.Clock", "Clock = noon"},
                                          {"s2.Bell", "Bell = rung"},
                                          {"s2.Clock", "Clock = dusk"},
                                      }));

  now += 500;
  stack->AddTime(0.25);
  stack->AddTime(0.5);
  // The time shown is 0.016 + 0.5 = 0.516, printed as 0.52: the first AddTime counts as 0.016
  // whatever was passed, here 0.25. Creator is the parent's scene, s1.
  Stream::FrameInfo info = stack->FindStream("Side")->GetFrameInfo();
  EXPECT_EQ(info.header, "Frame:<n>Bg:<n>Time:<n>Creator:");
  EXPECT_EQ(info.values, "0<n>BG_s2<n>0.52<n>s1") << "the first step of a new node is 0.016 s";
}

TEST_F(StackStreams, ScriptStatesMapToOneContextEach) {
  Scene::Context* context = Begin("MainStream", "s1").GetCurrentContext();
  Scene::Context* other = Begin("Side", "s2").GetCurrentContext();
  // Made-up addresses that serve only as keys. They point to no Lua state, so the calls tested
  // here must not look inside them.
  auto* L = reinterpret_cast<lua_State*>(0x1000);
  auto* M = reinterpret_cast<lua_State*>(0x2000);
  EXPECT_EQ(stack->FindContext(L), nullptr);
  stack->MapLuaState(L, context);
  EXPECT_EQ(stack->FindContext(L), context);
  EXPECT_FATAL(stack->MapLuaState(L, other), "Matched Lua state mapped to two Scene::Contexts", "");
  EXPECT_FATAL(stack->UnmapLuaState(M, context), "Unmatched Lua state not mapped to any Scene::Contexts", "");
  // The refused calls leave the mapping of L as it was, so the matching unmap below still
  // succeeds.
  EXPECT_FATAL(stack->UnmapLuaState(L, other), "Unmatched Lua state mapped to wrong Scene::Context", "");
  // Drops what beginning the two streams reported, so that only the closing of the state is left
  // to compare.
  events.clear();
  stack->UnmapLuaState(L, context);
  EXPECT_EQ(stack->FindContext(L), nullptr);
  // What kept something in the state (a task's completion function) hears of it.
  EXPECT_EQ(events, (Strings{Format("state closed %p", (void*)L)}));
}

TEST_F(StackStreams, ThePlayerUIStreamStandsApart) {
  stack->BeginUIStream();
  EXPECT_EQ(factory->Take(), (Strings{"load UI_Main_SC 0", "activate UI_Main_SC", "frame UI_Main_SC"}));
  Stream* ui = stack->GetUIStream();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->GetIncludeTree(), "HERO_UI");
  EXPECT_TRUE(ui->IsUI());
  EXPECT_FALSE(ui->IsSaved());
  EXPECT_EQ(ui->GetParent(), &stack->GetUIRoot());
  // The player UI stream is held outside the stream list: it is reached through GetUIStream, and
  // its name shows up only when GetStreamNames is asked to include it.
  EXPECT_EQ(stack->FindStream("UIStream"), nullptr);
  // A second call while the stream runs keeps the same one, so its scene is not loaded again.
  stack->BeginUIStream();
  EXPECT_EQ(stack->GetUIStream(), ui);

  Begin("MainStream", "s1");
  EXPECT_EQ(stack->GetStreamNames(true), (Strings{"UIStream", "MainStream"}));
  EXPECT_EQ(stack->GetStreamNames(false), (Strings{"MainStream"}));
  stack->Update();
  EXPECT_EQ(factory->Take(), (Strings{"frame s1", "frame UI_Main_SC"}));

  // Clear(false) takes the listed streams and spares this one, which goes only with StopUIStream.
  // The log at the end shows the same order.
  stack->Clear(false);
  EXPECT_NE(stack->GetUIStream(), nullptr);
  EXPECT_TRUE(stack->GetStreamNames(false).empty());
  stack->StopUIStream();
  EXPECT_EQ(stack->GetUIStream(), nullptr);
  EXPECT_EQ(factory->Take(), (Strings{"deactivate s1", "delete s1", "deactivate UI_Main_SC", "delete UI_Main_SC"}));
}

// Each scene destroys its own stream from inside its frame. Update is walking the streams at that
// moment, so it must not touch a stream again after its frame has returned, and it must still go
// on to the UI stream once the list has been emptied.
TEST_F(StackStreams, AStreamMayBeEndedAndDeletedByItsOwnScene) {
  Begin("MainStream", "s1");
  stack->BeginUIStream();
  factory->Take();
  factory->onFrame["UI_Main_SC"] = [&](FakeContext&) { stack->StopUIStream(); };
  factory->onFrame["s1"] = [&](FakeContext&) { stack->Clear(false); };
  stack->Update();
  EXPECT_TRUE(stack->GetStreamNames(true).empty());
  EXPECT_EQ(factory->Take(), (Strings{"frame s1", "deactivate s1", "delete s1", "frame UI_Main_SC",
                                      "deactivate UI_Main_SC", "delete UI_Main_SC"}));
}

TEST_F(StackStreams, StreamsBegunByAScenesBodyRunInTheSamePass) {
  // Side is begun while MainStream is still inside its own BeginStream. It can name s1 as its
  // parent scene only because the current scene is set before its body runs.
  factory->onActivate["s1"] = [&](FakeContext&) { stack->BeginStream("Side", "MainStream", "s2", 0, {}); };
  Begin("MainStream", "s1");
  EXPECT_EQ(stack->FindStream("Side")->GetParentSceneName(), "s1");
  // Each stream runs exactly one frame, in the order they were begun.
  stack->Update();
  EXPECT_EQ(factory->Take(), (Strings{"frame s1", "frame s2"}));
}

TEST_F(StackStreams, PausingTheStackStopsTheEngineClockAndPausingTheViewportTellsTheEngine) {
  now += 100;
  stack->SetPaused(true);
  EXPECT_TRUE(stack->IsPaused());
  // Time that passes while the stack is paused does not count: the engine clock stays at 100 and
  // goes on from there after the resume.
  now += 5000;
  EXPECT_EQ(GetEngineTime(), 100u);
  stack->SetPaused(false);
  EXPECT_EQ(events, (Strings{"viewport paused", "timing resumed at 100", "viewport resumed"}))
      << "the viewport root is paused with the stack";
  events.clear();

  // IsPaused covers both kinds of pause, while GetPaused tells only of the stack's own flag, which
  // pausing the viewport leaves alone.
  stack->PauseViewport();
  EXPECT_TRUE(stack->IsPaused());
  EXPECT_FALSE(stack->GetPaused());
  stack->ResumeViewport();
  EXPECT_FALSE(stack->IsPaused());
  EXPECT_EQ(events, (Strings{"viewport paused", "viewport resumed"}));

  // Clearing runs everything again.
  stack->SetPaused(true);
  stack->PauseViewport();
  // Both pauses are set here, and the clear must lift both, since either one alone would keep
  // IsPaused true.
  stack->Clear(false);
  EXPECT_FALSE(stack->IsPaused());
}

}  // namespace
