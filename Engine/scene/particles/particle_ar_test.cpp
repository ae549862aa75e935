// Particle objects in a running scene on the recording device: creation and
// its errors, the fields, the adders and stage handles, stepping, pausing and
// fast-forwarding, and what drawing hands the device.
#include "scene/particles/particle_ar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/image/test_pictures.h"
#include "render/d3d9.h"
#include "render/surface.h"
#include "render_fixture.h"
#include "scene/ar_factory.h"
#include "scene/values/vector.h"
#include "scene_fixture.h"
#include "stepping_hooks.h"

namespace {

using platform::gfx::recording::RecordingDevice;
using platform::gfx::recording::TrianglesDrawn;
using platform::image::testing::MakePicture;

struct ScriptCase {
  const char* code;
  const char* fragment;  // of the error text
};

struct Pictures : RenderFixture {
  using RenderFixture::PictureFile;
};

class ParticleARTest : public SceneFixture {
 protected:
  ParticleARTest() {
    const std::string path = (temp / "CIFTREE.DAT").string();
    std::string error;
    // "SPARK" fits one texture; "BANNER" is wider than the 256 pixels of one.
    EXPECT_TRUE(cifpack::WriteTree(path,
                                   {Pictures::PictureFile("SPARK", MakePicture(16, 8, true)),
                                    Pictures::PictureFile("BANNER", MakePicture(300, 20, false))},
                                   error))
        << error;
    EXPECT_TRUE(cif.LoadTree(path, true));
    renderer.Configure({.maxTextureDimension = 256});
    renderer.Init(
        [this](std::string*) {
          auto made = std::make_unique<RecordingDevice>();
          device = made.get();
          return made;
        },
        true, cache);
    surfaceContext = renderer.Surfaces();
    viewportRect = {0, 0, 200, 100};
  }
  ~ParticleARTest() override { stack.reset(); }

  void Start(const std::string& body) {
    WriteScene("s1", "summary = AR:Summary{ env = 'x' }\n" + body);
    Begin("MainStream", "s1");
    Frame();
  }
  std::string Eval(const std::string& expression) { return SceneFixture::Eval(Stack::kMainStream, expression); }
  std::string Run(const std::string& code) { return SceneFixture::Run(Stack::kMainStream, code); }

  ParticleAR& Particles(const std::string& global) { return ObjectOf<ParticleAR>(global); }

  std::vector<TrianglesDrawn> Draw() {
    device->ClearCalls();
    stack->RenderAll();
    return device->CallsOf<TrianglesDrawn>();
  }

  D3D9 renderer;
  D3D9::SurfaceCache cache;
  RecordingDevice* device = nullptr;
  Lua::VectorHelper vectors;
};

TEST_F(ParticleARTest, CreationNeedsAPictureAFrequencyAndALife) {
  Start("");
  const ScriptCase cases[] = {
      {"AR:Particle{ frequency = 1, life = 1 }", "Particle AR requires field 'ovl to be a string"},
      {"AR:Particle{ ovl = 5, frequency = 1, life = 1 }", "Particle AR requires field 'ovl to be a string"},
      {"AR:Particle{ ovl = 'spark', life = 1 }", "Particle AR requires field 'frequency to be a number"},
      {"AR:Particle{ ovl = 'spark', frequency = 1, life = 'long' }", "Particle AR requires field 'life to be a number"},
      {"AR:Particle{ ovl = 'spark', frequency = 1, life = 0 }", "positive life time"},
      {"AR:Particle{ ovl = 'spark', frequency = 1, life = 1e300 }", "positive life time of at most 3.40282e+38"},
      {"AR:Particle{ ovl = 'spark', frequency = 1, life = 1, transform = 3 }", "QV.Matrix"},
      {"AR:Particle{ ovl = 'banner', frequency = 1, life = 1 }",
       "Particle AR cannot use the picture 'banner': it is larger than one texture"},
  };
  for (const ScriptCase& c : cases) EXPECT_TRUE(ErrorMatches(Run(c.code), c.fragment)) << c.code;
}

TEST_F(ParticleARTest, FieldsAndSteps) {
  Start("p = AR:Particle{ ovl = 'spark', frequency = 30, life = 2 }");
  EXPECT_EQ(Eval("p.count"), "0");
  EXPECT_EQ(Eval("p.frequency"), "30");
  EXPECT_EQ(Eval("p.timestep"), "0.033333335071802");
  EXPECT_EQ(Eval("p.paused"), "false");
  EXPECT_EQ(Run("p:FastForward(1.00001)"), "");
  EXPECT_EQ(Eval("p.count"), "30");  // one particle a step
  EXPECT_EQ(Run("p.frequency = -5"), "");
  EXPECT_EQ(Eval("p.frequency"), "0");
  EXPECT_TRUE(ErrorMatches(Run("p.paused = 1"), "boolean"));
  EXPECT_TRUE(ErrorMatches(Run("p:FastForward(-1)"), "is not a number of seconds"));
  EXPECT_EQ(Particles("p").GetSurface()->Width(), 16);
}

TEST_F(ParticleARTest, FastForwardRunsOnTheFirstFrameThatIsNotPaused) {
  Start("quick = AR:Particle{ ovl = 'spark', frequency = 10, life = 1, fastForward = 2 }\n"
        "held = AR:Particle{ ovl = 'spark', frequency = 10, life = 1, fastForward = 2, paused = true }");
  const int quick = std::stoi(Eval("quick.count"));
  EXPECT_GE(quick, 9);
  EXPECT_LE(quick, 11);
  Frame();
  EXPECT_EQ(Eval("held.count"), "0");
  EXPECT_EQ(Eval("held.paused"), "true");
  // A script's fast-forward runs even while paused.
  EXPECT_EQ(Run("held:FastForward(0.5)"), "");
  EXPECT_EQ(Eval("held.count"), "5");
  // Its own fast-forward waits for the first frame that runs it.
  EXPECT_EQ(Run("held.paused = false"), "");
  Frame();
  EXPECT_GE(std::stoi(Eval("held.count")), 9);
}

// FastForward, from a script or the creation table, runs at most 216000
// steps (two hours at 30 a second); the last second allowed runs in full.
TEST_F(ParticleARTest, FastForwardRunsAtMostTwoHoursOfSteps) {
  Start("p = AR:Particle{ ovl = 'spark', frequency = 30, life = 2 }");
  const ScriptCase refused[] = {
      {"p:FastForward(7200.001)",
       "ParticleAR:FastForward(): 7200.001 seconds are more than the 216000 steps it may run at once (7200 seconds "
       "at 30 steps a second)"},
      {"p:FastForward(1e308)", "ParticleAR:FastForward(): 1e+308 seconds are more than the 216000 steps"},
      {"p:FastForward(1/0)", "ParticleAR:FastForward(): inf is not a number of seconds"},
      {"AR:Particle{ ovl = 'spark', frequency = 30, life = 2, fastForward = 1e308 }",
       "Particle AR fastForward: 1e+308 seconds are more than the 216000 steps"},
      {"AR:Particle{ ovl = 'spark', frequency = 30, life = 2, fastForward = 1/0 }",
       "Particle AR fastForward: inf is not a number of seconds"},
  };
  for (const ScriptCase& c : refused) EXPECT_TRUE(ErrorMatches(Run(c.code), c.fragment)) << c.code;
  EXPECT_EQ(Eval("p.count"), "0");
  // A life longer than the jump keeps every particle of it: one each 99 s.
  ASSERT_EQ(Run("long = AR:Particle{ ovl = 'spark', frequency = 0.0101, life = 1e30, fastForward = 0/0 }"), "");
  ASSERT_EQ(Run("long:FastForward(7200)"), "");
  EXPECT_EQ(Eval("long.count"), "72");
}

// A frame steps at most a quarter second (8 steps at 30 a second) and lets
// the rest go. Here each frame lasts as long as its steps took at 0.1 s a
// step (a slow Script stage): the steps of a frame stay within the cap
// instead of growing each frame, and a quick frame afterwards owes nothing.
TEST_F(ParticleARTest, SlowStepsDoNotMakeEachFrameOweMore) {
  Start("p = AR:Particle{ ovl = 'spark', frequency = 30, life = 1e6 }");  // one particle a step, none retired
  constexpr double kSecondsPerStep = 0.1;
  int before = std::stoi(Eval("p.count"));
  std::vector<int> steps;
  double elapsed = 0.05;
  for (int frame = 0; frame < 8; ++frame) {
    Frame(elapsed);
    const int now = std::stoi(Eval("p.count"));
    steps.push_back(now - before);
    before = now;
    elapsed = std::max(0.02, steps.back() * kSecondsPerStep);
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 3, 8, 7, 8, 7, 8, 7}));
  Frame(0.02);
  EXPECT_EQ(std::stoi(Eval("p.count")) - before, 1) << "nothing owed once the steps are quick again";
}

TEST_F(ParticleARTest, AddersNameStagesOnce) {
  Start("p = AR:Particle{ ovl = 'spark', frequency = 30, life = 2 }\n"
        "p:AddDrag('slow', { factor = 0.5 })\n"
        "p:AddTurbulence('count', {})");
  const ScriptCase errors[] = {
      {"p:AddDrag('slow', {})", "Particle AR already has a stage by the name 'slow'"},
      {"p:AddForce(5, {})", "string expected"},
      {"p:AddSources('look', {})", "at least one Rect"},
      {"p.slow.vector = 1", "Particle stage does not have field 'vector'"},
  };
  for (const ScriptCase& c : errors) EXPECT_TRUE(ErrorMatches(Run(c.code), c.fragment)) << c.code;
  EXPECT_EQ(Eval("p.slow.factor"), "0.5");  // the first stays
  // A stage named like a field is hidden behind it.
  EXPECT_EQ(Eval("p.count"), "0");
  // Assigning a table re-loads: given keys change, others stay.
  EXPECT_EQ(Run("p:AddVelocity('up', { maxSpeed = 9, minSpeed = 3 })\np.up = { maxSpeed = 12 }"), "");
  EXPECT_EQ(Eval("p.up.maxSpeed"), "12");
  EXPECT_EQ(Eval("p.up.minSpeed"), "3");
  EXPECT_EQ(Eval("p.nothing"), "nil");
}

TEST_F(ParticleARTest, AStageHandleOutlivingItsObjectIsRefused) {
  Start("p = AR:Particle{ ovl = 'spark', frequency = 30, life = 2, scriptOwns = true }\n"
        "p:AddDrag('slow', {})\n"
        "slow = p.slow\n"
        "p = nil");
  Run("collectgarbage('collect')");
  Frame();
  Frame();
  EXPECT_TRUE(ErrorMatches(Run("return slow.factor"), "Particle stage is gone"));
}

// Script stage functions that note the state they run in (Where()); each
// particle is placed at x = 100 + its slot.
const std::string kStageFunctions = kSteppingHookScript + std::string(R"(
inits, emits, others = 0, 0, 0
function Particle(i)
  return Vector:New(100 + i, 0, 0), Vector:New(0, 0, 0), 0, 1, Color:New(255, 255, 255, 255), Rect:New(0, 0, 16, 8)
end
function Init(i) inits = inits + 1 initIn = Where() return Particle(i) end
function Emit(i) emits = emits + 1 emitIn = Where() lastSlot = i return Particle(i) end
function Other(i) others = others + 1 return Particle(i) end
)");

// A coroutine may be collected (every frame collects) long before a stage it
// gave functions emits again: the functions run in the scene's own state.
TEST_F(ParticleARTest, ScriptStagesGivenFunctionsFromACoroutineCallTheScenesOwnState) {
  struct Case {
    const char* name;
    const char* before;     // run in the scene
    const char* coroutine;  // run in a coroutine
    bool initRuns;          // Init runs over the ring at once
  } cases[] = {
      {"object and stage made in the coroutine", "",
       "p = AR:Particle{ ovl = 'spark', frequency = 30, life = 2 } p:AddScript('s', { Init = Init, Emit = Emit })",
       true},
      {"stage added", "p = AR:Particle{ ovl = 'spark', frequency = 30, life = 2 }",
       "p:AddScript('s', { Init = Init, Emit = Emit })", true},
      {"stage re-loaded", "p = AR:Particle{ ovl = 'spark', frequency = 30, life = 2 } p:AddScript('s', {})",
       "p.s = { Init = Init, Emit = Emit }", false},
      {"functions written", "p = AR:Particle{ ovl = 'spark', frequency = 30, life = 2 } p:AddScript('s', {})",
       "p.s.Init = Init p.s.Emit = Emit", false},
  };
  Start(kStageFunctions);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run(std::string("p = nil initIn, emitIn = nil, nil ") + c.before), "");
    ASSERT_EQ(Run(std::string("co = coroutine.create(function() ") + c.coroutine +
                  " end) local ok, err = coroutine.resume(co) assert(ok, err)"),
              "");
    EXPECT_EQ(Eval("initIn"), c.initRuns ? "scene" : "nil");
    Frame();  // a new object's first frame is short of a step
    for (const char* drop : kCoroutineKeptThenDropped) {
      ASSERT_EQ(Run(std::string("emitIn = nil ") + drop), "");
      const std::string emitsBefore = Eval("emits");
      Frame(0.1);
      EXPECT_EQ(Eval("emitIn"), "scene") << drop;
      EXPECT_NE(Eval("emits"), emitsBefore) << drop;
      const int slot = std::stoi(Eval("lastSlot"));
      EXPECT_EQ(Particles("p").GetEmitter()->Floats("pX")[slot], 100.0f + static_cast<float>(slot)) << drop;
    }
    ASSERT_EQ(Run("p.frequency = 0"), "");
  }
}

// Calls a Script stage's function makes back into its own particle object:
// those that would step the emitter again or add to the stages it walks are
// script errors; the others take effect, and the ring stays whole.
TEST_F(ParticleARTest, CallsBackIntoTheObjectFromAScriptStageAreRefusedOrSafe) {
  // The stage function that makes the call: "Init" (when added) or "Emit".
  const HookCallCase cases[] = {
      {"Emit", "p:FastForward(1)", "ParticleAR:FastForward() cannot run while the particle object steps", "true"},
      {"Emit", "p:AddDrag('slow', {})", "ParticleAR:AddDrag() cannot run while the particle object steps",
       "p.slow == nil"},
      {"Emit", "p:AddScript('more', { Emit = Other })",
       "ParticleAR:AddScript() cannot run while the particle object steps", "others == 0"},
      {"Emit", "p:Reset()", "Cannot reset AR", "true"},
      {"Emit", "p:Restart()", "Cannot reset AR", "true"},
      {"Emit", "p.s = { Emit = Other }", "", "others > 0"},
      {"Emit", "p.s.Emit = nil", "", "emits == 1"},
      {"Emit", "p.frequency = 0", "", "p.frequency == 0"},
      {"Emit", "p.paused = true", "", "p.paused"},
      // Dropped, the object goes at the start of the next frame, not inside its step.
      {"Emit", "p = nil", "", "p == nil"},
      {"Init", "p:FastForward(1)", "ParticleAR:FastForward() cannot run while the particle object steps", "true"},
      {"Init", "p:AddDrag('slow', {})", "ParticleAR:AddDrag() cannot run while the particle object steps",
       "p.slow == nil"},
  };
  Start(kStageFunctions + R"(
    function ReenteringInit(i) Reenter() return Init(i) end
    function ReenteringEmit(i) Reenter() return Emit(i) end)");
  for (const HookCallCase& c : cases) {
    SCOPED_TRACE(c.Name());
    ASSERT_EQ(Run("emits, others, answer = 0, 0, nil\n"
                  "p = AR:Particle{ ovl = 'spark', frequency = 30, life = 2, scriptOwns = true }\n" +
                  c.Pending() + "p:AddScript('s', { " + c.hook + " = Reentering" + c.hook + " })"),
              "");
    Frame(0.1);
    Frame(0.1);
    c.ExpectAnswered(State());
    if (Eval("p") == "nil") continue;
    const ParticleEmitter& emitter = *Particles("p").GetEmitter();
    int32_t batched = 0;
    for (const auto& [time, n] : emitter.Batches()) batched += n;
    EXPECT_EQ(batched, emitter.Count());
    EXPECT_LE(emitter.Count(), emitter.Capacity());
    ASSERT_EQ(Run("p.frequency = 0"), "");
  }
}

TEST_F(ParticleARTest, DrawsThePictureThroughTheWorldTransformOrTheProjection) {
  Start("flat = AR:Particle{ ovl = 'spark', frequency = 30, life = 2, transform = Matrix:Translation(5, 6, 0) }\n"
        "deep = AR:Particle{ ovl = 'spark', frequency = 30, life = 2, perspective = Matrix:Scaling(0.5, 0.5, 1) }\n"
        "lost = AR:Particle{ ovl = 'nowhere', frequency = 30, life = 2 }\n"
        "flat:FastForward(0.1) deep:FastForward(0.1) lost:FastForward(0.1)");
  // The missing picture draws nothing.
  const std::vector<TrianglesDrawn> draws = Draw();
  ASSERT_EQ(draws.size(), 2u);
  const uint32_t texture = Particles("flat").GetSurface()->GetTexture()->Id();
  for (const TrianglesDrawn& draw : draws) {
    EXPECT_EQ(draw.texture, texture);
    EXPECT_EQ(draw.indices.size(), 3u * 6);
  }
  const TrianglesDrawn& flat = draws[0].transform.m[3][0] == 5 ? draws[0] : draws[1];
  const TrianglesDrawn& deep = &flat == &draws[0] ? draws[1] : draws[0];
  EXPECT_EQ(flat.transform.m[3][1], 6.0f);
  // -1 .. 1 scaled by half, then onto the 200 x 100 viewport with y up.
  EXPECT_EQ(deep.transform.m[0][0], 50.0f);
  EXPECT_EQ(deep.transform.m[1][1], -25.0f);
  EXPECT_EQ(deep.transform.m[3][0], 100.0f);
  EXPECT_EQ(deep.transform.m[3][1], 50.0f);
}

}  // namespace
