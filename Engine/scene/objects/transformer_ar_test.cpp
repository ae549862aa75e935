// Transformers in a running scene: the transform their stages make and hand
// to attached objects (seen in the recording device's draws), blends with
// their curves and hooks, the walk over stages that hooks change, and errors.
#include "scene/objects/transformer_ar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_scene_fixture.h"
#include "platform/math/vector_transform.h"

namespace {

using platform::gfx::recording::SpriteDrawn;

class TransformerTest : public DrawingSceneFixture {
 protected:
  // The leaf is created unattached, so each test decides when the transformer begins to move it.
  // Hooks log through note, which Calls reads back.
  TransformerTest() {
    Pack({Picture("LEAF", 10, 10)});
    StartScene(R"(
      calls = {}
      function note(what) calls[#calls + 1] = what end
      leaf = AR:Overlay{ ovl = 'leaf', source = Rect:New(0, 0, 10, 10), onScreen = Rect:New(0, 0, 10, 10) }
      tf = AR:Transformer{})");
    Frame(0.25);  // every handler's first step is short
  }

  // Gives C++ access to a transformer held in a script global. The handle is popped before the
  // check, so the Lua stack is balanced even when this throws.
  TransformerAR& Transformer(const std::string& global) {
    lua_State* L = State();
    lua_getglobal(L, global.c_str());
    auto* object = dynamic_cast<TransformerAR*>(AR::FromHandle(L, -1));
    lua_pop(L, 1);
    if (!object) throw std::runtime_error(global + " is no transformer");
    return *object;
  }
  // Where the leaf's drawing puts the point (x, y) of its picture.
  platform::Vec2 LeafPoint(float x, float y) {
    const std::vector<SpriteDrawn> draws = DrawCalls<SpriteDrawn>();
    // With no draw or several, draws[0] could not stand for the leaf, so the helper fails loudly.
    if (draws.size() != 1) throw std::runtime_error("the leaf is not drawn once");
    return platform::Vec2TransformCoord({x, y}, draws[0].transform);
  }
  float LeafX() { return LeafPoint(0, 0).x; }
  // The hook log in call order, joined by spaces; an empty string means that no hook has noted
  // anything.
  std::string Calls() { return Eval("MainStream", "table.concat(calls, ' ')"); }
};

TEST_F(TransformerTest, StagesMultiplyInTheOrderPushedIntoWhatAttachedObjectsDraw) {
  struct Case {
    const char* stages;
    platform::Vec2 point;  // of (1, 0)
  };
  // The second and third cases hold the same two stages in opposite order: 1 * 2 + 10 = 12 against
  // (1 + 10) * 2 = 22. In the fourth, the quarter turn takes (1, 0) to (0, 1) before the move adds
  // 10. The last two also cover a Point and a plain table as the value.
  const Case cases[] = {
      {"tf:PushTranslation('move', 100, 0)", {101, 0}},
      {"tf:PushScale('s', 2, 2) tf:PushTranslation('t', 10, 0)", {12, 0}},
      {"tf:PushTranslation('t', 10, 0) tf:PushScale('s', 2, 2)", {22, 0}},
      {"tf:PushRotation('r', math.pi / 2) tf:PushTranslation('t', Point:New(10, 0))", {10, 1}},
      {"tf:PushScale('s', { x = 3, y = 1 })", {3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stages);
    // Clearing first lets the cases reuse the names 's' and 't', which PushStage would otherwise
    // refuse as duplicates.
    ASSERT_EQ(Run("MainStream", std::string("tf:RemoveAllStages() ") + c.stages + " tf:Attach(leaf)"), "");
    const platform::Vec2 point = LeafPoint(1, 0);
    EXPECT_NEAR(point.x, c.point.x, 1e-5);
    EXPECT_NEAR(point.y, c.point.y, 1e-5);
  }
  EXPECT_EQ(Run("MainStream", "tf:RemoveAllStages()"), "");
  EXPECT_NEAR(LeafPoint(1, 0).x, 1, 1e-6) << "no stages: the identity";
}

TEST_F(TransformerTest, ASineBlendIsHalfwayAfterHalfItsTimeAndCallsItsDoneHookOnce) {
  // The hook notes self.move[1], so the log also shows that the stage already holds its final
  // value when the hook runs.
  ASSERT_EQ(Run("MainStream", R"(
    tf:PushTranslation('move', 100, 0) tf:Attach(leaf)
    function tf:moveDone() note('moveDone ' .. self.move[1]) end
    tf:Blend('move', 2, 200, 0))"),
            "");
  EXPECT_EQ(Eval("MainStream", "tf:IsBlending('move')"), "true");
  // Blend alone moves nothing; the first change comes with the next step.
  EXPECT_EQ(LeafX(), 100.0f);
  Frame(1.0);
  // One second of two gives t = 0.5, where the sine curve also answers 0.5: 100 + 100 * 0.5 = 150.
  EXPECT_EQ(LeafX(), 150.0f);
  EXPECT_EQ(Calls(), "");
  Frame(1.0);
  EXPECT_EQ(LeafX(), 200.0f);
  EXPECT_EQ(Calls(), "moveDone 200");
  // A further step finds the stage no longer blending, so neither the position nor the log
  // changes.
  Frame(1.0);
  EXPECT_EQ(Calls(), "moveDone 200");
  EXPECT_EQ(Eval("MainStream", "tf:IsBlending('move')"), "false");
}

TEST_F(TransformerTest, CurvesAndTimeScale) {
  struct Case {
    const char* setup;
    float after1s;  // x of a blend from 0 to 100 over 2 s
  };
  // Without a curve hook, one second of two gives t = 0.5 times the multiplier. A multiplier of 2
  // therefore reaches the end, and 0.5 gives t = 0.25, which the sine turns into about 0.146, so x
  // is about 14.6. The last two cases show a curve's result of 3 cut to 1 and its NaN taken as 0.
  const Case cases[] = {
      {"tf.timeMultiplier = 0", 0},
      {"tf.timeMultiplier = 2", 100},
      {"tf:RemoveAllStages() tf = AR:Transformer{ sinLerp = false } tf:Attach(leaf)", 50},
      {"tf = AR:Transformer{ timeMultiplier = 0.5 } tf:Attach(leaf)", 50 * (1 - 0.70710678f)},
      {"function tf:moveAffectLerp(t) return 0.25 end", 25},
      {"function tf:moveAffectLerp(t) return 3 end", 100},
      {"function tf:moveAffectLerp(t) return 0 / 0 end", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    // A new transformer for each case keeps one case's multiplier and hooks out of the next. The
    // setup runs before the push because some setups replace tf, and the stage must land on the
    // final one.
    ASSERT_EQ(Run("MainStream", std::string("if tf then tf.active = false end tf = AR:Transformer{} ") + c.setup +
                                    " tf:Attach(leaf) tf:PushTranslation('move', 0, 0)"),
              "");
    Frame(0.25);  // the new transformer's short first step
    // The blend starts after the short step, so that the next frame contributes exactly its one
    // second.
    ASSERT_EQ(Run("MainStream", "tf:Blend('move', 2, 100, 0)"), "");
    Frame(1.0);
    EXPECT_NEAR(LeafX(), c.after1s, 1e-3);
  }
}

TEST_F(TransformerTest, ABlendOfNoTimeEndsOnTheNextStep) {
  // The duration of 0 is raised to 0.001, so the blend still needs a step to end, and the first
  // quarter second covers it.
  ASSERT_EQ(Run("MainStream", "tf:PushRotation('r', 0) tf.rDone = function() note('r') end tf:Blend('r', 0, 1)"), "");
  // A rotation reads back as a single number, not as a vector.
  EXPECT_EQ(Eval("MainStream", "tf.r"), "0");
  Frame(0.25);
  EXPECT_EQ(Eval("MainStream", "tf.r"), "1");
  EXPECT_EQ(Calls(), "r");
}

TEST_F(TransformerTest, ABlendingStageCannotBeSetUntilFinished) {
  // Two blends run at once, so that finishing one by name can be seen to leave the other alone.
  ASSERT_EQ(Run("MainStream", R"(
    tf:PushTranslation('move', 100, 0) tf:PushScale('grow', 1, 1) tf:Attach(leaf)
    tf.moveDone = function() note('move') end tf.growDone = function() note('grow') end
    tf:Blend('move', 2, 200, 0) tf:Blend('grow', 2, 2, 2))"),
            "");
  EXPECT_NE(Run("MainStream", "tf.move = Point:New(5, 5)").find("Stage move is in the midst of blending. It cannot "
                                                                 "be overridden."),
            std::string::npos);
  EXPECT_EQ(Run("MainStream", "tf:FinishBlend('move')"), "");
  EXPECT_EQ(Calls(), "move");
  EXPECT_EQ(Eval("MainStream", "tf:IsBlending('grow')"), "true");
  // The finished move adds 200 while grow is still at scale 1, so x is 1 + 200.
  EXPECT_EQ(LeafPoint(1, 0).x, 201.0f) << "grow has not moved";
  EXPECT_EQ(Run("MainStream", "tf.move = Point:New(5, 5)"), "");
  EXPECT_EQ(LeafPoint(0, 0).y, 5.0f);
  EXPECT_EQ(Run("MainStream", "tf:FinishBlend()"), "");
  // The second call names no stage, yet move is not logged again: it is no longer blending, so
  // only grow is finished.
  EXPECT_EQ(Calls(), "move grow");
  EXPECT_EQ(LeafPoint(1, 0).x, 12.0f) << "(1, 0) moved to (6, 5), then doubled";
  // The blend was given x and y only, so z keeps its initial 1.
  EXPECT_EQ(Eval("MainStream", "tf.grow[1] .. ',' .. tf.grow[2] .. ',' .. tf.grow[3]"), "2,2,1");
}

TEST_F(TransformerTest, AHookThatRemovesTheStagesDuringTheStepEndsItSafely) {
  // Stages are walked in the order pushed, a, b, c, whatever the order of the Blend calls. Only
  // c's curve calls FinishBlend, so a and b have already taken their half step by then.
  ASSERT_EQ(Run("MainStream", R"(
    tf:PushTranslation('a', 0, 0) tf:PushTranslation('b', 0, 0) tf:PushTranslation('c', 0, 0) tf:Attach(leaf)
    function tf:aDone() note('a') self:RemoveAllStages() self:PushTranslation('d', 7, 0) end
    function tf:bAffectLerp(t) note('b') return t end
    function tf:cAffectLerp(t) note('c') self:FinishBlend() return t end
    tf:Blend('c', 1, 9, 0) tf:Blend('a', 1, 5, 0) tf:Blend('b', 1, 5, 0))"),
            "");
  // Inside c's curve every blend finishes: a's done hook replaces all stages
  // by d while both walks are over the old ones.
  Frame(0.5);
  // The step moves a silently, then logs b and c. The nested FinishBlend ends a first, whose hook
  // logs a and removes the stages, so that walk skips b and c and their curves are not asked
  // again.
  EXPECT_EQ(Calls(), "b c a");
  // Only d is left in the list, so its 7 is the whole transform, although the outer walk still
  // finishes its work on the removed c.
  EXPECT_EQ(LeafX(), 7.0f);
  Frame(0.5);
  EXPECT_EQ(Calls(), "b c a");
  // The new stage is readable by name, and the removed a is nil because its name left the index as
  // well.
  EXPECT_EQ(Eval("MainStream", "tf.d[1] .. tostring(tf.a)"), "7nil");
}

TEST_F(TransformerTest, TransformIsTheWorldMatrixAndBlendedTransformOnlyItsOwnTargets) {
  // No frame runs after the Blend, so tf's own stage is still at 1 while its target is already 3.
  ASSERT_EQ(Run("MainStream", R"(
    outer = AR:Transformer{} outer:PushTranslation('t', 10, 0)
    tf:PushTranslation('t', 1, 0) outer:Attach(tf) tf:Blend('t', 2, 3, 0))"),
            "");
  const platform::Matrix world = Transformer("tf").GetTransform();
  // The outer 10 plus tf's current 1. A translation sits in the last row, m[3][0] here and [4][1]
  // in the script, which counts from 1.
  EXPECT_EQ(world.m[3][0], 11.0f);
  EXPECT_EQ(Eval("MainStream", "tf.transform[4][1]"), "11");
  // Holds tf's own target alone, without the outer 10.
  EXPECT_EQ(Transformer("tf").BlendedTransform().m[3][0], 3.0f);
  EXPECT_EQ(Eval("MainStream", "tf.blendedTransform[4][1]"), "3");
}

TEST_F(TransformerTest, Errors) {
  ASSERT_EQ(Run("MainStream", "tf:PushTranslation('move', 1, 2)"), "");
  struct Case {
    const char* code;
    const char* message;
  };
  // In the Attach case with two arguments the first is valid, which checks that nothing is moved
  // when a later one is refused. The empty message in the last case matches any text, so there
  // only the presence of an error is tested.
  const Case cases[] = {
      {"tf:PushRotation('move', 1)", "Transformer AR already has a stage by the name 'move'"},
      {"tf:Blend('spin', 1, 2)", "Transformer AR does not have a stage by the name 'spin'"},
      {"tf:IsBlending('spin')", "Transformer AR does not have a stage by the name 'spin'"},
      {"tf:FinishBlend('spin')", "Transformer AR does not have a stage by the name 'spin'"},
      {"tf.transform = Matrix.identity", "You cannot set the transform or blendedTransform fields"},
      {"tf.blendedTransform = Matrix.identity", "You cannot set the transform or blendedTransform fields"},
      {"tf:Reset()", "Cannot reset AR"},
      {"tf:Attach(5)", "scene object expected"},
      {"tf:Attach(leaf, {})", "scene object expected"},
      {"tf:Attach(tf)", "a transformer cannot be attached below itself"},
      {"tf.Attach(leaf, leaf)", "QV.TransformerAR expected"},
      {"tf:PushScale('big', 'x')", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Run("MainStream", c.code);
    EXPECT_NE(error, "");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // A refused Attach moved nothing.
  EXPECT_EQ(LeafPoint(0, 0).x, 0.0f);

  // Blend itself succeeds: the curve is first asked for a value on the next step, so the fatal
  // error comes from the frame.
  ASSERT_EQ(Run("MainStream", "tf:Attach(leaf) function tf:moveAffectLerp() return 'x' end tf:Blend('move', 1, 0, 0)"),
            "");
  EXPECT_FATAL(Frame(0.25), "TransformerAR::AffectLerp", "Value returned was not a number");
}

}  // namespace
