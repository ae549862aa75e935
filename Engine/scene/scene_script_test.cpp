// The "Scene" object: its fields, its one overridable hook, and the stream
// functions as a scene script calls them.
#include "scene/scene_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "probe_ar.h"
#include "scene_fixture.h"

namespace {

// Every test begins with MainStream already running s1; s2 and s3 are there to be begun or changed
// to. Error returns the message of a failed script, empty on success, and Value returns an
// expression's result as text, so numbers are expected as strings.
class SceneScriptTest : public SceneFixture {
 protected:
  SceneScriptTest() {
    WriteScene("s1", "AR:Summary{ env = 'x' }");
    WriteScene("s2", "AR:Summary{ env = 'y' }");
    WriteScene("s3", "AR:Summary{ env = 'z' }");
    Begin("MainStream", "s1");
  }
  std::string Error(const std::string& code) { return Run("MainStream", code); }
  std::string Value(const std::string& expression) { return Eval("MainStream", expression); }

  // As a member it is constructed before the constructor's body runs, so it exists by the time the
  // first scene is loaded.
  ProbeKinds probes;
};

TEST_F(SceneScriptTest, FieldsDescribeTheScene) {
  // Two frames are needed to tell the two clocks apart: `time` adds up 0.016 + 0.5 = 0.516, while
  // `elapsedTime` is the last step alone, 0.500.
  Frame(0.5);
  Frame(0.5);
  EXPECT_EQ(Value("Scene.name"), "s1");
  EXPECT_EQ(Value("Scene.streamName"), "MainStream");
  EXPECT_EQ(Value("Scene.frame"), "0");
  EXPECT_EQ(Value("string.format('%.3f %.3f', Scene.time, Scene.elapsedTime)"), "0.516 0.500")
      << "the first step of a new node is 0.016 s";
  EXPECT_NE(Error("x = Scene.nothing").find("QV.Scene does not have field 'nothing'"), std::string::npos);
}

TEST_F(SceneScriptTest, OnlyReceiveMessageTakesAFunction) {
  // One case for each way to be refused: a value that is no function, a field other than the hook,
  // and a key that is not a string but still has to appear in the message.
  const struct {
    const char* code;
    const char* error;
  } cases[] = {
      {"Scene.ReceiveMessage = 5", "Can only set functions to the Scene object"},
      {"Scene.name = function() end", "Field name is not overridable from script"},
      {"Scene[3] = function() end", "Field 3 is not overridable from script"},
  };
  for (const auto& c : cases) EXPECT_NE(Error(c.code).find(c.error), std::string::npos) << c.code;

  // The two functions return different values, so the result of ReceiveMessage at the end tells
  // which one was kept. The first assignment must not log the warning, the second must.
  EXPECT_EQ(Error("Scene.ReceiveMessage = function() return false end"), "");
  EXPECT_EQ(DebugLog().find("overridden twice"), std::string::npos);
  EXPECT_EQ(Error("Scene.ReceiveMessage = function() return true end"), "");
  EXPECT_NE(DebugLog().find("Scene function 'ReceiveMessage' overridden twice. It's unlikely that you'll get the "
                            "desired behavior."),
            std::string::npos);
  EXPECT_TRUE(Current().ReceiveMessage(UI::ActionContext(UI::Action()))) << "the second function is used";
}

TEST_F(SceneScriptTest, BeginStreamReadsItsTable) {
  const struct {
    const char* code;
    const char* error;
  } errors[] = {
      {"Scene:BeginStream('Pier')", "Parameter must be a table"},
      {"Scene:BeginStream{ scene = 's2' }", "Table must have 'stream' field"},
      {"Scene:BeginStream{ stream = 'Pier' }", "Table must have 'scene' field"},
      {"Scene:BeginStream{ stream = 'Pier', scene = 's2', ends = 'never' }",
       "ends field must be \"manual\", \"withScene\" or \"withStream\""},
  };
  for (const auto& c : errors) EXPECT_NE(Error(c.code).find(c.error), std::string::npos) << c.code;
  // None of the refused tables started a stream, not even the last, whose only mistake is its
  // `ends` value.
  EXPECT_EQ(stack->FindStream("Pier"), nullptr);

  // `ends` is written in capitals to show that case is ignored, and frame 3 differs from the
  // default 0, so it must have come from the table.
  EXPECT_EQ(Value("Scene:BeginStream{ stream = 'Pier', scene = 's2', frame = 3, ends = 'WITHSCENE', "
                  "captureInput = true, restartParent = true }"),
            "true");
  Stream* pier = stack->FindStream("Pier");
  ASSERT_NE(pier, nullptr);
  EXPECT_EQ(pier->GetParentStreamName(), "MainStream");
  EXPECT_EQ(pier->GetParentSceneName(), "s1");
  EXPECT_EQ(pier->GetCurrentContext()->GetFrame(), 3);
  EXPECT_TRUE(pier->CapturesInput());
  EXPECT_EQ(pier->GetLocalZ(), 10.0);
  EXPECT_TRUE(pier->IsSaved());
  // How a child ends and whether it restarts its parent are recorded with the parent, under the
  // child's name, so they are read from MainStream and not from Pier.
  const StreamOptions& options = stack->FindStream("MainStream")->GetChildren().at("Pier");
  EXPECT_EQ(options.ends, StreamOptions::WithScene);
  EXPECT_TRUE(options.restartParent);

  // True here does not mean that s3 was loaded: the stream exists already, so the request leaves
  // it showing s2.
  EXPECT_EQ(Value("Scene:BeginStream{ stream = 'Pier', scene = 's3' }"), "true") << "a live stream stays";
  EXPECT_EQ(Value("Scene:GetStreamScene('Pier')"), "s2");

  EXPECT_EQ(Value("Scene:BeginStream{ stream = 'Menu', scene = 's3', isUI = true }"), "true");
  Stream* menu = stack->FindStream("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->IsSaved());
  // A UI stream hangs below the UI root, although a scene of MainStream began it.
  EXPECT_EQ(menu->GetParent(), &stack->RootFor(true));

  // A scene file that cannot be loaded is reported as false and raises no script error.
  EXPECT_EQ(Value("Scene:BeginStream{ stream = 'Void', scene = 'missing' }"), "false");
}

TEST_F(SceneScriptTest, StreamQueriesAnswerForUnknownStreams) {
  // Unknown names give plain fallback values instead of errors. The MainStream rows show that the
  // same functions give real answers, so the fallbacks are not simply constant results.
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"Scene:GetStreamZ('Nowhere')", "0"},
      {"Scene:GetStreamScene('Nowhere')", ""},
      {"Scene:GetStreamFrame('Nowhere')", "-1"},
      {"Scene:GetStreamTime('Nowhere')", "-1"},
      {"Scene:EndStream('Nowhere')", "false"},
      {"Scene:PauseStream('Nowhere')", "false"},
      {"Scene:ResumeStream('Nowhere')", "false"},
      {"Scene:GetStreamScene('MainStream')", "s1"},
      {"Scene:GetStreamFrame('MainStream')", "0"},
      {"table.concat(Scene:GetStreams(false), ',')", "MainStream"},
  };
  for (const auto& c : cases) EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
  // Arguments are not converted: 'yes' does not count as true, and 5 is not taken as a stream
  // name, though Lua itself turns numbers into strings readily.
  EXPECT_NE(Error("Scene:GetStreams('yes')").find("boolean expected"), std::string::npos);
  EXPECT_NE(Error("Scene:GetStreamZ(5)").find("string expected"), std::string::npos);
  // The dot call passes AR where the Scene object belongs, and the type check refuses it before
  // the name is looked at.
  EXPECT_NE(Error("Scene.GetStreamZ(AR, 'MainStream')").find("QV.Scene expected"), std::string::npos);
}

TEST_F(SceneScriptTest, StreamsArePausedEndedAndTransformedByName) {
  Run("MainStream", "Scene:BeginStream{ stream = 'Pier', scene = 's2' }");
  EXPECT_EQ(Value("Scene:PauseStream('Pier')"), "true");
  // A frame runs between each request and the check of the stream's state, here and for resuming
  // and ending below.
  Frame();
  EXPECT_TRUE(stack->FindStream("Pier")->GetLocalPaused());
  EXPECT_EQ(Value("Scene:ResumeStream('Pier')"), "true");
  Frame();
  EXPECT_FALSE(stack->FindStream("Pier")->GetLocalPaused());

  EXPECT_EQ(Error("Scene:SetStreamTransform('Pier', Matrix:Translation(5, 6, 0))"), "");
  // The translation sits in the fourth row. Lua counts rows from 1 and C++ from 0, so [4].x is
  // m[3][0] = 5, and m[3][1] on the next line is y = 6.
  EXPECT_EQ(Value("Scene:GetStreamTransform('Pier')[4].x"), "5");
  EXPECT_EQ(stack->GetStreamLocalTransform("Pier").m[3][1], 6.0f);

  EXPECT_EQ(Value("Scene:EndStream('Pier')"), "true");
  Frame();
  EXPECT_EQ(stack->FindStream("Pier"), nullptr);
}

TEST_F(SceneScriptTest, TheFirstSceneChangeOfAFrameWins) {
  // Both calls come before the next frame, so the first is still waiting when the second arrives.
  // Change and ChangeScene are one function, so the different name makes no difference.
  EXPECT_EQ(Value("Scene:ChangeScene('MainStream', 's2')"), "true");
  EXPECT_EQ(Value("Scene:Change('MainStream', 's3')"), "false");
  Frame();
  EXPECT_EQ(Current().GetScriptName(), "s2");
  // A change made from a script carries no frame and asks for 0.
  EXPECT_EQ(Current().GetFrame(), 0);
}

// A change to a scene that is not there keeps the scene, and the warning
// names the scene line that asked; no banner says the scene is loading.
TEST_F(SceneScriptTest, AChangeToAMissingSceneNamesTheLineThatAskedForIt) {
  // The request is accepted although s9 does not exist, because the scene file is not looked for
  // until the frame below.
  EXPECT_EQ(Value("Scene:ChangeScene('MainStream', 's9')"), "true");
  Frame();
  EXPECT_EQ(Current().GetScriptName(), "s1");
  const std::string all = warnings.All();
  // The warning must carry all three parts: the scene asked for, the stream, and the script line.
  // The code is a single line in a chunk named `test`, hence test:1.
  EXPECT_NE(all.find("Scene s9 was not loaded on stream MainStream, asked for by scene s1 at test:1"),
            std::string::npos)
      << all;
  std::ifstream file(temp / "Debug.LOG", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log.find("LOADING SCENE s9"), std::string::npos) << log;
}

TEST_F(SceneScriptTest, AttachHangsAnObjectBelowTheScene) {
  Run("MainStream", "a = AR:Timer{ tag = 'a' } b = AR:Timer{ tag = 'b' }");
  Scene::ScriptedContext& scene = Current();
  // The list is in order of creation, so the first entry is the timer tagged 'a'.
  AR* a = scene.GetObjects().ListB()[0];
  // A bare handler to serve as another parent; it overrides the two pause callbacks with empty
  // bodies so that it can be instantiated.
  struct Node : UI::EventHandler {
    void OnPaused() override {}
    void OnResumed() override {}
  } elsewhere;
  // The timer is first moved away from the scene. Otherwise it might already be the scene's child,
  // and the test would pass even if Attach did nothing.
  UI::EventHandler::CreateLink(&elsewhere, a);
  ASSERT_EQ(a->GetParent(), &elsewhere);
  EXPECT_EQ(Error("Scene:Attach(a)"), "");
  EXPECT_EQ(a->GetParent(), &scene);
  // An attached object goes to the end of the scene's children, behind the timer 'b' that was made
  // after it.
  EXPECT_EQ(scene.GetChildren().back(), a);
}

}  // namespace
