// Particle objects in a running scene on the recording device: creation and
// its errors, the fields, the adders and stage handles, stepping, pausing and
// fast-forwarding, and what drawing hands the device.
#include "scene/particles/particle_ar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/image/test_pictures.h"
#include "render/d3d9.h"
#include "render/surface.h"
#include "render_fixture.h"
#include "scene/ar_factory.h"
#include "scene_fixture.h"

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

  ParticleAR& Particles(const std::string& global) {
    lua_State* L = State();
    lua_getglobal(L, global.c_str());
    auto* particles = dynamic_cast<ParticleAR*>(AR::FromHandle(L, -1));
    lua_pop(L, 1);
    if (!particles) throw std::runtime_error(global + " is no particle object");
    return *particles;
  }

  std::vector<TrianglesDrawn> Draw() {
    device->ClearCalls();
    stack->RenderAll();
    return device->CallsOf<TrianglesDrawn>();
  }

  D3D9 renderer;
  D3D9::SurfaceCache cache;
  RecordingDevice* device = nullptr;
};

TEST_F(ParticleARTest, CreationNeedsAPictureAFrequencyAndALife) {
  Start("");
  const ScriptCase cases[] = {
      {"AR:Particle{ frequency = 1, life = 1 }", "Particle AR requires field 'ovl to be a string"},
      {"AR:Particle{ ovl = 5, frequency = 1, life = 1 }", "Particle AR requires field 'ovl to be a string"},
      {"AR:Particle{ ovl = 'spark', life = 1 }", "Particle AR requires field 'frequency to be a number"},
      {"AR:Particle{ ovl = 'spark', frequency = 1, life = 'long' }", "Particle AR requires field 'life to be a number"},
      {"AR:Particle{ ovl = 'spark', frequency = 1, life = 0 }", "positive life time"},
      {"AR:Particle{ ovl = 'spark', frequency = 1, life = 1, transform = 3 }", "QV.Matrix"},
      {"AR:Particle{ ovl = 'banner', frequency = 1, life = 1 }",
       "Particle AR cannot use the picture 'banner': it is larger than one texture"},
  };
  for (const ScriptCase& c : cases) {
    const std::string error = Run(c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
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
  EXPECT_NE(Run("p.paused = 1").find("boolean"), std::string::npos);
  EXPECT_NE(Run("p:FastForward(-1)").find("is not a number of seconds"), std::string::npos);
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
  for (const ScriptCase& c : errors) {
    const std::string error = Run(c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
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
  const std::string error = Run("return slow.factor");
  EXPECT_NE(error.find("Particle stage is gone"), std::string::npos) << error;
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
