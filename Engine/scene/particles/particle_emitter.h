#pragma once
// The particle engine of the Particle scene object. One emitter holds every
// particle of one object in a ring whose particles are stored field by field
// (one array per field), advances them in fixed steps of 1/30 s, emits new
// ones at a frequency, retires them in emission batches once their life has
// passed, runs its stages over ranges of the ring, integrates motion and
// draws each particle as one textured, coloured quad.
//
// Live particles occupy ring slots start, start + 1, ... (mod capacity),
// oldest first; a live range that wraps is handled as two ranges, so every
// range a stage sees is contiguous. New slots (at construction and after
// growth) start as identity matrices, zero floats, the whole texture and
// white, before the stages' InitAll writes them.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/frame_clock.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

namespace Particle {

// Steps a second: the particles advance in fixed steps of 1/30 s.
constexpr double kStepsPerSecond = 30.0;
// The step in single precision, used wherever the step multiplies or divides.
constexpr float kStep = 0.033333335f;
// The step squared in single precision (per-second² to per-step²).
constexpr float kStepSquared = 0.0011111112f;

// The next number of the process-wide SFMT generator scaled to [0, 1], both
// ends included.
float Random();
// The scaling Random applies to a 32-bit value.
float RandomFrom(uint32_t bits);

// Quads per shared index pattern (and per draw call).
constexpr int32_t kQuadsPerBatch = 1024;
// The 16-bit indices of kQuadsPerBatch quads: quad q is 4q, 4q+1, 4q+2, 4q+2,
// 4q+1, 4q+3. Built once, shared by every emitter.
std::span<const uint16_t> QuadIndices();

}  // namespace Particle

class ParticleEmitter;

// One rule an emitter applies to its particles. Ranges handed to a stage lie
// inside the ring without wrapping; n may be 0.
class ParticleStage {
 public:
  explicit ParticleStage(ParticleEmitter& emitter) : emitter_(emitter) {}
  virtual ~ParticleStage() = default;
  ParticleStage(const ParticleStage&) = delete;
  ParticleStage& operator=(const ParticleStage&) = delete;

  // Reads the settings from the table on the stack top; `first` when the
  // stage is being created.
  virtual void Load(lua_State* L, bool first) = 0;
  // Pushes the named setting: the count pushed, 0 when there is no such one.
  virtual int GetField(lua_State* L, const char* name) = 0;
  // Takes the value on the stack top: 0 when done, -1 without such a setting.
  virtual int SetField(lua_State* L, const char* name) = 0;
  // Fills free or live slots once (when added, and the new slots of growth).
  virtual void InitAll(int32_t, int32_t) {}
  // Sets up particles just emitted.
  virtual void OnEmit(int32_t, int32_t) {}
  // Advances live particles by one step.
  virtual void Apply(int32_t, int32_t) {}

 protected:
  ParticleEmitter& emitter_;
};

class ParticleEmitter {
 public:
  static constexpr int32_t kInitialCapacity = 1024;
  // The ring never grows beyond this; emissions that would need more are
  // dropped (with one warning per emitter).
  static constexpr int32_t kMaxCapacity = 1 << 18;
  // Emission rates are kept within 0 .. kMaxRate particles a second.
  static constexpr double kMaxRate = 1e6;

  // `maxCapacity` (a power of 2 from kInitialCapacity) bounds the ring.
  ParticleEmitter(float life, int32_t textureWidth, int32_t textureHeight, double frequency,
                  int32_t maxCapacity = kMaxCapacity);
  ~ParticleEmitter();
  ParticleEmitter(const ParticleEmitter&) = delete;
  ParticleEmitter& operator=(const ParticleEmitter&) = delete;

  // Appends the stage and runs its InitAll over the whole ring.
  void AddStage(std::unique_ptr<ParticleStage> stage);
  // While stages run (a step, an emission, a new stage's InitAll): script
  // stages may call back, and must not step the emitter or add a stage then.
  bool IsStepping() const { return stepping_; }

  // The arrays of a field, looked up without regard to case; null when no
  // field has that name (or it has another element size).
  float* Floats(const std::string& name);
  uint32_t* Colors(const std::string& name);
  platform::Matrix* Matrices(const std::string& name);

  // Runs every due step of `seconds`, then rebuilds the vertices when a step ran.
  void Simulate(double seconds);
  // Simulate for a jump ahead: beyond a second more than the life time only
  // the last such stretch runs, since every particle of the time before it
  // would be gone by the end (so a long jump cannot stall the game).
  void FastForward(double seconds);
  // Draws the live particles with `texture` (none: vertex colours alone)
  // through `transform` into the device's current target, in calls of at
  // most kQuadsPerBatch quads. Answers the number of calls made.
  int32_t Draw(platform::gfx::Device& device, const platform::gfx::Texture* texture,
               const platform::Matrix& transform) const;

  int32_t Count() const { return count_; }
  int32_t Start() const { return start_; }
  int32_t Capacity() const { return capacity_; }
  float Life() const { return life_; }
  float TextureWidth() const { return textureWidth_; }
  float TextureHeight() const { return textureHeight_; }
  double GetRate() const { return emissionClock_.GetRate(); }
  // A negative rate (or NaN) counts as 0; rates beyond kMaxRate are kMaxRate.
  void SetRate(double frequency);
  // Whether the space the particles are drawn in has y pointing down (pixels,
  // the default) or up (a projection): either way a quad shows its picture
  // upright, the texture's top row at the quad's upper edge on screen.
  // Takes effect at the next rebuild of the vertices.
  void SetYDown(bool yDown) { yDown_ = yDown; }
  const std::vector<platform::gfx::TexturedVertex>& Vertices() const { return vertices_; }
  // Emission batches, emission time -> count, oldest first.
  const std::map<float, int32_t>& Batches() const { return batches_; }

  // Emits n particles now (the stepping's emission; open for tests).
  void Emit(int32_t n);

 private:
  struct Field {
    int32_t elementSize = 4;
    std::unique_ptr<std::byte[]> bytes;
  };
  struct Range {
    int32_t first, n;
  };

  static std::unique_ptr<std::byte[]> Allocate(size_t bytes);
  void AllocField(const std::string& name, int32_t elementSize);
  Field* FindField(const std::string& name, int32_t elementSize);
  // Fills slots first .. first + n - 1 of every field with the defaults.
  void ClearSlots(int32_t first, int32_t n);
  // The ring range (start, count) as two contiguous ranges.
  void Split(int32_t start, int32_t count, Range& r1, Range& r2) const;
  void Step();
  void Integrate(const Range& r);
  void Grow();
  void FillVertices(const Range& r);

  int32_t capacity_ = kInitialCapacity;
  int32_t start_ = 0;
  int32_t count_ = 0;
  std::map<std::string, Field> fields_;
  std::vector<platform::gfx::TexturedVertex> vertices_;
  FrameClock emissionClock_;
  FrameClock stepClock_;
  std::map<float, int32_t> batches_;
  std::vector<std::unique_ptr<ParticleStage>> stages_;
  float life_;
  float textureWidth_, textureHeight_;
  int32_t maxCapacity_;
  bool yDown_ = true;
  bool warnedFull_ = false;
  bool stepping_ = false;
};
