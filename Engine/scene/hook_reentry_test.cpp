// Script callbacks that reach back into what is calling them: objects made
// inside a coroutine, managers that begin streams or add managers while the
// cheat dialog asks them, and methods handed a handle whose object is gone.
#include <gtest/gtest.h>

#include "scene/ar.h"
#include "scene/ar_factory.h"
#include "scene_fixture.h"

namespace {

class HookReentryTest : public SceneFixture {
 protected:
  void Start(const std::string& body) {
    WriteScene("s1", "AR:Summary{ env = 'x' }\n" + body);
    Begin("MainStream", "s1");
  }
};

// The coroutine's thread is collected at the next frame's start; the object's
// hooks run after that, in the scene's own state.
TEST_F(HookReentryTest, ObjectsMadeInACoroutineRunTheirHooksInTheScenesState) {
  const char* creators[] = {
      "AR:Override{ Run = function(self) ran = true end }",
      "AR:Timer{ duration = 0.001, OnDone = function(self) ran = true end }",
      "AR:NavLogic{ OnDone = function(self) ran = true end }",
  };
  for (const char* creator : creators) {
    SCOPED_TRACE(creator);
    Start(std::string("local co = coroutine.create(function() kept = ") + creator +
          " end)\n"
          "coroutine.resume(co)\n");
    Frame();
    Frame();
    EXPECT_EQ(Eval("MainStream", "ran"), "true");
    const std::vector<AR*>& objects = Current().GetObjects().ListA();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects.back()->GetScriptState(), State());
    stack->Clear(false);
  }
}

TEST_F(HookReentryTest, ManagersThatBeginStreamsOrAddManagersAreAllAsked) {
  WriteScene("s2", "AR:Summary{ env = 'y' } Log:AddManager('Tide', function() return 'high' end)");
  Start(R"(
    added = 0
    Log:AddManager('Gull', function()
      Scene:BeginStream{ stream = 'Side', scene = 's2' }
      for i = 1, 8 do
        added = added + 1
        Log:AddManager('Tern' .. added, function() return 'tern' end)
      end
      return 'flying'
    end)
  )");
  const std::map<std::string, std::string> texts = stack->GetManagerTexts();
  EXPECT_EQ(texts.at("s1.Gull"), "Gull = flying");
  EXPECT_EQ(texts.at("s1.Tern1"), "Tern1 = tern") << "a manager added meanwhile is asked too";
  EXPECT_EQ(texts.at("s2.Tide"), "Tide = high") << "so is the scene of a stream begun meanwhile";
  EXPECT_EQ(Current("Side").GetScriptName(), "s2");
}

// A stream begun again under its name while the old one waits to be deleted
// (a player switch from a control's event ends and begins the UI stream; a
// hook ends a stream and begins it again): the new scene takes its name as a
// receiver of actions, which the old one gives up at once.
TEST_F(HookReentryTest, AStreamBegunAgainUnderItsNameReceivesItsScenesActions) {
  WriteScene("UI_Main_SC", "AR:Summary{ env = 'ui' }");
  WriteScene("s20", "AR:Summary{ env = 'pier' }");
  Start("");
  stack->BeginUIStream();
  {
    UI::DeletionHold walk;
    stack->StopUIStream();
    stack->BeginUIStream();
  }
  Frame();
  ASSERT_TRUE(receivers.count("UI_Main_SC"));
  auto* uiScene = dynamic_cast<Scene::ScriptedContext*>(stack->GetUIStream()->GetCurrentContext());
  ASSERT_NE(uiScene, nullptr);
  EXPECT_EQ(receivers.at("UI_Main_SC"), static_cast<UI::CanTakeAction*>(uiScene));

  Begin("Pier", "s20");
  EXPECT_EQ(Run("MainStream", "Scene:EndStream('Pier') Scene:BeginStream{ stream = 'Pier', scene = 's20' }"), "");
  Frame();
  ASSERT_TRUE(receivers.count("s20"));
  EXPECT_EQ(receivers.at("s20"), static_cast<UI::CanTakeAction*>(&Current("Pier")));
}

// A handle made after its object was collected outlives the object; every
// kind's method that takes it names the deleted object.
TEST_F(HookReentryTest, MethodsOfEveryKindGiveADeletedObjectsHandleOneError) {
  Start(R"(
    AR:Override{ scriptOwns = true, OnDie = function(self) ghost = self end }
    turner = AR:Transformer{}
    turner:PushRotation('swing', 0)
    bell = AR:Override{ messagingName = 'Bell' }
  )");
  Frame();
  Frame();
  const char* calls[] = {
      "turner.PushRotation(ghost, 'tilt', 0)",
      "turner.Blend(ghost, 'swing', 1, 1)",
      "turner.IsBlending(ghost, 'swing')",
      "turner.RemoveAllStages(ghost)",
      "turner.Attach(ghost)",
      "bell.Done(ghost)",
      "bell.SetMessagingName(ghost, 'Gong')",
      "bell.Send(ghost, 'show', 'InvDialog')",
      "ghost:Reset()",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    EXPECT_NE(Run("MainStream", call).find("The scene object of this QV.OverrideARGC handle has been deleted"),
              std::string::npos);
  }
  EXPECT_NE(Run("MainStream", "turner.Blend(bell, 'swing', 1, 1)").find("QV.TransformerAR expected"),
            std::string::npos)
      << "a live object of another kind";
}

}  // namespace
