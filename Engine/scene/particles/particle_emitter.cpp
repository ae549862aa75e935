/*
 * Simulates particles in a ring of slots and turns them into textured quads. Each attribute is a
 * separate array, found by name and indexed by slot; start_ and count_ mark the live stretch, and
 * batches_ records how many particles were emitted at which time, so the oldest retire from the
 * front. A step retires, applies the stages in the order they were added, integrates and then
 * emits. Simulate runs the whole steps that are due and rebuilds the vertices, which Draw later
 * submits. Growing the ring replaces the arrays and renumbers the slots.
 */
#include "scene/particles/particle_emitter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "base/errors.h"
#include "base/names.h"
#include "base/sfmt.h"
#include "scene/step_guard.h"

namespace Particle {

// Both ends are included: 0 gives 0 and 4294967295 gives 1. The product is taken in double because
// a float cannot hold every 32-bit integer.
float RandomFrom(uint32_t bits) { return static_cast<float>(static_cast<double>(bits) * (1.0 / 4294967295.0)); }

float Random() { return RandomFrom(gen_rand32()); }

// Built on first use and shared by all emitters. Quad 1 gets 4, 5, 6, 6, 5, 7: two triangles over
// its four corners. Indices count from the start of a batch, which keeps them within 16 bits.
std::span<const uint16_t> QuadIndices() {
  static const std::array<uint16_t, kQuadsPerBatch * 6> indices = [] {
    std::array<uint16_t, kQuadsPerBatch * 6> made{};
    for (int32_t q = 0; q < kQuadsPerBatch; ++q) {
      const auto base = static_cast<uint16_t>(4 * q);
      const uint16_t pattern[6] = {0, 1, 2, 2, 1, 3};
      for (int k = 0; k < 6; ++k) made[static_cast<size_t>(6 * q + k)] = static_cast<uint16_t>(base + pattern[k]);
    }
    return made;
  }();
  return indices;
}

}  // namespace Particle

namespace {

// Ages every particle by one step as a fraction of the life time; a particle
// just emitted starts one step below 0 so that its first step brings it to 0.
class LifeStage final : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  void Load(lua_State*, bool) override {}
  int GetField(lua_State*, const char*) override { return 0; }
  int SetField(lua_State*, const char*) override { return 0; }
  void OnEmit(int32_t first, int32_t n) override {
    float* life = emitter_.Floats("life");
    const float step = Particle::kStep / emitter_.Life();
    // With a life of 2 s and steps of 1/30 s, one step is 1/60: a new particle starts at -1/60,
    // reads 0 after the next step's Apply and 1/60 after the one following.
    for (int32_t i = first; i < first + n; ++i) life[i] = -step;
  }
  void Apply(int32_t first, int32_t n) override {
    float* life = emitter_.Floats("life");
    const float step = Particle::kStep / emitter_.Life();
    for (int32_t i = first; i < first + n; ++i) life[i] += step;
  }
};

// Forces add to the acceleration afresh every step.
class AccelerationResetStage final : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  void Load(lua_State*, bool) override {}
  int GetField(lua_State*, const char*) override { return 0; }
  int SetField(lua_State*, const char*) override { return 0; }
  void Apply(int32_t first, int32_t n) override {
    // This stage is added in the constructor ahead of any later stage, so the accelerations are
    // zero before forces add to them, and Integrate reads the sum of the current step alone.
    for (const char* name : {"aX", "aY", "aZ"}) std::fill_n(emitter_.Floats(name) + first, n, 0.0f);
  }
};

// out = row x m, each element summed as MatrixMultiply sums the elements of
// a product's row (so the same floats): row r of a x b is row r of a times b.
void RowTimes(const float (&row)[4], const platform::Matrix& m, float (&out)[4]) {
  // The sum goes through a local array because FillVertices passes the same row as input and
  // output; writing in place would spoil elements still to be read.
  float result[4];
  for (int j = 0; j < 4; ++j)
    result[j] = ((row[0] * m.m[0][j] + row[1] * m.m[1][j]) + row[2] * m.m[2][j]) + row[3] * m.m[3][j];
  std::copy(result, result + 4, out);
}

// Four bytes per particle each. "color" shares the size but holds packed 32-bit values, reached
// through Colors.
constexpr const char* kFloatFields[] = {"pX", "pY", "pZ", "vX", "vY", "vZ", "aX", "aY", "aZ", "angle",
                                        "scale", "lU", "rU", "tV", "bV", "life", "color"};
constexpr const char* kMatrixFields[] = {"angleMat", "scaleMat", "posMat", "sizeMat"};

}  // namespace

ParticleEmitter::ParticleEmitter(float life, int32_t textureWidth, int32_t textureHeight, double frequency,
                                 int32_t maxCapacity)
    : emissionClock_(FrameClock::kEndless, 0.0),
      stepClock_(FrameClock::kEndless, Particle::kStepsPerSecond),
      life_(life),
      textureWidth_(static_cast<float>(textureWidth)),
      textureHeight_(static_cast<float>(textureHeight)),
      maxCapacity_(std::max(maxCapacity, kInitialCapacity)) {
  // Order matters from here on: the arrays must exist and hold their defaults before AddStage,
  // which lets a stage initialise every slot. The life stage goes in first and the acceleration
  // reset second, ahead of whatever scripts add.
  SetRate(frequency);
  vertices_.resize(static_cast<size_t>(capacity_) * 4);
  for (const char* name : kFloatFields) AllocField(name, 4);
  for (const char* name : kMatrixFields) AllocField(name, 64);
  ClearSlots(0, capacity_);
  AddStage(std::make_unique<LifeStage>(*this));
  AddStage(std::make_unique<AccelerationResetStage>(*this));
}

ParticleEmitter::~ParticleEmitter() = default;

std::unique_ptr<std::byte[]> ParticleEmitter::Allocate(size_t bytes) {
  // Plain new[] of bytes; 16-byte alignment comes with the default operator
  // new on this platform, which is all the stages' loops want.
  return std::unique_ptr<std::byte[]>(new std::byte[bytes]);
}

void ParticleEmitter::AllocField(const std::string& name, int32_t elementSize) {
  // Keys are kept in upper case, so lookups ignore case. An existing field is left as it is, even
  // if another element size is asked for. The new bytes are uninitialised until something such as
  // ClearSlots fills them.
  const std::string key = MakeUpperCopy(name);
  if (fields_.count(key)) return;
  fields_[key] = Field{elementSize, Allocate(static_cast<size_t>(capacity_) * static_cast<size_t>(elementSize))};
}

ParticleEmitter::Field* ParticleEmitter::FindField(const std::string& name, int32_t elementSize) {
  auto it = fields_.find(MakeUpperCopy(name));
  // A wrong element size counts as not found, so a matrix field cannot be read as floats by
  // mistake.
  return it != fields_.end() && it->second.elementSize == elementSize ? &it->second : nullptr;
}

// Null when there is no such four-byte field. The pointer is good until Grow replaces the storage,
// so fetch it again for each pass instead of keeping it.
float* ParticleEmitter::Floats(const std::string& name) {
  Field* field = FindField(name, 4);
  return field ? reinterpret_cast<float*>(field->bytes.get()) : nullptr;
}

uint32_t* ParticleEmitter::Colors(const std::string& name) {
  Field* field = FindField(name, 4);
  return field ? reinterpret_cast<uint32_t*>(field->bytes.get()) : nullptr;
}

platform::Matrix* ParticleEmitter::Matrices(const std::string& name) {
  Field* field = FindField(name, 64);
  return field ? reinterpret_cast<platform::Matrix*>(field->bytes.get()) : nullptr;
}

// Defaults for n slots from first on: texture coordinates spanning 0 to 1, opaque white, default
// matrices and 0 for the remaining floats. Names are compared in upper case, as AllocField stores
// them.
void ParticleEmitter::ClearSlots(int32_t first, int32_t n) {
  for (auto& [name, field] : fields_) {
    if (field.elementSize == 64) {
      std::fill_n(reinterpret_cast<platform::Matrix*>(field.bytes.get()) + first, n, platform::Matrix{});
      continue;
    }
    float fill = 0.0f;
    if (name == "RU" || name == "BV") fill = 1.0f;
    if (name == "COLOR") {
      std::fill_n(reinterpret_cast<uint32_t*>(field.bytes.get()) + first, n, 0xFFFFFFFFu);
      continue;
    }
    std::fill_n(reinterpret_cast<float*>(field.bytes.get()) + first, n, fill);
  }
}

void ParticleEmitter::SetRate(double frequency) {
  // The comparison is false for NaN as well, so NaN, zero and negative rates all stop emission;
  // higher rates are capped at kMaxRate.
  emissionClock_.SetRate(frequency > 0 ? std::min(frequency, kMaxRate) : 0.0);
}

void ParticleEmitter::FastForward(double seconds) {
  if (!(seconds > 0)) return;
  // Particles emitted more than a life time before the end would have retired anyway, so a longer
  // jump is cut: with a life of 2 s, 7200 s becomes 3 s.
  Simulate(std::min(seconds, static_cast<double>(life_) + 1.0));
}

void ParticleEmitter::AddStage(std::unique_ptr<ParticleStage> stage) {
  // InitAll may run script functions, so the emitter counts as stepping meanwhile and calls back
  // into it can be refused.
  StepGuard guard(stepping_);
  stages_.push_back(std::move(stage));
  // Covers every slot, live or free, not just the live particles.
  stages_.back()->InitAll(0, capacity_);
}

// Cuts a stretch of the ring into at most two contiguous ranges. With capacity 8, start 6 and
// count 4 they are slots 6-7 and 0-1. Without a wrap the second range is empty, so callers can
// process both unconditionally.
void ParticleEmitter::Split(int32_t start, int32_t count, Range& r1, Range& r2) const {
  if (start + count > capacity_) {
    r1 = {start, capacity_ - start};
    r2 = {0, start + count - capacity_};
  } else {
    r1 = {start, count};
    r2 = {0, 0};
  }
}

void ParticleEmitter::Simulate(double seconds) {
  // With nothing alive and nothing to emit, the step clock stands still, so idle time is not owed
  // as steps once a rate is set.
  if (emissionClock_.GetRate() <= 0.0 && batches_.empty()) return;
  StepGuard guard(stepping_);
  // Counting whole frames of the clock carries fractions over: at 30 steps a second,
  // quarter-second calls are 7.5 steps each and alternate between 7 and 8.
  const int32_t f0 = stepClock_.GetFrame();
  stepClock_.Advance(seconds);
  const int32_t steps = stepClock_.GetFrame() - f0;
  for (int32_t s = 0; s < steps; ++s) Step();
  // Vertices are built once, after the last step. Without a step the previous ones still match the
  // particles.
  if (steps > 0) {
    Range r1, r2;
    Split(start_, count_, r1, r2);
    FillVertices(r1);
    FillVertices(r2);
  }
}

void ParticleEmitter::Step() {
  const double dt = 1.0 / stepClock_.GetRate();
  const int32_t e0 = emissionClock_.GetFrame();
  emissionClock_.Advance(dt);
  const double now = emissionClock_.GetTime();
  // Live particles lie in the ring in emission order, so dropping the oldest batch just moves
  // start_ past it, wrapping at the end. A batch goes once its time plus the life is no later than
  // now.
  while (!batches_.empty()) {
    auto oldest = batches_.begin();
    if (static_cast<double>(oldest->first) + static_cast<double>(life_) > now) break;
    count_ -= oldest->second;
    start_ = (start_ + oldest->second) % capacity_;
    batches_.erase(oldest);
  }
  // Taken after retiring, so stages work on survivors alone. Either range may be empty, and a
  // stage must accept n = 0.
  Range r1, r2;
  Split(start_, count_, r1, r2);
  for (const auto& stage : stages_) {
    stage->Apply(r1.first, r1.n);
    stage->Apply(r2.first, r2.n);
  }
  Integrate(r1);
  Integrate(r2);
  // Emission comes last, so new particles are first aged and moved in the next step.
  const int32_t emitted = emissionClock_.GetFrame() - e0;
  if (emitted > 0) Emit(emitted);
}

// Velocity and acceleration are per step, so no time factor appears. From position 10, velocity 2
// and acceleration 0.5 the particle moves to 12.5 and its velocity becomes 2.5, the distance
// really covered after rounding to float. posMat is rebuilt to match, as FillVertices places quads
// by it.
void ParticleEmitter::Integrate(const Range& r) {
  float* p[3] = {Floats("pX"), Floats("pY"), Floats("pZ")};
  float* v[3] = {Floats("vX"), Floats("vY"), Floats("vZ")};
  float* a[3] = {Floats("aX"), Floats("aY"), Floats("aZ")};
  platform::Matrix* pos = Matrices("posMat");
  for (int32_t i = r.first; i < r.first + r.n; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      const float old = p[axis][i];
      const auto moved = static_cast<float>((static_cast<double>(old) + v[axis][i]) + a[axis][i]);
      v[axis][i] = moved - old;
      p[axis][i] = moved;
    }
    pos[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
  }
}

void ParticleEmitter::Emit(int32_t n) {
  if (n <= 0) return;
  StepGuard guard(stepping_);
  while (count_ + n > capacity_ && capacity_ < maxCapacity_) Grow();
  // Reached when the ring may grow no further. The emission is cut to the free slots: with 98 of
  // 100 taken, 5 become 2. The warning is given once per emitter.
  if (count_ + n > capacity_) {
    if (!warnedFull_)
      ReportWarning("ParticleEmitter::Emit", Format("The particle emitter is full (%d particles); emissions beyond are dropped", capacity_));
    warnedFull_ = true;
    n = capacity_ - count_;
    if (n <= 0) return;
  }
  // While the stages see the new particles, start_ and count_ describe just those, beginning
  // behind the live ones; afterwards both are restored to cover old and new together. With
  // capacity 8, start 6 and count 4, the new ones begin at slot 2.
  const int32_t s0 = start_, c0 = count_;
  start_ = (s0 + c0) % capacity_;
  count_ = n;
  Range r1, r2;
  Split(start_, count_, r1, r2);
  for (const auto& stage : stages_) {
    stage->OnEmit(r1.first, r1.n);
    stage->OnEmit(r2.first, r2.n);
  }
  // Two emissions at one time (only possible when emitting outside the
  // stepping) share their batch, so that both retire.
  batches_[static_cast<float>(emissionClock_.GetTime())] += n;
  start_ = s0;
  count_ = c0 + n;
}

// Doubles the ring and unrolls it so that the oldest particle sits in slot 0. With capacity 8,
// start 6 and count 4, slots 6, 7, 0, 1 become 0 to 3 of 16. Slot numbers and field pointers held
// from before are then out of date.
void ParticleEmitter::Grow() {
  const int32_t newCapacity = capacity_ * 2;
  // Blanks the quads, which no longer match the slots; Simulate refills them after its steps.
  vertices_.assign(static_cast<size_t>(newCapacity) * 4, platform::gfx::TexturedVertex{});
  Range r1, r2;
  // Must use the old capacity_, since that decides where the ring wraps.
  Split(start_, count_, r1, r2);
  for (auto& [name, field] : fields_) {
    const auto size = static_cast<size_t>(field.elementSize);
    std::unique_ptr<std::byte[]> bytes = Allocate(static_cast<size_t>(newCapacity) * size);
    std::memcpy(bytes.get(), field.bytes.get() + r1.first * size, r1.n * size);
    std::memcpy(bytes.get() + r1.n * size, field.bytes.get(), r2.n * size);
    field.bytes = std::move(bytes);
  }
  start_ = 0;
  capacity_ = newCapacity;
  // The new arrays hold arbitrary bytes beyond the copied particles. They get defaults first, then
  // each stage initialises the same free slots, so stage values win.
  ClearSlots(count_, newCapacity - count_);
  for (const auto& stage : stages_) stage->InitAll(count_, newCapacity - count_);
}

void ParticleEmitter::FillVertices(const Range& r) {
  const platform::Matrix* scale = Matrices("scaleMat");
  const platform::Matrix* size = Matrices("sizeMat");
  const platform::Matrix* angle = Matrices("angleMat");
  const platform::Matrix* pos = Matrices("posMat");
  const float* lU = Floats("lU");
  const float* rU = Floats("rU");
  const float* tV = Floats("tV");
  const float* bV = Floats("bV");
  const uint32_t* color = Colors("color");
  static constexpr float kCorners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (int32_t i = r.first; i < r.first + r.n; ++i) {
    // Rows 0, 1 and 3 of scale x size x angle x pos: a corner (x, y, 0, 1)
    // meets row 2 only with z = 0, so that row is never made.
    float m[4][4] = {};
    for (int row : {0, 1, 3}) {
      RowTimes(scale[i].m[row], size[i], m[row]);
      RowTimes(m[row], angle[i], m[row]);
      RowTimes(m[row], pos[i], m[row]);
    }
    // Corners 0 and 1 lie at +y: the top when y points up, the bottom when down.
    const float top = yDown_ ? bV[i] : tV[i], bottom = yDown_ ? tV[i] : bV[i];
    const float u[4] = {lU[i], rU[i], lU[i], rU[i]};
    const float v[4] = {top, top, bottom, bottom};
    for (int c = 0; c < 4; ++c) {
      const float x = kCorners[c][0], y = kCorners[c][1];
      // Perspective divide. w stays 1 for matrices that only move, turn or scale; a w of 0 is
      // replaced by 1 to avoid dividing by zero.
      float w = x * m[0][3] + y * m[1][3] + m[3][3];
      if (w == 0.0f) w = 1.0f;
      // A quad sits at four times its slot number, the layout Draw counts on for its base.
      platform::gfx::TexturedVertex& out = vertices_[static_cast<size_t>(4 * i + c)];
      out.x = (x * m[0][0] + y * m[1][0] + m[3][0]) / w;
      out.y = (x * m[0][1] + y * m[1][1] + m[3][1]) / w;
      out.z = (x * m[0][2] + y * m[1][2] + m[3][2]) / w;
      out.color = color[i];
      out.u = u[c];
      out.v = v[c];
    }
  }
}

// Submits the vertices of the last fill and returns the number of device calls. A wrapped ring
// takes at least two, because its halves are not adjacent in the vertex array.
int32_t ParticleEmitter::Draw(platform::gfx::Device& device, const platform::gfx::Texture* texture,
                              const platform::Matrix& transform) const {
  const std::span<const uint16_t> indices = Particle::QuadIndices();
  const std::span<const platform::gfx::TexturedVertex> vertices(vertices_);
  Range r1, r2;
  Split(start_, count_, r1, r2);
  int32_t calls = 0;
  for (const Range& r : {r1, r2}) {
    for (int32_t done = 0; done < r.n; done += Particle::kQuadsPerBatch) {
      const int32_t quads = std::min(Particle::kQuadsPerBatch, r.n - done);
      // The base is added to every index, so the same small index table serves batches anywhere in
      // the array.
      const int32_t base = 4 * (r.first + done);
      // The vertices handed over end with the batch, so an index can never
      // reach a slot beyond it.
      device.DrawIndexedTriangles(texture, vertices.subspan(0, static_cast<size_t>(base + 4 * quads)), base,
                                  indices.subspan(0, static_cast<size_t>(6 * quads)), transform);
      ++calls;
    }
  }
  return calls;
}
