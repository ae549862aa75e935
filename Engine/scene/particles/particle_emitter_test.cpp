// The emitter on the CPU with the process-wide generator seeded: stepping
// and motion, emission batches and their retirement, the ring's growth, the
// stages' calling ranges, the quads' vertices and the draw calls.
#include "scene/particles/particle_emitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/sfmt.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/gfx/recording/recording_device.h"
#include "scene/particles/particle_stages.h"
#include "scene/values/vector.h"
#include "script/script_state.h"

namespace {

using platform::gfx::TexturedVertex;
using platform::gfx::recording::RecordingDevice;
using platform::gfx::recording::TrianglesDrawn;

// Just over one step, so that rounding never loses one.
constexpr double kOneStep = 1.0 / 30 + 1e-7;

// Numbers every emitted particle in "pX" (which nothing moves without
// velocity) and keeps the ranges it was called with.
class RecorderStage final : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  void Load(lua_State*, bool) override {}
  int GetField(lua_State*, const char*) override { return 0; }
  int SetField(lua_State*, const char*) override { return -1; }
  void InitAll(int32_t first, int32_t n) override {
    inits.emplace_back(first, n);
    float* scale = emitter_.Floats("scale");
    for (int32_t i = first; i < first + n; ++i) scale[i] = 7.0f;
  }
  void OnEmit(int32_t first, int32_t n) override {
    emits.emplace_back(first, n);
    float* p = emitter_.Floats("pX");
    for (int32_t i = first; i < first + n; ++i) p[i] = static_cast<float>(next++);
  }
  std::vector<std::pair<int32_t, int32_t>> inits, emits;
  int32_t next = 0;
};

// Keeps whether the emitter said it was stepping at each of its calls.
class SteppingProbe final : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  void Load(lua_State*, bool) override {}
  int GetField(lua_State*, const char*) override { return 0; }
  int SetField(lua_State*, const char*) override { return -1; }
  void InitAll(int32_t, int32_t) override { seen.push_back(emitter_.IsStepping()); }
  void OnEmit(int32_t, int32_t) override { seen.push_back(emitter_.IsStepping()); }
  void Apply(int32_t, int32_t) override { seen.push_back(emitter_.IsStepping()); }
  std::vector<bool> seen;
};

class EmitterTest : public ::testing::Test {
 protected:
  EmitterTest() { init_gen_rand(1234); }

  RecorderStage& AddRecorder() {
    auto stage = std::make_unique<RecorderStage>(emitter);
    RecorderStage& added = *stage;
    emitter.AddStage(std::move(stage));
    return added;
  }
  // A stage of `kind` loaded from the table the Lua expression gives.
  void AddStage(const char* kind, const std::string& table) {
    ASSERT_EQ(luaL_dostring(L, ("return " + table).c_str()), 0) << lua_tostring(L, -1);
    std::unique_ptr<ParticleStage> stage = Particle::MakeStage(kind, emitter, L);
    ASSERT_TRUE(stage) << kind;
    stage->Load(L, true);
    lua_settop(L, 0);
    emitter.AddStage(std::move(stage));
  }
  // The pX of the live particles, oldest first.
  std::vector<float> LiveNumbers() {
    std::vector<float> numbers;
    const float* p = emitter.Floats("pX");
    for (int32_t k = 0; k < emitter.Count(); ++k) numbers.push_back(p[(emitter.Start() + k) % emitter.Capacity()]);
    return numbers;
  }

  FatalTrap trap;
  Lua::VectorHelper vectors;
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Emitter_SC")};
  lua_State* L = state.L;
  // Frequency 0: only the tests emit.
  ParticleEmitter emitter{10.0f, 64, 32, 0.0};
};

TEST(ParticleRandomTest, CoversZeroToOneWithBothEndsAndFollowsTheGenerator) {
  EXPECT_EQ(Particle::RandomFrom(0), 0.0f);
  EXPECT_EQ(Particle::RandomFrom(0xFFFFFFFFu), 1.0f);
  // Scaled by 1 / (2^32 - 1), not 2^-32; the topmost values round to 1.
  EXPECT_EQ(Particle::RandomFrom(0xFFFFFFC0u), 1.0f);
  EXPECT_LT(Particle::RandomFrom(0xFFFFFF00u), 1.0f);
  Sfmt19937 twin;
  twin.Seed(99);
  init_gen_rand(99);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Particle::Random(), Particle::RandomFrom(twin.Next())) << i;
}

TEST_F(EmitterTest, ForceMovesAParticleOneThenThreeUnitsDownOverTwoSteps) {
  AddStage("Force", "{ vector = Vector:New(0, -900, 0) }");
  emitter.Emit(1);
  const float* pY = emitter.Floats("pY");
  const float* vY = emitter.Floats("vY");
  const int32_t slot = emitter.Start();
  emitter.Simulate(kOneStep);
  EXPECT_FLOAT_EQ(pY[slot], -1.0f);
  EXPECT_FLOAT_EQ(vY[slot], -1.0f);
  emitter.Simulate(kOneStep);
  EXPECT_FLOAT_EQ(pY[slot], -3.0f);
  EXPECT_FLOAT_EQ(vY[slot], -2.0f);
  // The translation follows the position.
  EXPECT_FLOAT_EQ(emitter.Matrices("posMat")[slot].m[3][1], -3.0f);
}

// Script stages ask it before they let a call re-enter the emitter: an
// emission inside a step leaves the step stepping for the steps after it.
TEST_F(EmitterTest, StagesRunOnlyWhileTheEmitterSaysItSteps) {
  auto made = std::make_unique<SteppingProbe>(emitter);
  SteppingProbe& probe = *made;
  emitter.AddStage(std::move(made));
  emitter.SetRate(30);
  EXPECT_FALSE(emitter.IsStepping());
  emitter.Simulate(3 * kOneStep);
  EXPECT_FALSE(emitter.IsStepping());
  emitter.Emit(1);
  EXPECT_FALSE(emitter.IsStepping());
  // InitAll; three steps of two Apply ranges, each step ending with an
  // emission of two OnEmit ranges; the emission made by hand.
  ASSERT_EQ(probe.seen.size(), 1u + 3 * 4 + 2);
  EXPECT_EQ(std::count(probe.seen.begin(), probe.seen.end(), false), 0);
}

TEST_F(EmitterTest, FieldsAreFoundWithoutRegardToCaseAndOnlyWithTheirElementSize) {
  EXPECT_EQ(emitter.Floats("PX"), emitter.Floats("px"));
  EXPECT_NE(emitter.Floats("pX"), nullptr);
  EXPECT_EQ(emitter.Floats("posMat"), nullptr);
  EXPECT_EQ(emitter.Matrices("pX"), nullptr);
  EXPECT_EQ(emitter.Floats("nothing"), nullptr);
}

TEST_F(EmitterTest, NewSlotsStartAsAWhiteIdentityQuadOfTheWholeTextureUpright) {
  struct Corner {
    float x, y, u, v;
  };
  struct Case {
    bool yDown;
    Corner corners[4];
  };
  // The corners at +y take the bottom of the texture when y points down,
  // its top when y points up.
  const Case cases[] = {
      {true, {{-0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 1, 1}, {-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}}},
      {false, {{-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0}, {-0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, 1, 1}}},
  };
  for (const Case& c : cases) {
    ParticleEmitter fresh{10.0f, 8, 8, 0.0};
    fresh.SetYDown(c.yDown);
    fresh.Emit(1);
    fresh.Simulate(kOneStep);
    for (int k = 0; k < 4; ++k) {
      const TexturedVertex& got = fresh.Vertices()[static_cast<size_t>(k)];
      SCOPED_TRACE(testing::Message() << "y down " << c.yDown << ", corner " << k);
      EXPECT_FLOAT_EQ(got.x, c.corners[k].x);
      EXPECT_FLOAT_EQ(got.y, c.corners[k].y);
      EXPECT_EQ(got.u, c.corners[k].u);
      EXPECT_EQ(got.v, c.corners[k].v);
      EXPECT_EQ(got.color, 0xFFFFFFFFu);
    }
  }
}

TEST_F(EmitterTest, QuadsAreScaledSizedRotatedThenMoved) {
  const int32_t i = 0;
  emitter.Matrices("scaleMat")[i] = platform::MatrixScaling(2, 2, 1);
  emitter.Matrices("sizeMat")[i] = platform::MatrixScaling(10, 4, 1);
  emitter.Matrices("angleMat")[i] = platform::MatrixRotationZ(1.5707964f);
  emitter.Floats("pX")[i] = 100;
  emitter.Floats("pY")[i] = 50;
  emitter.Emit(1);  // slot 0; the first step moves it into place by "posMat"
  emitter.Simulate(kOneStep);
  // Corner (-0.5, +0.5): scaled to (-10, 4), turned a quarter to (-4, -10), moved.
  const TexturedVertex& corner = emitter.Vertices()[0];
  EXPECT_NEAR(corner.x, 96.0f, 1e-4);
  EXPECT_NEAR(corner.y, 40.0f, 1e-4);
}

TEST_F(EmitterTest, CornersAreTheFloatsOfTheWholeMatrixProduct) {
  // Matrices of every kind of entry, perspective column included: each
  // corner is exactly (x, y, 0, 1) x scale x size x angle x pos, divided by w.
  auto matrix = [](float seed) {
    platform::Matrix m;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m.m[r][c] = std::sin(seed + 1.37f * static_cast<float>(4 * r + c)) * 3.1f;
    m.m[3][3] += 9.0f;  // w stays away from 0
    return m;
  };
  const int32_t n = 3;
  for (int32_t i = 0; i < n; ++i) {
    emitter.Matrices("scaleMat")[i] = matrix(0.1f + static_cast<float>(i));
    emitter.Matrices("sizeMat")[i] = matrix(0.7f * static_cast<float>(i) + 2.0f);
    emitter.Matrices("angleMat")[i] = matrix(5.3f - static_cast<float>(i));
    emitter.Floats("pX")[i] = 17.25f * static_cast<float>(i + 1);
    emitter.Floats("pY")[i] = -3.5f;
    emitter.Floats("pZ")[i] = 0.75f;
  }
  emitter.Emit(n);
  emitter.Simulate(kOneStep);
  const float corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (int32_t i = 0; i < n; ++i) {
    const platform::Matrix world = platform::MatrixMultiply(
        platform::MatrixMultiply(platform::MatrixMultiply(emitter.Matrices("scaleMat")[i], emitter.Matrices("sizeMat")[i]),
                                 emitter.Matrices("angleMat")[i]),
        emitter.Matrices("posMat")[i]);
    const auto& m = world.m;
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(testing::Message() << "particle " << i << ", corner " << c);
      const float x = corners[c][0], y = corners[c][1];
      const float w = x * m[0][3] + y * m[1][3] + m[3][3];
      const TexturedVertex& got = emitter.Vertices()[static_cast<size_t>(4 * i + c)];
      EXPECT_EQ(got.x, (x * m[0][0] + y * m[1][0] + m[3][0]) / w);
      EXPECT_EQ(got.y, (x * m[0][1] + y * m[1][1] + m[3][1]) / w);
      EXPECT_EQ(got.z, (x * m[0][2] + y * m[1][2] + m[3][2]) / w);
    }
  }
}

TEST_F(EmitterTest, BatchesRetireOnceTheirLifeHasPassed) {
  ParticleEmitter shortLived{2.5f / 30, 8, 8, 30.0};  // one particle a step, each for 2.5 steps
  std::vector<int32_t> counts;
  for (int step = 0; step < 5; ++step) {
    shortLived.Simulate(kOneStep);
    counts.push_back(shortLived.Count());
  }
  // Emitted at steps 1, 2, 3...; each goes at the third step after its own.
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3, 3, 3}));
  EXPECT_EQ(shortLived.Batches().size(), 3u);
}

TEST_F(EmitterTest, ElapsedTimeBelowAStepAccumulatesWithoutStepping) {
  ParticleEmitter emitting{1.0f, 8, 8, 30.0};
  emitting.Simulate(0.02);
  EXPECT_EQ(emitting.Count(), 0);
  emitting.Simulate(0.02);
  EXPECT_EQ(emitting.Count(), 1);
  emitting.Simulate(1.0);  // every due step runs
  EXPECT_EQ(emitting.Count(), 31);
}

TEST_F(EmitterTest, FrequencyZeroWithoutParticlesStopsTheClocks) {
  emitter.Simulate(10.0);
  emitter.SetRate(30.0);
  emitter.Simulate(kOneStep);
  ASSERT_EQ(emitter.Batches().size(), 1u);
  // Emitted at the emission clock's first step, not ten seconds on.
  EXPECT_FLOAT_EQ(emitter.Batches().begin()->first, 1.0f / 30);
  // With frequency 0 but live particles the clocks run and they age out.
  emitter.SetRate(0.0);
  emitter.Simulate(11.0);
  EXPECT_EQ(emitter.Count(), 0);
  EXPECT_TRUE(emitter.Batches().empty());
}

TEST_F(EmitterTest, GrowthKeepsTheOrderAndInitialisesOnlyTheNewSlots) {
  ParticleEmitter ring{1.5f / 30, 8, 8, 0.0};
  auto stage = std::make_unique<RecorderStage>(ring);
  RecorderStage& recorder = *stage;
  ring.AddStage(std::move(stage));
  ring.Emit(600);  // numbers 0..599 in slots 0..599
  ring.Simulate(kOneStep);
  ring.Emit(300);  // 600..899
  ring.Simulate(kOneStep);  // the first batch retires
  ASSERT_EQ(ring.Start(), 600);
  ring.Emit(600);  // 900..1499, wrapping the ring
  ASSERT_EQ(ring.Capacity(), 1024);
  EXPECT_EQ(recorder.emits.back(), std::make_pair(0, 476));
  float* scale = ring.Floats("scale");
  std::fill_n(scale, 1024, 3.0f);

  ring.Emit(200);  // 1500..1699: the ring doubles first
  EXPECT_EQ(ring.Capacity(), 2048);
  EXPECT_EQ(ring.Start(), 0);
  std::vector<float> expected;
  for (int n = 600; n < 1700; ++n) expected.push_back(static_cast<float>(n));
  ASSERT_EQ(ring.Count(), 1100);
  const float* p = ring.Floats("pX");
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), p));
  EXPECT_EQ(recorder.inits, (std::vector<std::pair<int32_t, int32_t>>{{0, 1024}, {900, 1148}}));
  scale = ring.Floats("scale");
  EXPECT_EQ(scale[899], 3.0f);  // moved, not written again
  EXPECT_EQ(scale[900], 7.0f);
  EXPECT_EQ(scale[2047], 7.0f);
}

int g_warnings = 0;
void CountWarning(const std::string&) { ++g_warnings; }

TEST_F(EmitterTest, EmissionsBeyondTheLargestRingAreDroppedWithOneWarning) {
  ErrorReporting::SetDebugOutput(true);
  ErrorReporting::SetWarningPresenter(&CountWarning);
  g_warnings = 0;
  ParticleEmitter capped{10.0f, 8, 8, 0.0, 4096};
  capped.Emit(4086);
  capped.Emit(25);
  EXPECT_EQ(capped.Capacity(), 4096);
  EXPECT_EQ(capped.Count(), 4096);
  capped.Emit(5);
  EXPECT_EQ(capped.Count(), 4096);
  EXPECT_EQ(g_warnings, 1);
  capped.Simulate(10.5);  // what was kept retires whole
  EXPECT_EQ(capped.Count(), 0);
}

TEST_F(EmitterTest, RatesAreKeptInRangeAndLongJumpsRunOnlyTheirEnd) {
  struct Case {
    double rate, kept;
  };
  const Case cases[] = {{-3, 0}, {std::nan(""), 0}, {1e300, ParticleEmitter::kMaxRate}, {12.5, 12.5}};
  for (const Case& c : cases) {
    emitter.SetRate(c.rate);
    EXPECT_EQ(emitter.GetRate(), c.kept) << c.rate;
  }
  // A jump of a million seconds at 30 a second leaves the particles of the
  // last life time, as a jump of the life time and a second does.
  ParticleEmitter jumped{1.0f, 8, 8, 30.0};
  jumped.FastForward(1e6);
  EXPECT_GE(jumped.Count(), 29);
  EXPECT_LE(jumped.Count(), 31);
}

TEST_F(EmitterTest, TwoEmissionsAtOneTimeRetireTogether) {
  emitter.Emit(3);
  emitter.Emit(4);
  ASSERT_EQ(emitter.Batches().size(), 1u);
  emitter.Simulate(10.5);
  EXPECT_EQ(emitter.Count(), 0);
}

TEST_F(EmitterTest, DrawsInCallsOfAtMost1024QuadsWithTheSharedIndices) {
  struct Case {
    int32_t particles;
    std::vector<int32_t> bases;
    std::vector<size_t> indexCounts;
  };
  const Case cases[] = {
      {0, {}, {}},
      {1, {0}, {6}},
      {1024, {0}, {6144}},
      {1025, {0, 4096}, {6144, 6}},
  };
  for (const Case& c : cases) {
    ParticleEmitter drawn{10.0f, 8, 8, 0.0};
    drawn.Emit(c.particles);
    drawn.Simulate(kOneStep);
    RecordingDevice device;
    const platform::Matrix view = platform::MatrixTranslation(5, 6, 0);
    EXPECT_EQ(drawn.Draw(device, nullptr, view), static_cast<int32_t>(c.bases.size())) << c.particles;
    const std::vector<TrianglesDrawn> calls = device.CallsOf<TrianglesDrawn>();
    ASSERT_EQ(calls.size(), c.bases.size()) << c.particles;
    for (size_t k = 0; k < calls.size(); ++k) {
      EXPECT_EQ(calls[k].baseVertex, c.bases[k]) << c.particles;
      EXPECT_EQ(calls[k].indices.size(), c.indexCounts[k]) << c.particles;
      EXPECT_EQ(calls[k].transform.m[3][0], 5.0f);
    }
    if (!calls.empty()) {
      const std::vector<uint16_t> firstQuad(calls[0].indices.begin(), calls[0].indices.begin() + 6);
      EXPECT_EQ(firstQuad, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    }
  }
}

TEST_F(EmitterTest, AWrappedLiveRangeDrawsAsTwoRanges) {
  ParticleEmitter ring{1.5f / 30, 8, 8, 0.0};
  ring.Emit(1000);
  ring.Simulate(kOneStep);
  ring.Emit(10);
  ring.Simulate(kOneStep);  // the 1000 retire: live 1000..1009
  ring.Emit(30);            // 1010..1023 and 0..15
  ring.Simulate(0.0);
  RecordingDevice device;
  EXPECT_EQ(ring.Draw(device, nullptr, platform::Matrix{}), 2);
  const std::vector<TrianglesDrawn> calls = device.CallsOf<TrianglesDrawn>();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].baseVertex, 4000);
  EXPECT_EQ(calls[0].indices.size(), 24u * 6);
  EXPECT_EQ(calls[1].baseVertex, 0);
  EXPECT_EQ(calls[1].indices.size(), 16u * 6);
}

}  // namespace
