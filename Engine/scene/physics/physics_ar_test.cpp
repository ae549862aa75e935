// The physics scene object as scene scripts use it: the step clock and its
// hooks, contacts queued during a step and their hooks after it, the world
// box, handles that outlive their objects, the definitions that are refused
// before Box2D could abort on them, and the fields of the three handle types.
#include "scene/physics/physics_ar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "qvui/lua/live_registry.h"
#include "scene/physics/physics_script.h"
#include "scene/values/vector.h"
#include "scene_fixture.h"
#include "stepping_hooks.h"

namespace {

// A world with a ground box 20 wide at y 0 and the helpers the cases use.
constexpr const char* kPrelude = R"(
AR:Summary{ env = 'x' }
steps, contacts, resolved = 0, 0, 0
function V(v) return string.format('%.2f %.2f', v.x, v.y) end
world = AR:Physics{ bounds = Vector:New(-50, 50, 50, -50), gravity = Vector:New(0, -10),
                    OnStep = function(self, dt) steps = steps + 1 end }
ground = world:CreateBody{}
groundShape = ground:CreateShape{ box = { width = 20, height = 1 } }
function Ball(y, x)
  local b = world:CreateBody{ position = Vector:New(x or 0, y) }
  return b, b:CreateShape{ radius = 0.5, density = 1 }
end
)";

// Each case starts a scene from the prelude plus its own Lua, then drives it with further chunks.
// Results come back as text: Do gives the error message, empty when the chunk ran, and Value gives
// an expression's value, so numbers are compared as strings or parsed first.
class PhysicsTest : public SceneFixture {
 protected:
  // The case's code is appended to the prelude and runs in the same script, so it can use world,
  // ground, groundShape and Ball at once and may replace the hooks the prelude set.
  void Start(const std::string& body = "") {
    WriteScene("s1", kPrelude + body);
    Begin("MainStream", "s1");
  }
  std::string Do(const std::string& code) { return Run("MainStream", code); }
  std::string Value(const std::string& expression) { return Eval("MainStream", expression); }
  // A world "w" whose every step adds one to "n", with further creation keys.
  static std::string StepCounter(const std::string& keys) {
    // The world is one unit square with no gravity and no bodies, so the step count depends on the
    // clock alone. The keys go last in the table, where Lua also accepts the trailing comma that
    // empty keys leave.
    return "n = 0 w = AR:Physics{ bounds = Vector:New(0, 1, 1, 0), OnStep = function() n = n + 1 end, " + keys + " }";
  }

  // Gives a case the C++ object itself, so it can call Step with an exact number of seconds
  // instead of going through a frame.
  PhysicsAR& World(const std::string& name = "world") { return ObjectOf<PhysicsAR>(name); }
  // Box2D's count takes in the world's own ground body as well, so it is one higher than the
  // number of bodies the script has made and kept.
  int32_t Bodies() { return World().GetWorld()->Box2D().GetBodyCount(); }
  // The Box2D body of the body handle held by the global `name`.
  b2Body* Body(const std::string& name) {
    lua_State* L = State();
    lua_getglobal(L, name.c_str());
    // The check raises an error for a destroyed body, so a case must ask while the body lives. The
    // pointer is good until the body is destroyed.
    b2Body* body = Lua::PhysicsBody::Check(L, -1)->Body();
    lua_pop(L, 1);
    return body;
  }

  Lua::VectorHelper vectors;
};

TEST_F(PhysicsTest, StepsRunAtTheirRateWithTheRemainderCarriedOver) {
  // The expected counts are running totals. At 60 steps a second 0.05 s is 3 steps; 0.01 s adds
  // 0.6 of a step, which runs nothing, and the next 0.01 s makes 1.2, which runs the fourth. At
  // 0.02 s a step, 0.05 s is 2.5 steps: two run, and the half left over completes the third with
  // the next 0.01 s. At 0.5 s a step, 0.3 s is 0.6 of a step, so only the second frame completes
  // one.
  struct Case {
    const char* keys;
    double frames[3];
    int expected[3];
  } cases[] = {
      {"", {0.05, 0.01, 0.01}, {3, 3, 4}},
      {"timeStep = 0.02", {0.05, 0.01, 0.01}, {2, 3, 3}},
      {"timeStep = 0.5", {0.3, 0.3, 0.3}, {0, 1, 1}},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_EQ(Do(StepCounter(c.keys)), "");
    for (int i = 0; i < 3; ++i) {
      World("w").Step(c.frames[i]);
      EXPECT_EQ(Value("n"), std::to_string(c.expected[i])) << "after frame " << i;
    }
  }
}

// A frame runs at most the steps of a quarter second and lets the rest go,
// so a frame far too long is followed by frames that run only their own
// steps, at every rate down to the shortest step.
TEST_F(PhysicsTest, AFrameRunsAtMostAQuarterSecondOfStepsAndLetsTheRestGo) {
  // The caps are 15 steps at 60 a second, 13 at 50 (12.5 rounded up), 2500 at 10000 and 1 at 2. In
  // the second row 0.26 s is 15.6 steps: 15 run and 0.6 is kept, which is under the cap and so not
  // let go. In the last row 100 s is cut to two steps, one runs and the clock returns to zero, so
  // the following 0.5 s runs exactly one and 0.25 s none.
  struct Case {
    const char* keys;
    double frames[3];
    int expected[3];  // steps run by each frame
  } cases[] = {
      {"", {10, 1.0 / 60, 0.05}, {15, 1, 3}},
      {"", {0.25, 0.26, 100}, {15, 15, 15}},
      {"timeStep = 0.02", {1, 0.02, 0.02}, {13, 1, 1}},
      {"timeStep = 0.0001", {1, 0.01, 10}, {2500, 100, 2500}},
      {"timeStep = 0.5", {100, 0.5, 0.25}, {1, 1, 0}},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_EQ(Do(StepCounter(c.keys)), "");
    int before = 0;
    for (int i = 0; i < 3; ++i) {
      World("w").Step(c.frames[i]);
      // The counter in the script grows over all frames, so the steps of one frame are the
      // difference from the count before it.
      const int now = std::stoi(Value("n"));
      EXPECT_EQ(now - before, c.expected[i]) << "frame " << i << " of " << c.frames[i] << " s";
      before = now;
    }
  }
}

// Hooks that take longer than the steps they run (a save from "OnStep"):
// each frame then lasts as long as its steps took. The steps of a frame
// stay within the cap instead of growing each frame, and once the hooks are
// quick again the next frame runs only its own step.
TEST_F(PhysicsTest, HooksSlowerThanTheirStepsDoNotMakeEachFrameOweMore) {
  Start(StepCounter(""));
  PhysicsAR& w = World("w");
  const int cap = w.MaxStepsPerFrame();
  ASSERT_EQ(cap, 15);
  constexpr double kSecondsPerHook = 0.05;  // three steps' worth
  // The first frame owes one step, whose hook takes 0.05 s. The next frame therefore owes 3 steps,
  // then 0.15 s gives 9, and 0.45 s would give 27 but is held to 15, where it stays for the
  // remaining seven frames.
  double elapsed = 1.0 / 60;
  int before = 0;
  for (int frame = 0; frame < 10; ++frame) {
    w.Step(elapsed);
    const int steps = std::stoi(Value("n")) - before;
    before += steps;
    ASSERT_LE(steps, cap) << "frame " << frame;
    elapsed = std::max(1.0 / 60, steps * kSecondsPerHook);
  }
  EXPECT_EQ(before, 1 + 3 + 9 + 15 * 7) << "the frames reach the cap and stay there";
  // The last long frame went over the cap, so the clock was put back to zero and a frame of one
  // step's length makes just that step due.
  w.Step(1.0 / 60);
  EXPECT_EQ(std::stoi(Value("n")) - before, 1) << "nothing owed once the hooks are quick again";
}

// FastForward runs at most an hour of steps at 60 a second; the bound
// follows the step length.
TEST_F(PhysicsTest, FastForwardRunsAtMostAnHourOfStepsAtSixtyASecond) {
  Start(StepCounter(""));
  // The limit is a number of steps, 216000, so the seconds it allows follow the rate: 21.6 at
  // 10000 steps a second and 108000 at 2. A case's timeStep stays for the next ones, which is why
  // the fourth sets 1/60 again. Infinity gets a message of its own instead of the one about the
  // limit.
  struct Case {
    const char* code;
    const char* fragment;
  } refused[] = {
      {"w:FastForward(3600.001)",
       "PhysicsAR:FastForward(): 3600.001 seconds are more than the 216000 steps it may run at once (3600 seconds at 60 "
       "steps a second)"},
      {"w.timeStep = 0.0001 w:FastForward(21.61)", "(21.6 seconds at 10000 steps a second)"},
      {"w.timeStep = 0.5 w:FastForward(108001)", "(108000 seconds at 2 steps a second)"},
      {"w.timeStep = 1 / 60 w:FastForward(1e308)", "1e+308 seconds are more than the 216000 steps"},
      {"w:FastForward(1/0)", "PhysicsAR:FastForward(): inf is not a number of seconds"},
  };
  for (const Case& c : refused) {
    EXPECT_TRUE(ErrorMatches(Do(c.code), c.fragment)) << c.code;
    // The seconds are checked before any step runs, so a refused call leaves the counter untouched
    // instead of stopping partway.
    EXPECT_EQ(Value("n"), "0") << c.code;
  }
  // Exactly the limit is accepted, and all of it runs in one call: 108000 s at 2 steps a second.
  // The cap on a frame, a single step at this rate, does not apply here.
  ASSERT_EQ(Do("w.timeStep = 0.5 w:FastForward(108000)"), "");
  EXPECT_EQ(Value("n"), "216000");
}

TEST_F(PhysicsTest, FramesStepTheWorldOnlyWhileTheObjectRuns) {
  Start(StepCounter(""));
  Frame();  // a new handler's first frame is short: 0.96 of a step
  ASSERT_EQ(Value("n"), "0");
  // 0.1 s is 6 steps. With the 0.96 carried over from the first frame the clock stands at 6.96,
  // still six whole steps.
  Frame(0.1);
  EXPECT_EQ(Value("n"), "6");
  // An inactive object gets no frame time, so the 0.1 s that follows adds no steps.
  ASSERT_EQ(Do("w.active = false"), "");
  Frame(0.1);
  EXPECT_EQ(Value("n"), "6");
}

TEST_F(PhysicsTest, FastForwardRunsEveryStepAndHookBeforeItReturns) {
  Start("dts = {} world.OnStep = function(self, dt) steps = steps + 1 dts[string.format('%.4f', dt)] = true end");
  // The count is copied within the same chunk, right after the call, so it shows that the hooks
  // had all run by the time FastForward returned and not during a later frame.
  ASSERT_EQ(Do("world:FastForward(1) after = steps"), "");
  EXPECT_EQ(Value("after"), "60");
  EXPECT_EQ(Value("dts['0.0167']"), "true");
  // The step length is changed on a live object: one second is now 50 steps of 0.02 s, and reading
  // the field back gives the length that was written.
  ASSERT_EQ(Do("world.timeStep = 0.02 steps = 0 world:FastForward(1)"), "");
  EXPECT_EQ(Value("steps"), "50");
  EXPECT_EQ(Value("string.format('%.4f', world.timeStep)"), "0.0200");
  // The ball falls under gravity while the time passes.
  ASSERT_EQ(Do("ball = Ball(10) world:FastForward(0.5)"), "");
  // From rest under gravity 10, half a second of fall is about 1.25 units, so the ball is near 8.7
  // and clearly under 9.
  EXPECT_LT(std::stod(Value("ball.position.y")), 9.0);
}

TEST_F(PhysicsTest, ARestingBallIsAddedOnceAndResolvedWhileItRests) {
  // The order in which Box2D names the two shapes is left open, so the hook accepts either.
  // Comparing them with the globals also shows that a handle pushed for a hook equals the one the
  // script got at creation.
  Start(R"(
    ball, skin = Ball(2)
    world.OnContact = function(self, a, b, point)
      contacts = contacts + 1
      same = (a == groundShape and b == skin) or (a == skin and b == groundShape)
      selfOk = (self == world)
      where = V(point)
    end
    world.OnContactResolved = function(self, a, b, point, impulse)
      resolved = resolved + 1
      pushed = impulse > 0
    end)");
  ASSERT_EQ(Do("world:FastForward(3)"), "");
  EXPECT_EQ(Value("contacts"), "1");
  EXPECT_EQ(Value("same"), "true");
  EXPECT_EQ(Value("selfOk"), "true");
  EXPECT_EQ(Value("where"), "0.00 0.50") << "on top of the ground box";
  // The ground box is 1 high around y 0, so its top is at 0.5, and a ball of radius 0.5 rests with
  // its centre at 1.
  EXPECT_EQ(Value("V(ball.position)"), "0.00 1.00");
  // Three seconds are 180 steps, but the ball first has to fall, and a body at rest may go to
  // sleep, after which Box2D stops solving its contact. The bound is therefore set low.
  EXPECT_GT(std::stoi(Value("resolved")), 20);
  EXPECT_EQ(Value("pushed"), "true");
}

TEST_F(PhysicsTest, AContactHookThatFailsEndsTheGame) {
  struct Case {
    const char* hook;
    const char* fragment;
  } cases[] = {
      {"world.OnContact = 5", "Error while calling OnContact: "},
      {"world.OnContactResolved = function() error('cracked') end", "Error while calling OnContactResolved: "},
  };
  Start();
  // The balls are placed at x -2 and then 2, so the second does not touch the first. At y 0.9 with
  // radius 0.5 each already overlaps the ground, whose top is at 0.5, so the contact comes without
  // a fall.
  double x = -6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hook);
    ASSERT_EQ(Do(std::string("Ball(0.9, ") + std::to_string(x += 4) + ") " + c.hook), "");
    // The number 5 is not nil, so the hook is not skipped; it fails when it is called, just like a
    // function that raises an error.
    EXPECT_FATAL(World().Step(1), "Lua call", c.fragment);
    // The object is not left stepping: it runs again.
    ASSERT_EQ(Do("world.OnContact = nil world.OnContactResolved = nil steps = 0 world:FastForward(0.1)"), "");
    // Exactly 6 also shows that the failed frame left no time behind: the clock is put back before
    // the first step runs, not after the last one.
    EXPECT_EQ(Value("steps"), "6");
  }
}

TEST_F(PhysicsTest, ASensorReportsWhatPassesThroughIt) {
  // The ball also lands on the ground box, so the hook counts just the contacts that involve the
  // gate. The drop of 7 units takes about 1.2 s, which leaves it at rest near y 1 when the two
  // seconds are over.
  Start(R"(
    gate = world:CreateBody{ position = Vector:New(0, 5) }
    gateShape = gate:CreateShape{ box = { width = 4, height = 1 }, sensor = true }
    ball, skin = Ball(8)
    world.OnContact = function(self, a, b) if a == gateShape or b == gateShape then contacts = contacts + 1 end end)");
  ASSERT_EQ(Do("world:FastForward(2)"), "");
  EXPECT_EQ(Value("contacts"), "1");
  EXPECT_LT(std::stod(Value("ball.position.y")), 2.0) << "a sensor does not stop the ball";
}

TEST_F(PhysicsTest, ABodyThatLeavesTheWorldBoxFreezes) {
  // Ball takes y first, then x. At x 30 it is clear of the ground box, and at 40 units a second
  // upward against gravity 10 it would climb 80 units, so it crosses the top at y 50 after about
  // half a second.
  Start("ball = Ball(30, 30) ball.velocity = Vector:New(0, 40)");
  ASSERT_EQ(Do("world:FastForward(2)"), "");
  ASSERT_TRUE(World().GetWorld()->IsFrozen(Body("ball")));
  const std::string frozenAt = Value("V(ball.position)");
  EXPECT_GT(std::stod(Value("ball.position.y")), 50.0);
  EXPECT_EQ(Value("V(ball.velocity)"), "0.00 0.00");
  // Writing the position and velocity of a frozen body raises no error, but neither write takes
  // effect, even though the new position lies inside the world box.
  ASSERT_EQ(Do("world:FastForward(1) ball.position = Vector:New(0, 0) ball.velocity = Vector:New(1, 1)"), "");
  EXPECT_EQ(Value("V(ball.position)"), frozenAt) << "a frozen body stays";
  EXPECT_EQ(Value("V(ball.velocity)"), "0.00 0.00");

  // One still inside is not frozen, and the box is read left, top, right, bottom.
  ASSERT_EQ(Do("w2 = AR:Physics{ bounds = Vector:New(0, 10, 20, 0) } b2 = w2:CreateBody{ position = Vector:New(19, 9) }"
               " b2:CreateShape{ radius = 0.5 } out = w2:CreateBody{ position = Vector:New(21, 5) }"
               " out:CreateShape{ radius = 0.5 } w2:FastForward(0.1)"),
            "");
  // The box reaches from (0, 0) to (20, 10). The circle around (19, 9) spans 18.5 to 19.5 and
  // fits; the one around (21, 5) begins at x 20.5, beyond the right edge.
  EXPECT_FALSE(World("w2").GetWorld()->IsFrozen(Body("b2")));
  EXPECT_TRUE(World("w2").GetWorld()->IsFrozen(Body("out")));
}

TEST_F(PhysicsTest, HandlesOfDestroyedObjectsFailSafely) {
  Start(R"(
    ball, skin = Ball(5)
    drag = world:CreateJoint{ target = ball.position, bodies = { nil, ball }, maxForce = 100 }
    lonely = world:CreateJoint{ target = ball.position, bodies = { nil, ball } }
    world:DestroyJoint(lonely))");
  // The joint is first shown to work, so that its later failure comes from the destroyed ball and
  // not from how it was made.
  ASSERT_EQ(Do("drag:SetTarget(Vector:New(1, 5))"), "");
  // The rows run in order on one scene and build on each other: the ball is destroyed by the
  // third, and those after it use handles that died then, including its shape and the joint tied
  // to it. Destroying a dead joint again is accepted, while destroying a dead body again is an
  // error.
  struct Case {
    const char* code;
    const char* fragment;  // empty: no error
  } cases[] = {
      {"lonely:SetTarget(Vector:New(1, 1))",
       "PhysicsJoint:SetTarget() - Attempt to call a MouseJoint function on an invalid joint type."},
      {"world:DestroyJoint(lonely)", ""},
      {"world:DestroyBody(ball)", ""},
      // The joint went with its body.
      {"drag:SetTarget(Vector:New(1, 1))", "Attempt to call a MouseJoint function on an invalid joint type."},
      {"world:DestroyJoint(drag)", ""},
      {"return ball.position", "The PhysicsBody of this handle has been destroyed"},
      {"ball.angle = 1", "The PhysicsBody of this handle has been destroyed"},
      {"world:DestroyBody(ball)", "The PhysicsBody of this handle has been destroyed"},
      {"return skin.radius", "The PhysicsShape of this handle has been destroyed"},
      {"ground:DestroyShape(skin)", "The PhysicsShape of this handle has been destroyed"},
      {"world:CreateJoint{ target = Vector:New(0, 0), bodies = { ball } }",
       "The PhysicsBody of this handle has been destroyed"},
  };
  for (const Case& c : cases) EXPECT_TRUE(ErrorMatches(Do(c.code), c.fragment)) << c.code;
  EXPECT_EQ(Bodies(), 2) << "ground body and the ground box's body";
}

TEST_F(PhysicsTest, HooksRunAfterTheStepSkipWhatDiedAndCannotStepAgain) {
  // The ball starts in overlap, so one step queues both its contact and its resolution. The
  // contact hook destroys the ball, and the second event is then dropped because its shape is no
  // longer live. The body made inside the hook has no shape, so it causes no contacts of its own.
  Start(R"(
    ball, skin = Ball(0.9)
    world.OnContact = function(self, a, b)
      contacts = contacts + 1
      self:DestroyBody(ball)
      made = self:CreateBody{ position = Vector:New(5, 5) }
    end
    world.OnContactResolved = function() resolved = resolved + 1 end
    world.OnStep = function(self)
      steps = steps + 1
      ok, err = pcall(self.FastForward, self, 1)
    end)");
  ASSERT_EQ(Do("world:FastForward(0.5)"), "");
  EXPECT_EQ(Value("contacts"), "1");
  EXPECT_EQ(Value("resolved"), "0") << "the resolution of the same step names a destroyed shape";
  EXPECT_EQ(Value("made ~= nil"), "true");
  // Half a second is 30 steps. Each of them calls FastForward from "OnStep" through pcall, which
  // keeps the error from ending the scene and lets the remaining steps run.
  EXPECT_EQ(Value("steps"), "30");
  EXPECT_EQ(Value("ok"), "false");
  EXPECT_TRUE(ErrorMatches(Value("err"), "PhysicsAR:FastForward() cannot run while the physics object steps"));
}

TEST_F(PhysicsTest, DefinitionsBox2DCannotTakeAreScriptErrorsAndMakeNothing) {
  Start("ball = Ball(5) rock = world:CreateBody{ position = Vector:New(3, 3) }");
  const int32_t bodies = Bodies();
  // Box2D's world reports how many bodies and joints it has but not how many fixtures, so the
  // shapes are counted by walking each body's list.
  const int32_t shapes = [&] {
    int32_t n = 0;
    for (b2Body* b = World().GetWorld()->Box2D().GetBodyList(); b; b = b->GetNext())
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
  }();
  const int32_t joints = World().GetWorld()->Box2D().GetJointCount();
  // In Lua 0/0 is NaN and 1/0 is infinity; NaN fails every comparison, so "above 0" refuses it
  // too. The ground and the rock have no mass a mouse joint could pull on, and an empty bodies
  // table stands for the ground twice. The last row calls CreateBody with a dot, which puts a body
  // handle where the physics object belongs.
  struct Case {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"ball:CreateShape{ vertices = { Vector:New(0, 0), Vector:New(1, 0) } }", "at least 3 vertices"},
      {"ball:CreateShape{ vertices = { Vector:New(0, 0), Vector:New(1, 0), Vector:New(2, 0) } }", "convex"},
      {"ball:CreateShape{ vertices = { Vector:New(0, 0), Vector:New(2, 0), Vector:New(1, 0.5), Vector:New(2, 2),"
       " Vector:New(0, 2) } }",
       "convex"},
      {"ball:CreateShape{ vertices = { Vector:New(0, 0), Vector:New(1, 0), Vector:New(1, 0) } }", "coincide"},
      {"ball:CreateShape{ vertices = { Vector:New(0, 0), Vector:New(2, 2), Vector:New(2, 0), Vector:New(0, 2) } }",
       "convex"},
      {"ball:CreateShape{ box = {}, density = 1 }", "width and height must be above 0"},
      {"ball:CreateShape{ box = { width = 2, height = 0 }, density = 1 }", "width and height must be above 0"},
      {"ball:CreateShape{ radius = 0, density = 1 }", "radius must be above 0"},
      {"ball:CreateShape{ radius = -1 }", "radius must be above 0"},
      {"ball:CreateShape{ radius = 1, density = -1 }", "density must be 0 or more"},
      {"ball:CreateShape{ radius = 0/0 }", "radius must be above 0"},
      {"ball:CreateShape{ density = 1 }", "PhysicsBody:CreateShape{} requires one of: radius, vertices, OR box"},
      {"ball:CreateShape{ vertices = 3 }", "'vertices' must be a table"},
      {"world:CreateBody{ linearDampening = -1 }", "dampening must be 0 or more"},
      {"world:CreateBody{ position = Vector:New(0/0, 0) }", "position and angle must be finite"},
      {"world:CreateBody{ position = 3 }", "does not have metatable QV.Vector"},
      {"world:CreateJoint{ target = Vector:New(0, 0), bodies = { ground, rock } }", "must have mass"},
      {"world:CreateJoint{ target = Vector:New(0, 0), bodies = {} }", "two different bodies"},
      {"world:CreateJoint{ target = Vector:New(0, 0), bodies = { ball, ball } }", "two different bodies"},
      {"world:CreateJoint{ target = Vector:New(0, 0), bodies = { nil, ball }, frequency = 0 }",
       "frequency must be above 0"},
      {"world:CreateJoint{ target = Vector:New(0, 0), bodies = { nil, ball }, dampening = -1 }",
       "dampening must be 0 or more"},
      {"world:CreateJoint{ target = Vector:New(0, 0), bodies = { nil, ball }, maxForce = -5 }",
       "maxForce must be 0 or more"},
      {"world:CreateJoint{ bodies = { nil, ball } }", "PhysicsAR:CreateJoint{} requires one of: target"},
      {"world:CreateJoint{ target = Vector:New(0, 0) }", "PhysicsAR:CreateJoint{} requires bodies field."},
      {"world:CreateJoint{ target = Vector:New(0, 0), bodies = { nil, 'ball' } }", "QV.PhysicsBody expected"},
      {"world.timeStep = 0", "timeStep must be a positive number of seconds"},
      {"world.timeStep = -0.1", "timeStep must be a positive number of seconds"},
      {"world.timeStep = 1e-9", "timeStep must be a positive number of seconds, at least 0.0001 (10000 steps a second)"},
      {"world.timeStep = 0.0000999", "at least 0.0001"},
      {"world.timeStep = 3600.5", "and at most 3600 (one step an hour), not 3600.5"},
      {"world.timeStep = 1/0", "timeStep must be a positive number of seconds"},
      {"world:FastForward(-1)", "is not a number of seconds"},
      {"ball.velocity = Vector:New(1/0, 0)", "A velocity must be finite"},
      {"ball.mass = 3", "PhysicsBody does not have assignable field: mass."},
      {"return ball.mass", "does not have field"},
      {"ball.position = 3", "does not have metatable QV.Vector"},
      {"ball:ApplyForce(Vector:New(0/0, 0), ball.position)", "must be finite"},
      {"world.CreateBody(ball, {})", "QV.PhysicsAR expected"},
  };
  for (const Case& c : cases) EXPECT_TRUE(ErrorMatches(Do(c.code), c.fragment)) << c.code;
  // The counts are compared after all the rows, so a refused definition that left a body, shape or
  // joint behind would show up here, whichever row it was.
  EXPECT_EQ(Bodies(), bodies);
  int32_t shapesAfter = 0;
  for (b2Body* b = World().GetWorld()->Box2D().GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++shapesAfter;
  EXPECT_EQ(shapesAfter, shapes);
  EXPECT_EQ(World().GetWorld()->Box2D().GetJointCount(), joints);
  // The rate is set after the range check, so none of the refused timeStep writes has changed it.
  EXPECT_NEAR(World().GetTimeStep(), 1.0 / 60, 1e-9);
}

TEST_F(PhysicsTest, CreationTableErrors) {
  Start();
  // Bounds are left, top, right, bottom. Vector:New(10, 10, 0, 0) therefore has its left edge
  // right of its right edge, and Vector:New(0, 0, 10, 10) has its top below its bottom; both give
  // the same message. The step of 1e39 s would not fit in a float.
  struct Case {
    const char* table;
    const char* fragment;
  } cases[] = {
      {"{}", "PhysicsAR must be created with an 'bounds' parameter"},
      {"{ bounds = 5 }", "does not have metatable QV.Vector"},
      {"{ bounds = Vector:New(10, 10, 0, 0) }", "lower corner below and left of its upper corner"},
      {"{ bounds = Vector:New(0, 0, 10, 10) }", "lower corner below and left of its upper corner"},
      {"{ bounds = Vector:New(0, 10, 10, 0), gravity = {} }", "does not have metatable QV.Vector"},
      {"{ bounds = Vector:New(0, 10, 10, 0), timeStep = 0 }", "timeStep must be a positive number of seconds"},
      {"{ bounds = Vector:New(0, 10, 10, 0), timeStep = 1e-9 }", "timeStep must be a positive number of seconds, at least 0.0001"},
      {"{ bounds = Vector:New(0, 10, 10, 0), timeStep = 1e39 }", "and at most 3600 (one step an hour), not 1e+39"},
      {"{ bounds = Vector:New(0, 10, 10, 0), transform = 3 }", "QV.Matrix"},
  };
  for (const Case& c : cases) EXPECT_TRUE(ErrorMatches(Do(std::string("AR:Physics") + c.table), c.fragment)) << c.table;
  // The two keys are read separately, so a timeStep of the wrong type does not keep the
  // iterationCount after it from being used.
  ASSERT_EQ(Do("w = AR:Physics{ bounds = Vector:New(0, 10, 10, 0), timeStep = 'x', iterationCount = 4 }"), "");
  EXPECT_EQ(Value("w.iterationCount"), "4");
  EXPECT_NEAR(std::stod(Value("w.timeStep")), 1.0 / 60, 1e-9) << "a timeStep that is no number is ignored";
}

// The solver's iterations are a whole count from 0 to 1000, at creation and
// when written; a number beyond an int's range is held to the nearest end.
TEST_F(PhysicsTest, IterationCountsAreHeldToTheirRange) {
  Start();
  // Fractions are cut off, so 12.9 gives 12. Values past either end, infinity included, stop at
  // that end, and NaN counts as 0.
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {{"12.9", "12"}, {"5000", "1000"}, {"1e308", "1000"}, {"1/0", "1000"},
               {"-7", "0"},    {"-1e308", "0"},  {"0/0", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(Do(std::string("w = AR:Physics{ bounds = Vector:New(0, 10, 10, 0), iterationCount = ") + c.value + " }"),
              "");
    EXPECT_EQ(Value("w.iterationCount"), c.expected) << "at creation";
    // The 3 is written first so that the value left from creation, which is the same as the
    // expected one, cannot pass for a successful write.
    ASSERT_EQ(Do("w.iterationCount = 3 w.iterationCount = " + std::string(c.value)), "");
    EXPECT_EQ(Value("w.iterationCount"), c.expected) << "written";
  }
}

TEST_F(PhysicsTest, ShapesReadBackAsDefined) {
  // Each shape covers one reading rule: "plain" has an angle that is no number and is read as
  // unturned, "both" gives a radius and vertices and becomes a circle, and "cut" has a nil after
  // its fourth corner, which ends the list before (5, 5).
  Start(R"(
    body = world:CreateBody{ position = Vector:New(1, 1), angle = math.pi / 2 }
    box = body:CreateShape{ box = { width = 4, height = 2 } }
    plain = body:CreateShape{ box = { width = 4, height = 2, angle = 'x' } }
    both = body:CreateShape{ radius = 0.5, center = Vector:New(1, 0), vertices = { Vector:New(0, 0) } }
    tri = body:CreateShape{ vertices = { Vector:New(0, 1), Vector:New(-1, 0), Vector:New(1, 0) } }
    cut = body:CreateShape{ vertices = { Vector:New(0, 0), Vector:New(1, 0), Vector:New(1, 1), Vector:New(0, 1),
                                         nil, Vector:New(5, 5) } }
    -- Nine corners of a regular polygon: Box2D takes eight, so the first eight.
    local corners = {}
    for i = 1, 9 do local a = i * 2 * math.pi / 9 corners[i] = Vector:New(math.cos(a), math.sin(a)) end
    nine = body:CreateShape{ vertices = corners }
    function Vs(s) local t = {} for i, v in ipairs(s.vertices) do t[i] = V(v) end return table.concat(t, ', ') end)");
  // Vertices read back in the body's own coordinates, so the quarter turn does not show in them. A
  // circle's position is in the world: centre (1, 0) turns to (0, 1), and with the body at (1, 1)
  // that is (1, 2). The nine corners lie 40 degrees apart, so the first is at 40 and the eighth at
  // 320. Equality asks whether two handles name the same object, so two boxes of one size differ.
  struct Case {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"Vs(box)", "-2.00 -1.00, 2.00 -1.00, 2.00 1.00, -2.00 1.00"},
      {"Vs(plain)", "-2.00 -1.00, 2.00 -1.00, 2.00 1.00, -2.00 1.00"},
      {"both.radius", "0.5"},
      // The local centre through the body's quarter turn.
      {"V(both.position)", "1.00 2.00"},
      {"Vs(tri)", "0.00 1.00, -1.00 0.00, 1.00 0.00"},
      {"Vs(cut)", "0.00 0.00, 1.00 0.00, 1.00 1.00, 0.00 1.00"},
      {"#nine.vertices", "8"},
      {"V(nine.vertices[1]) .. ', ' .. V(nine.vertices[8])", "0.77 0.64, 0.77 -0.64"},
      {"both.body == body", "true"},
      {"both.body == ground", "false"},
      {"box == plain", "false"},
      {"select(2, pcall(function() return box.radius end))", "Shape is not of the circle type and has no radius"},
      {"select(2, pcall(function() return both.vertices end))",
       "Shape is not of the polygon type and has no vertices"},
      {"select(2, pcall(function() box.friction = 1 end))", "PhysicsShape does not have assignable fields"},
  };
  for (const Case& c : cases) {
    // The whole value, or an error's whole message after its position.
    const std::string value = Value(c.expression);
    EXPECT_TRUE(value == c.expected || value.ends_with(std::string(": ") + c.expected))
        << c.expression << "\n  gave: " << value;
  }
}

TEST_F(PhysicsTest, AFilterWriteKeepsTheUnnamedParts) {
  Start("skin = ground:CreateShape{ radius = 1, filter = { category = 2, mask = 6, group = -3 } }");
  ASSERT_EQ(Do("skin.filter = { group = 4 }"), "");
  // Box2D puts a new fixture at the head of its body's list, so the first one is this circle and
  // not the ground box from the prelude. The filter is read from Box2D itself, which shows that
  // the write reached it.
  const b2Filter filter = Body("ground")->GetFixtureList()->GetFilterData();
  EXPECT_EQ(filter.categoryBits, 2);
  EXPECT_EQ(filter.maskBits, 6);
  EXPECT_EQ(filter.groupIndex, 4);
  EXPECT_TRUE(ErrorMatches(Do("skin.filter = { mask = 'x' }"), "number expected"));
}

TEST_F(PhysicsTest, MassComesFromTheShapesUnlessTheScriptSaysOtherwise) {
  // Both circles have an area of pi and density 1, so a mass of one pi means that a single shape
  // was counted. The second lies off centre and was made with computeMass = false.
  Start(R"(
    body = world:CreateBody{ position = Vector:New(0, 10) }
    a = body:CreateShape{ radius = 1, density = 1 }
    b = body:CreateShape{ radius = 1, center = Vector:New(3, 0), density = 1, computeMass = false })");
  const float one = Body("body")->GetMass();
  EXPECT_NEAR(one, b2_pi, 1e-3) << "the second shape was not counted";
  ASSERT_EQ(Do("body:DestroyShape(a, false)"), "");
  EXPECT_FLOAT_EQ(Body("body")->GetMass(), one) << "false keeps the mass";
  // In Lua 0 counts as true, so this call recomputes the mass although the zero might look like a
  // no. The circle "c" would weigh four pi; a result of one pi shows that it is gone and that "b"
  // is now counted.
  ASSERT_EQ(Do("c = body:CreateShape{ radius = 2, density = 1, computeMass = false } body:DestroyShape(c, 0)"), "");
  EXPECT_NEAR(Body("body")->GetMass(), b2_pi, 1e-3) << "recomputed from b alone";
  ASSERT_EQ(Do("body:DestroyShape(b)"), "");
  EXPECT_EQ(Body("body")->GetType(), b2_staticBody) << "no mass left";

  // Mass given directly, with the inertia about the centre of mass.
  ASSERT_EQ(Do("heavy = world:CreateBody{ massData = { mass = 2, center = Vector:New(1, 0), inertia = 3 } }"), "");
  b2Body* heavy = Body("heavy");
  EXPECT_EQ(heavy->GetType(), b2_dynamicBody);
  EXPECT_FLOAT_EQ(heavy->GetMass(), 2);
  // Moving the axis from the centre of mass to the origin adds mass times distance squared: 2 * 1
  // * 1 on top of 3, so 5.
  EXPECT_NEAR(heavy->GetInertia(), 3 + 2 * 1, 1e-4) << "Box2D answers it about the origin";
}

TEST_F(PhysicsTest, TheMouseJointDragsItsBodyToTheTarget) {
  // The joint takes hold of the ball at its centre, so the centre is what ends up at the target. A
  // ball of radius 0.5 and density 1 weighs about 8 under gravity 10, far below the maxForce of
  // 1000.
  Start(R"(
    ball, skin = Ball(5)
    drag = world:CreateJoint{ target = ball.position, bodies = { nil, ball }, maxForce = 1000, frequency = 5 }
    drag:SetTarget(Vector:New(6, 8)))");
  ASSERT_EQ(Do("world:FastForward(3)"), "");
  EXPECT_NEAR(std::stod(Value("ball.position.x")), 6, 0.05);
  EXPECT_NEAR(std::stod(Value("ball.position.y")), 8, 0.05) << "held up against gravity";
  EXPECT_TRUE(ErrorMatches(Value("select(2, pcall(function() drag.target = 1 end))"),
                           "PhysicsJoint does not have assignable fields"));
}

TEST_F(PhysicsTest, TheSceneEndingTakesEveryBodyShapeAndJointWithIt) {
  // The joint ties two script bodies together, and the ball has two shapes. Whichever body is
  // destroyed first takes the joint along, and the joint's cell must then be freed once and not
  // again with the second body.
  Start(R"(
    ball, skin = Ball(5)
    drag = world:CreateJoint{ target = ball.position, bodies = { ground, ball }, maxForce = 10 }
    ball:CreateShape{ box = { width = 1, height = 1 } })");
  ASSERT_EQ(Do("world:FastForward(0.1) held = ball"), "");
  // Each handle's cell, and the serial it was made with.
  std::vector<std::pair<PhysicsCell*, uint64_t>> cells;
  lua_State* L = State();
  for (const char* name : {"ball", "ground"}) {
    lua_getglobal(L, name);
    cells.emplace_back(Lua::PhysicsBody::Check(L, -1), 0);
    lua_pop(L, 1);
  }
  for (const char* name : {"skin", "groundShape"}) {
    lua_getglobal(L, name);
    cells.emplace_back(Lua::PhysicsShape::Check(L, -1), 0);
    lua_pop(L, 1);
  }
  lua_getglobal(L, "drag");
  cells.emplace_back(Lua::PhysicsJoint::CheckHandle(L, -1), 0);
  lua_pop(L, 1);
  // The serials are copied while the cells are still alive, because a cell cannot be read any more
  // once the scene has gone. IsLive is then asked with the saved pair.
  for (auto& [cell, serial] : cells) {
    ASSERT_NE(cell, nullptr);
    serial = cell->serial;
  }
  // The sanitizer build also finds any cell or Box2D object left behind, or
  // one freed twice.
  stack.reset();
  for (const auto& [cell, serial] : cells) EXPECT_FALSE(LiveRegistry::IsLive(cell, serial)) << "a cell outlived its scene";
}

// A coroutine may be collected (every frame collects) long before the object
// it made steps again: the hooks run in the scene's own state.
TEST_F(PhysicsTest, TheHooksOfAnObjectMadeInACoroutineRunInTheScenesOwnState) {
  // The world's creation, and with it its hooks, happens inside a coroutine, while "made" is a
  // global and outlives it. Where tells a hook's answer which Lua state it runs in.
  Start(kSteppingHookScript + std::string(R"(
    co = coroutine.create(function()
      made = AR:Physics{ bounds = Vector:New(-50, 50, 50, -50), gravity = Vector:New(0, -10),
                         OnStep = function(self) stepIn = Where() end,
                         OnContact = function(self) contactIn = Where() end }
      local floor = made:CreateBody{}
      floor:CreateShape{ box = { width = 20, height = 1 } }
      local ball = made:CreateBody{ position = Vector:New(0, 0.9) }
      ball:CreateShape{ radius = 0.5, density = 1 }
    end)
    assert(coroutine.resume(co)))"));
  Frame();  // a new handler's first frame is short: 0.96 of a step
  for (const char* drop : kCoroutineKeptThenDropped) {
    // Both answers are cleared on each pass, so a value from the pass before cannot stand in for a
    // hook that did not run.
    ASSERT_EQ(Do(std::string("stepIn, contactIn = nil, nil ") + drop), "");
    Frame(0.1);
    EXPECT_EQ(Value("stepIn"), "scene") << drop;
    // The ball touches the ground once and then rests on it, so a new contact is expected only in
    // the pass where the coroutine is still kept. "OnStep" runs in every pass and is checked each
    // time.
    if (!*drop) {
      EXPECT_EQ(Value("contactIn"), "scene");
    }
  }
}

// Calls a hook makes back into its own physics object: stepping again is a
// script error, everything else takes effect, and the stepping goes on.
TEST_F(PhysicsTest, CallsBackIntoTheObjectFromAHookAreRefusedOrSafe) {
  // Each row names the hook, the call it makes, the error expected or none, and what must hold
  // afterwards. 0.1 s is 6 steps, so steps == 6 means that the call neither cut the stepping short
  // nor added to it.
  const HookCallCase cases[] = {
      {"OnStep", "world:FastForward(1)", "PhysicsAR:FastForward() cannot run while the physics object steps",
       "steps == 6"},
      {"OnContact", "world:FastForward(1)", "PhysicsAR:FastForward() cannot run while the physics object steps",
       "steps == 6"},
      {"OnContactResolved", "world:FastForward(1)",
       "PhysicsAR:FastForward() cannot run while the physics object steps", "steps == 6"},
      {"OnStep", "world:Reset()", "", "resets == 1 and steps == 6"},
      {"OnContact", "world:Restart()", "", "resets == 1 and steps == 6"},
      // The steps already due keep their length.
      {"OnContact", "world.timeStep = 0.05", "", "math.abs(world.timeStep - 0.05) < 1e-9 and steps == 6"},
      {"OnContact", "world:DestroyBody(ball)", "", "not pcall(function() return ball.position end)"},
      {"OnStep", "world:DestroyBody(ground)", "", "steps == 6"},
      {"OnContact", "world:CreateJoint{ target = ball.position, bodies = { nil, ball } }", "", "steps == 6"},
      // Dropped, the object goes at the start of the next frame, not inside its step.
      {"OnStep", "world = nil", "", "world == nil and steps == 6"},
  };
  Start(kSteppingHookScript);
  for (const HookCallCase& c : cases) {
    SCOPED_TRACE(c.Name());
    // Every row gets a new world with the ball already overlapping the ground, so the contact
    // hooks run early in the six steps. When the hook under test is "OnStep" it replaces the
    // counting one, so it adds to steps itself and the count stays comparable between rows.
    ASSERT_EQ(Do(std::string("steps, resets, answer = 0, 0, nil\n"
                             "world = AR:Physics{ bounds = Vector:New(-50, 50, 50, -50), gravity = Vector:New(0, -10),"
                             " scriptOwns = true }\n"
                             "ground = world:CreateBody{} ground:CreateShape{ box = { width = 20, height = 1 } }\n"
                             "ball = Ball(0.9)\n"
                             "world.OnStep = function() steps = steps + 1 end\n"
                             "world.OnReset = function() resets = resets + 1 end\n"
                             "world.") +
                 c.hook + " = function(self) if '" + c.hook + "' == 'OnStep' then steps = steps + 1 end Reenter() end\n" +
                 c.Pending() + "world:FastForward(0.1)"),
              "");
    c.ExpectAnswered(State());
    // Gives a world that its own hook dropped the frame start at which it goes, before the next
    // row makes another.
    Frame();
  }
}

}  // namespace
