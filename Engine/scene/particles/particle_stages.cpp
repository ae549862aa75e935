#include "scene/particles/particle_stages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/errors.h"
#include "base/sfmt.h"
#include "platform/os/rect.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "scene/values/vector.h"

namespace Particle {

namespace {

using platform::Matrix;

float Lerp(float a, float b, float r) { return a + r * (b - a); }

// Lenient creation reads: a value of another type counts as absent.
bool ReadFloat(lua_State* L, int table, const char* key, float& out) {
  double value;
  if (!Lua::GetNumberField(L, key, value, table)) return false;
  out = static_cast<float>(value);
  return true;
}
void ReadBool(lua_State* L, int table, const char* key, bool& out) { Lua::GetBoolField(L, key, out, table); }
// Checked creation reads of Vectors and Colors; nil is absent.
template <class Read>
void ReadChecked(lua_State* L, int table, const char* key, const Read& read) {
  lua_getfield(L, table, key);
  if (!lua_isnil(L, -1)) read(lua_gettop(L));
  lua_pop(L, 1);
}

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 1;
};
Vec4 CheckVec4(lua_State* L, int index, float w) {
  const Lua::Vector v = Lua::Vector::Check(L, index);
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z),
          v.dims >= 4 ? static_cast<float>(v.w) : w};
}
int PushVec3(lua_State* L, const Vec4& v) { return Lua::Vector::Push(L, Lua::Vector::Make3(v.x, v.y, v.z)); }
int PushVec4(lua_State* L, const Vec4& v) { return Lua::Vector::Push(L, Lua::Vector::Make4(v.x, v.y, v.z, v.w)); }

bool Is(const char* name, const char* key) { return std::string_view(name) == key; }

// A stage whose settings are written when particles are emitted or, with
// "init", into the slots once.
class SetupStage : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  void Load(lua_State* L, bool first) final {
    const int table = lua_gettop(L);
    if (first) ReadBool(L, table, "init", init_);
    LoadSettings(L, table);
  }
  void InitAll(int32_t first, int32_t n) final {
    if (init_) Write(first, n);
  }
  void OnEmit(int32_t first, int32_t n) final {
    if (!init_) Write(first, n);
  }

 protected:
  virtual void LoadSettings(lua_State* L, int table) = 0;
  virtual void Write(int32_t first, int32_t n) = 0;
  bool init_ = false;
};

class AngleStage final : public SetupStage {
 public:
  using SetupStage::SetupStage;
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "min")) return Lua::PushNumber(L, min_);
    if (Is(name, "max")) return Lua::PushNumber(L, max_);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "min")) min_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "max")) max_ = static_cast<float>(luaL_checknumber(L, -1));
    else return -1;
    return 0;
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    ReadFloat(L, table, "min", min_);
    ReadFloat(L, table, "max", max_);
  }
  void Write(int32_t first, int32_t n) override {
    float* angle = emitter_.Floats("angle");
    Matrix* mat = emitter_.Matrices("angleMat");
    for (int32_t i = first; i < first + n; ++i) {
      angle[i] = Lerp(min_, max_, Random());
      mat[i] = platform::MatrixRotationZ(angle[i]);
    }
  }
  float min_ = 0, max_ = 0;
};

class ScaleStage final : public SetupStage {
 public:
  using SetupStage::SetupStage;
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "min")) return Lua::PushNumber(L, min_);
    if (Is(name, "max")) return Lua::PushNumber(L, max_);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "min")) min_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "max")) max_ = static_cast<float>(luaL_checknumber(L, -1));
    else return -1;
    return 0;
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    ReadFloat(L, table, "min", min_);
    ReadFloat(L, table, "max", max_);
  }
  void Write(int32_t first, int32_t n) override {
    float* scale = emitter_.Floats("scale");
    Matrix* mat = emitter_.Matrices("scaleMat");
    for (int32_t i = first; i < first + n; ++i) {
      scale[i] = Lerp(min_, max_, Random());
      mat[i] = platform::MatrixScaling(scale[i], scale[i], 1.0f);
    }
  }
  float min_ = 1, max_ = 1;
};

class ColorStage final : public SetupStage {
 public:
  using SetupStage::SetupStage;
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "base")) return Lua::PushColorValue(L, base_);
    if (Is(name, "min")) return Lua::PushNumber(L, min_);
    if (Is(name, "max")) return Lua::PushNumber(L, max_);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "base")) base_ = Lua::CheckColorValue(L, lua_gettop(L));
    else if (Is(name, "min")) min_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "max")) max_ = static_cast<float>(luaL_checknumber(L, -1));
    else return -1;
    return 0;
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    ReadChecked(L, table, "base", [&](int index) { base_ = Lua::CheckColorValue(L, index); });
    ReadFloat(L, table, "min", min_);
    ReadFloat(L, table, "max", max_);
  }
  void Write(int32_t first, int32_t n) override {
    uint32_t* color = emitter_.Colors("color");
    for (int32_t i = first; i < first + n; ++i) {
      const float v = Lerp(min_, max_, Random());
      const auto m = static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f));
      uint32_t out = base_ & 0xFF000000u;
      for (int shift : {16, 8, 0}) out |= ((((base_ >> shift) & 0xFFu) * m >> 8) & 0xFFu) << shift;
      color[i] = out;
    }
  }
  uint32_t base_ = 0xFFFFFFFFu;
  float min_ = 1, max_ = 1;
};

class PositionStage final : public SetupStage {
 public:
  using SetupStage::SetupStage;
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "min")) return PushVec4(L, min_);
    if (Is(name, "max")) return PushVec4(L, max_);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "min")) min_ = CheckVec4(L, lua_gettop(L), 1);
    else if (Is(name, "max")) max_ = CheckVec4(L, lua_gettop(L), 1);
    else return -1;
    return 0;
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    ReadChecked(L, table, "min", [&](int index) { min_ = CheckVec4(L, index, 1); });
    ReadChecked(L, table, "max", [&](int index) { max_ = CheckVec4(L, index, 1); });
  }
  void Write(int32_t first, int32_t n) override {
    float* p[3] = {emitter_.Floats("pX"), emitter_.Floats("pY"), emitter_.Floats("pZ")};
    Matrix* mat = emitter_.Matrices("posMat");
    for (int32_t i = first; i < first + n; ++i) {
      p[0][i] = Lerp(min_.x, max_.x, Random());
      p[1][i] = Lerp(min_.y, max_.y, Random());
      p[2][i] = Lerp(min_.z, max_.z, Random());
      mat[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
    }
  }
  Vec4 min_, max_;
};

class VelocityStage final : public SetupStage {
 public:
  using SetupStage::SetupStage;
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "direction")) return PushVec4(L, direction_);
    if (Is(name, "minSpeed")) return Lua::PushNumber(L, minSpeed_);
    if (Is(name, "maxSpeed")) return Lua::PushNumber(L, maxSpeed_);
    if (Is(name, "inclinationVariance")) return Lua::PushNumber(L, inclinationVariance_);
    if (Is(name, "azimuthVariance")) return Lua::PushNumber(L, azimuthVariance_);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "direction")) direction_ = CheckVec4(L, lua_gettop(L), direction_.w);
    else if (Is(name, "minSpeed")) minSpeed_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "maxSpeed")) maxSpeed_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "inclinationVariance")) inclinationVariance_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "azimuthVariance")) azimuthVariance_ = static_cast<float>(luaL_checknumber(L, -1));
    else return -1;
    Derive();
    return 0;
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    ReadFloat(L, table, "minSpeed", minSpeed_);
    ReadFloat(L, table, "maxSpeed", maxSpeed_);
    ReadChecked(L, table, "direction", [&](int index) { direction_ = CheckVec4(L, index, direction_.w); });
    ReadFloat(L, table, "inclinationVariance", inclinationVariance_);
    ReadFloat(L, table, "azimuthVariance", azimuthVariance_);
    Derive();
  }
  void Derive() {
    const float length = std::sqrt(direction_.x * direction_.x + direction_.y * direction_.y + direction_.z * direction_.z);
    if (length > 0) {
      direction_.x /= length;
      direction_.y /= length;
      direction_.z /= length;
    }
    const float azimuth = std::atan2(direction_.y, direction_.x);
    const float inclination = std::acos(std::clamp(direction_.z, -1.0f, 1.0f));
    inclination_[0] = inclination - inclinationVariance_;
    inclination_[1] = inclination + inclinationVariance_;
    azimuth_[0] = azimuth - azimuthVariance_;
    azimuth_[1] = azimuth + azimuthVariance_;
  }
  void Write(int32_t first, int32_t n) override {
    float* v[3] = {emitter_.Floats("vX"), emitter_.Floats("vY"), emitter_.Floats("vZ")};
    for (int32_t i = first; i < first + n; ++i) {
      const float speed = Lerp(minSpeed_, maxSpeed_, Random()) * kStep;
      const float inc = Lerp(inclination_[0], inclination_[1], Random());
      const float az = Lerp(azimuth_[0], azimuth_[1], Random());
      v[0][i] = std::cos(az) * std::sin(inc) * speed;
      v[1][i] = std::sin(az) * std::sin(inc) * speed;
      v[2][i] = std::cos(inc) * speed;
    }
  }
  Vec4 direction_{0, 1, 0, 1};
  float minSpeed_ = 0, maxSpeed_ = 0, inclinationVariance_ = 0, azimuthVariance_ = 0;
  float inclination_[2] = {}, azimuth_[2] = {};

 public:
  explicit VelocityStage(ParticleEmitter& emitter, int) : SetupStage(emitter) { Derive(); }
};

class SourcesStage final : public SetupStage {
 public:
  using SetupStage::SetupStage;
  int GetField(lua_State*, const char*) override { return 0; }
  int SetField(lua_State* L, const char*) override {
    Lua::RaiseError(L, "Entire stage must be reset. You cannot swap out individual sources.");
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    std::vector<platform::IntRect> rects;
    for (int i = 1; Lua::GetIndexValue(L, table, i); ++i) {
      rects.push_back(Lua::CheckRectValue(L, lua_gettop(L)));
      lua_pop(L, 1);
    }
    // A new table names the whole list again.
    if (rects.empty()) Lua::RaiseError(L, "A Sources stage needs at least one Rect");
    rects_ = std::move(rects);
  }
  void Write(int32_t first, int32_t n) override {
    float* lU = emitter_.Floats("lU");
    float* rU = emitter_.Floats("rU");
    float* tV = emitter_.Floats("tV");
    float* bV = emitter_.Floats("bV");
    Matrix* size = emitter_.Matrices("sizeMat");
    const float w = emitter_.TextureWidth(), h = emitter_.TextureHeight();
    for (int32_t i = first; i < first + n; ++i) {
      const platform::IntRect& r = rects_[gen_rand32() % rects_.size()];
      lU[i] = static_cast<float>(r.left) / w;
      rU[i] = static_cast<float>(r.right) / w;
      tV[i] = static_cast<float>(r.top) / h;
      bV[i] = static_cast<float>(r.bottom) / h;
      size[i] = platform::MatrixScaling(static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top), 1);
    }
  }
  std::vector<platform::IntRect> rects_;
};

// ---- step kinds -------------------------------------------------------------

class StepStage : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  void Load(lua_State* L, bool) override { LoadSettings(L, lua_gettop(L)); }

 protected:
  virtual void LoadSettings(lua_State* L, int table) = 0;
};

class DragStage final : public StepStage {
 public:
  using StepStage::StepStage;
  int GetField(lua_State* L, const char* name) override {
    return Is(name, "factor") ? Lua::PushNumber(L, factor_) : 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (!Is(name, "factor")) return -1;
    factor_ = static_cast<float>(luaL_checknumber(L, -1));
    return 0;
  }
  void Apply(int32_t first, int32_t n) override {
    for (const char* name : {"vX", "vY", "vZ"}) {
      float* v = emitter_.Floats(name);
      for (int32_t i = first; i < first + n; ++i) v[i] *= factor_;
    }
  }

 private:
  void LoadSettings(lua_State* L, int table) override { ReadFloat(L, table, "factor", factor_); }
  float factor_ = 0.95f;
};

class ForceStage final : public StepStage {
 public:
  using StepStage::StepStage;
  int GetField(lua_State* L, const char* name) override { return Is(name, "vector") ? PushVec3(L, vector_) : 0; }
  int SetField(lua_State* L, const char* name) override {
    if (!Is(name, "vector")) return -1;
    vector_ = CheckVec4(L, lua_gettop(L), 0);
    return 0;
  }
  void Apply(int32_t first, int32_t n) override {
    const float add[3] = {vector_.x * kStepSquared, vector_.y * kStepSquared, vector_.z * kStepSquared};
    const char* names[3] = {"aX", "aY", "aZ"};
    for (int axis = 0; axis < 3; ++axis) {
      float* a = emitter_.Floats(names[axis]);
      for (int32_t i = first; i < first + n; ++i) a[i] += add[axis];
    }
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    ReadChecked(L, table, "vector", [&](int index) { vector_ = CheckVec4(L, index, 0); });
  }
  Vec4 vector_{0, -1, 0, 0};
};

class TurbulenceStage final : public StepStage {
 public:
  using StepStage::StepStage;
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "factor")) return Lua::PushNumber(L, factor_);
    for (int axis = 0; axis < 3; ++axis)
      if (Is(name, kAxes[axis])) return Lua::PushBool(L, enabled_[axis]);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "factor")) {
      factor_ = static_cast<float>(luaL_checknumber(L, -1));
      return 0;
    }
    for (int axis = 0; axis < 3; ++axis)
      if (Is(name, kAxes[axis])) {
        enabled_[axis] = Lua::CheckBool(L, lua_gettop(L));
        return 0;
      }
    return -1;
  }
  void Apply(int32_t first, int32_t n) override {
    float* a[3] = {emitter_.Floats("aX"), emitter_.Floats("aY"), emitter_.Floats("aZ")};
    for (int32_t i = first; i < first + n; ++i) {
      const uint32_t k = gen_rand32() & 7u;
      if (k >= 6) continue;
      const int axis = static_cast<int>(k / 2);
      const float f = enabled_[axis] ? factor_ : 0.0f;
      a[axis][i] += (k % 2 == 0) ? f : -f;
    }
  }

 private:
  static constexpr const char* kAxes[3] = {"x", "y", "z"};
  void LoadSettings(lua_State* L, int table) override {
    ReadFloat(L, table, "factor", factor_);
    for (int axis = 0; axis < 3; ++axis) ReadBool(L, table, kAxes[axis], enabled_[axis]);
  }
  float factor_ = 0.95f;
  bool enabled_[3] = {true, true, true};
};

class FadeStage final : public StepStage {
 public:
  using StepStage::StepStage;
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "start")) return Lua::PushNumber(L, start_);
    if (Is(name, "duration")) return Lua::PushNumber(L, duration_);
    if (Is(name, "alpha1")) return Lua::PushNumber(L, alpha1_);
    if (Is(name, "alpha2")) return Lua::PushNumber(L, alpha2_);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "start")) start_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "duration")) duration_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "alpha1")) alpha1_ = ToAlpha(luaL_checknumber(L, -1));
    else if (Is(name, "alpha2")) alpha2_ = ToAlpha(luaL_checknumber(L, -1));
    else return -1;
    return 0;
  }
  void Apply(int32_t first, int32_t n) override {
    const float* life = emitter_.Floats("life");
    uint32_t* color = emitter_.Colors("color");
    for (int32_t i = first; i < first + n; ++i) {
      // A duration of 0 fades at once: the particle is at the end of it.
      const float x = duration_ != 0 ? (life[i] - start_) / duration_ : (life[i] < start_ ? -1.0f : 1.0f);
      if (x < 0) break;  // younger particles follow
      if (x > 1) continue;
      const auto alpha = static_cast<uint32_t>(static_cast<int64_t>(x * static_cast<float>(alpha2_ - alpha1_) + alpha1_)) & 0xFFu;
      color[i] = (color[i] & 0x00FFFFFFu) | (alpha << 24);
    }
  }

 private:
  static int32_t ToAlpha(double value) { return std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, -1e9, 1e9)) : 0; }
  void LoadSettings(lua_State* L, int table) override {
    ReadFloat(L, table, "start", start_);
    ReadFloat(L, table, "duration", duration_);
    double value;
    if (Lua::GetNumberField(L, "alpha1", value, table)) alpha1_ = ToAlpha(value);
    if (Lua::GetNumberField(L, "alpha2", value, table)) alpha2_ = ToAlpha(value);
  }
  float start_ = 0, duration_ = 1;
  int32_t alpha1_ = 0, alpha2_ = 255;
};


class PathStage final : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  void Load(lua_State* L, bool) override {
    const int table = lua_gettop(L);
    // Loading sets both ends.
    ReadChecked(L, table, "position", [&](int index) { from_ = to_ = CheckVec4(L, index, 0); });
    if (ReadFloat(L, table, "scale", toScale_)) fromScale_ = toScale_;
    if (ReadFloat(L, table, "alpha", toAlpha_)) fromAlpha_ = toAlpha_;
  }
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "position")) return PushVec3(L, to_);
    if (Is(name, "scale")) return Lua::PushNumber(L, toScale_);
    if (Is(name, "alpha")) return Lua::PushNumber(L, toAlpha_);
    return 0;
  }
  // The next emission spreads from the old value to the new one.
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "position")) {
      const Vec4 to = CheckVec4(L, lua_gettop(L), 0);
      from_ = to_;
      to_ = to;
    } else if (Is(name, "scale")) {
      const auto to = static_cast<float>(luaL_checknumber(L, -1));
      fromScale_ = toScale_;
      toScale_ = to;
    } else if (Is(name, "alpha")) {
      const auto to = static_cast<float>(luaL_checknumber(L, -1));
      fromAlpha_ = toAlpha_;
      toAlpha_ = to;
    } else {
      return -1;
    }
    return 0;
  }
  void OnEmit(int32_t first, int32_t n) override {
    float* p[3] = {emitter_.Floats("pX"), emitter_.Floats("pY"), emitter_.Floats("pZ")};
    float* scale = emitter_.Floats("scale");
    uint32_t* color = emitter_.Colors("color");
    Matrix* scaleMat = emitter_.Matrices("scaleMat");
    Matrix* posMat = emitter_.Matrices("posMat");
    const float step = 1.0f / static_cast<float>(std::max(n, 1));
    const auto a0 = static_cast<int32_t>(fromAlpha_ * 255.0f);
    const auto a1 = static_cast<int32_t>(toAlpha_ * 255.0f);
    float t = 0;
    for (int32_t i = first; i < first + n; ++i) {
      t += step;
      p[0][i] = Lerp(from_.x, to_.x, t);
      p[1][i] = Lerp(from_.y, to_.y, t);
      p[2][i] = Lerp(from_.z, to_.z, t);
      scale[i] = Lerp(fromScale_, toScale_, t);
      scaleMat[i] = platform::MatrixScaling(scale[i], scale[i], 1.0f);
      const auto m = static_cast<int32_t>(t * 255.0f);
      const auto alpha = static_cast<uint32_t>(((255 - m) * a0 + m * a1) >> 8) & 0xFFu;
      color[i] = (color[i] & 0x00FFFFFFu) | (alpha << 24);
      posMat[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
    }
  }

 private:
  Vec4 from_{0, 0, 0, 0}, to_{0, 0, 0, 0};
  float fromScale_ = 1, toScale_ = 1, fromAlpha_ = 1, toAlpha_ = 1;
};

class PlaneCollisionStage final : public StepStage {
 public:
  using StepStage::StepStage;
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "position")) return PushVec3(L, position_);
    if (Is(name, "normal")) return PushVec3(L, normal_);
    if (Is(name, "elasticity")) return Lua::PushNumber(L, elasticity_);
    if (Is(name, "friction")) return Lua::PushNumber(L, friction_);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "position")) position_ = CheckVec4(L, lua_gettop(L), 0);
    else if (Is(name, "normal")) normal_ = CheckVec4(L, lua_gettop(L), 0);
    else if (Is(name, "elasticity")) elasticity_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "friction")) friction_ = static_cast<float>(luaL_checknumber(L, -1));
    else return -1;
    Normalise();
    return 0;
  }
  void Apply(int32_t first, int32_t n) override {
    float* p[3] = {emitter_.Floats("pX"), emitter_.Floats("pY"), emitter_.Floats("pZ")};
    float* v[3] = {emitter_.Floats("vX"), emitter_.Floats("vY"), emitter_.Floats("vZ")};
    Matrix* posMat = emitter_.Matrices("posMat");
    const float nrm[3] = {normal_.x, normal_.y, normal_.z};
    const float at[3] = {position_.x, position_.y, position_.z};
    for (int32_t i = first; i < first + n; ++i) {
      float d = 0;
      for (int k = 0; k < 3; ++k) d += (p[k][i] - at[k]) * nrm[k];
      if (!(d < 0)) continue;
      for (int k = 0; k < 3; ++k) p[k][i] -= nrm[k] * d;
      posMat[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
      float vn = 0;
      for (int k = 0; k < 3; ++k) vn += v[k][i] * nrm[k];
      for (int k = 0; k < 3; ++k) {
        const float vt = v[k][i] - nrm[k] * vn;
        v[k][i] = v[k][i] - friction_ * vt - (1 + elasticity_) * vn * nrm[k];
      }
    }
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    ReadChecked(L, table, "position", [&](int index) { position_ = CheckVec4(L, index, 0); });
    ReadChecked(L, table, "normal", [&](int index) { normal_ = CheckVec4(L, index, 0); });
    ReadFloat(L, table, "elasticity", elasticity_);
    ReadFloat(L, table, "friction", friction_);
    Normalise();
  }
  void Normalise() {
    const float length = std::sqrt(normal_.x * normal_.x + normal_.y * normal_.y + normal_.z * normal_.z);
    if (length > 0) {
      normal_.x /= length;
      normal_.y /= length;
      normal_.z /= length;
    }
    elasticity_ = std::clamp(elasticity_, 0.0f, 1.0f);
    friction_ = std::clamp(friction_, 0.0f, 1.0f);
  }
  Vec4 position_{0, 0, 0, 0}, normal_{0, 1, 0, 0};
  float elasticity_ = 1, friction_ = 0;
};

class RevolveStage final : public StepStage {
 public:
  using StepStage::StepStage;
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "position")) return PushVec3(L, position_);
    if (Is(name, "factor")) return Lua::PushNumber(L, factor_);
    if (Is(name, "distanceMod")) return Lua::PushNumber(L, distanceMod_);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "position")) position_ = CheckVec4(L, lua_gettop(L), 0);
    else if (Is(name, "factor")) factor_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "distanceMod")) distanceMod_ = static_cast<float>(luaL_checknumber(L, -1));
    else return -1;
    return 0;
  }
  void Apply(int32_t first, int32_t n) override {
    float* p[2] = {emitter_.Floats("pX"), emitter_.Floats("pY")};
    const float* pz = emitter_.Floats("pZ");
    for (int32_t i = first; i < first + n; ++i) {
      const float ex = p[0][i] - position_.x, ey = p[1][i] - position_.y, ez = pz[i] - position_.z;
      const float denominator = (ex * ex + ey * ey + ez * ez) * distanceMod_ * distanceMod_;
      // A particle at the centre has no direction to turn.
      if (!(denominator > 0)) continue;
      const float angle = factor_ / denominator;
      const float c = std::cos(angle), s = std::sin(angle);
      p[0][i] = position_.x + ex * c + ey * s;
      p[1][i] = position_.y - ex * s + ey * c;
    }
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    ReadChecked(L, table, "position", [&](int index) { position_ = CheckVec4(L, index, 0); });
    ReadFloat(L, table, "factor", factor_);
    ReadFloat(L, table, "distanceMod", distanceMod_);
  }
  Vec4 position_{0, 0, 0, 0};
  float factor_ = 1, distanceMod_ = 1;
};

class PositionPerspectiveStage final : public SetupStage {
 public:
  explicit PositionPerspectiveStage(ParticleEmitter& emitter) : SetupStage(emitter) { Derive(); }
  int GetField(lua_State* L, const char* name) override {
    if (Is(name, "min")) return PushVec4(L, min_);
    if (Is(name, "max")) return PushVec4(L, max_);
    if (Is(name, "fovy")) return Lua::PushNumber(L, fovy_);
    if (Is(name, "aspectRatio")) return Lua::PushNumber(L, aspectRatio_);
    if (Is(name, "zN")) return Lua::PushNumber(L, zN_);
    if (Is(name, "zF")) return Lua::PushNumber(L, zF_);
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "min")) min_ = CheckVec4(L, lua_gettop(L), 1);
    else if (Is(name, "max")) max_ = CheckVec4(L, lua_gettop(L), 1);
    else if (Is(name, "fovy")) fovy_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "aspectRatio")) aspectRatio_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "zN")) zN_ = static_cast<float>(luaL_checknumber(L, -1));
    else if (Is(name, "zF")) zF_ = static_cast<float>(luaL_checknumber(L, -1));
    else return -1;
    Derive();
    return 0;
  }

 private:
  void LoadSettings(lua_State* L, int table) override {
    ReadChecked(L, table, "min", [&](int index) { min_ = CheckVec4(L, index, 1); });
    ReadChecked(L, table, "max", [&](int index) { max_ = CheckVec4(L, index, 1); });
    float values[4] = {fovy_, aspectRatio_, zN_, zF_};
    const char* keys[4] = {"fovy", "aspectRatio", "zN", "zF"};
    for (int k = 0; k < 4; ++k) {
      lua_getfield(L, table, keys[k]);
      const bool number = lua_type(L, -1) == LUA_TNUMBER;
      if (number) values[k] = static_cast<float>(lua_tonumber(L, -1));
      lua_pop(L, 1);
      if (!number)
        Lua::RaiseError(L, Format("Position perspective stage expects numeric fields %s, %s, %s, %s", "fovy",
                                  "aspectRatio", "zN", "zF"));
    }
    fovy_ = values[0];
    aspectRatio_ = values[1];
    zN_ = values[2];
    zF_ = values[3];
    Derive();
  }
  // The box's corners in camera space. Depths of 0 and a box without depth
  // divide by zero: such settings place every particle at the near corner.
  void Derive() {
    const float d = zF_ - zN_;
    const float z0 = zN_ + min_.z * d, z1 = zN_ + max_.z * d;
    const float ty = std::tan(fovy_ / 2);
    const float tx = std::tan(std::atan(aspectRatio_ * ty));
    const float s0 = zN_ != 0 ? z0 / zN_ : 0, s1 = zF_ != 0 ? z1 / zF_ : 0;
    const float wn = 2 * tx * zN_, hn = 2 * ty * zN_, wf = 2 * tx * zF_, hf = 2 * ty * zF_;
    const float l0 = 0.5f * min_.x * wn * s0, r0 = 0.5f * max_.x * wn * s0;
    const float t0 = 0.5f * max_.y * hn * s0, b0 = 0.5f * min_.y * hn * s0;
    const float l1 = 0.5f * min_.x * wf * s1, r1 = 0.5f * max_.x * wf * s1;
    const float t1 = 0.5f * max_.y * hf * s1, b1 = 0.5f * min_.y * hf * s1;
    const float w0 = r0 - l0, h0 = t0 - b0, w1 = r1 - l1, h1 = t1 - b1;
    a0_ = w0 * h0;
    const float a1 = w1 * h1;
    dA_ = a1 - a0_;
    w0_ = w0;
    dW_ = w1 - w0;
    h0_ = h0;
    dH_ = h1 - h0;
    l0_ = l0;
    dL_ = l1 - l0;
    t0_ = t0;
    dT_ = t1 - t0;
    k_ = a1 != 0 ? z1 * z1 / a1 : 0;
    depthFactor_ = d != 0 ? 1 / d : 0;
  }
  void Write(int32_t first, int32_t n) override {
    float* p[3] = {emitter_.Floats("pX"), emitter_.Floats("pY"), emitter_.Floats("pZ")};
    Matrix* mat = emitter_.Matrices("posMat");
    const float depth = max_.z - min_.z;
    for (int32_t i = first; i < first + n; ++i) {
      const float r1 = Random();
      const float z = std::sqrt(std::max(((1 - r1 * r1) * dA_ + a0_) * k_, 0.0f));
      const float g = depth != 0 ? ((z - zN_) * depthFactor_ - min_.z) / depth : 0;
      const float r2 = Random();
      p[0][i] = r2 * (w0_ + g * dW_) + l0_ + g * dL_;
      const float r3 = Random();
      p[1][i] = t0_ + g * dT_ - r3 * (h0_ + g * dH_);
      p[2][i] = z;
      mat[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
    }
  }
  Vec4 min_, max_;
  float fovy_ = 0.7853982f, aspectRatio_ = 1, zN_ = 0, zF_ = 1;
  float a0_ = 0, dA_ = 0, w0_ = 0, dW_ = 0, h0_ = 0, dH_ = 0, l0_ = 0, dL_ = 0, t0_ = 0, dT_ = 0, k_ = 0,
        depthFactor_ = 0;
};

// Runs script functions per particle: "Init" over slots, "Emit" over new
// particles. Each call and the checks of its results run protected; a failure
// ends the program with the script's error.
class ScriptStage final : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  // The functions stay in the script state's registry until it closes: the
  // state may be gone before the stage is.
  void Load(lua_State* L, bool) override {
    const int table = lua_gettop(L);
    L_ = L;
    for (int k = 0; k < 2; ++k) {
      Unref(refs_[k]);
      lua_getfield(L, table, kKeys[k]);
      if (lua_isfunction(L, -1)) refs_[k] = luaL_ref(L, LUA_REGISTRYINDEX);
      else lua_pop(L, 1);
    }
  }
  int GetField(lua_State* L, const char* name) override {
    for (int k = 0; k < 2; ++k)
      if (Is(name, kKeys[k])) {
        if (refs_[k] == LUA_NOREF) lua_pushnil(L);
        else lua_rawgeti(L, LUA_REGISTRYINDEX, refs_[k]);
        return 1;
      }
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    for (int k = 0; k < 2; ++k)
      if (Is(name, kKeys[k])) {
        if (!lua_isfunction(L, -1) && !lua_isnil(L, -1)) Lua::RaiseError(L, Format("%s must be set to a function", name));
        L_ = L;
        Unref(refs_[k]);
        if (lua_isfunction(L, -1)) {
          lua_pushvalue(L, -1);
          refs_[k] = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        return 0;
      }
    return -1;
  }
  void InitAll(int32_t first, int32_t n) override { Run(refs_[0], first, n); }
  void OnEmit(int32_t first, int32_t n) override { Run(refs_[1], first, n); }

 private:
  static constexpr const char* kKeys[2] = {"Init", "Emit"};
  struct Call {
    ScriptStage* stage;
    int ref;
    int32_t slot;
  };
  void Unref(int& ref) {
    if (ref != LUA_NOREF && L_) luaL_unref(L_, LUA_REGISTRYINDEX, ref);
    ref = LUA_NOREF;
  }
  void Run(int ref, int32_t first, int32_t n) {
    if (ref == LUA_NOREF || !L_) return;
    for (int32_t i = first; i < first + n; ++i) {
      Call call{this, ref, i};
      const int top = lua_gettop(L_);
      lua_pushcfunction(L_, &CallOne);
      lua_pushlightuserdata(L_, &call);
      if (lua_pcall(L_, 1, 0, 0) != 0) Lua::RaiseCallError(L_, "Error while calling Lua particle stage: %s");
      lua_settop(L_, top);
    }
  }
  // Inside the protected call: the function and the checks of its results.
  static int CallOne(lua_State* L) {
    const Call& call = *static_cast<const Call*>(lua_touserdata(L, 1));
    lua_rawgeti(L, LUA_REGISTRYINDEX, call.ref);
    lua_pushnumber(L, call.slot);
    lua_call(L, 1, 7);
    Lua::CatchExcept(L, [&] { call.stage->Store(L, lua_gettop(L) - 6, call.slot); });
    return 0;
  }
  void Store(lua_State* L, int results, int32_t i) {
    const Lua::Vector position = Lua::Vector::Check(L, results);
    const Lua::Vector velocity = Lua::Vector::Check(L, results + 1);
    const auto angle = static_cast<float>(luaL_checknumber(L, results + 2));
    const auto scale = static_cast<float>(luaL_checknumber(L, results + 3));
    const uint32_t color = Lua::CheckColorValue(L, results + 4);
    const platform::IntRect source = Lua::CheckRectValue(L, results + 5);
    const float w = emitter_.TextureWidth(), h = emitter_.TextureHeight();
    float* p[3] = {emitter_.Floats("pX"), emitter_.Floats("pY"), emitter_.Floats("pZ")};
    float* v[3] = {emitter_.Floats("vX"), emitter_.Floats("vY"), emitter_.Floats("vZ")};
    p[0][i] = static_cast<float>(position.x);
    p[1][i] = static_cast<float>(position.y);
    p[2][i] = static_cast<float>(position.z);
    v[0][i] = static_cast<float>(velocity.x) * kStep;
    v[1][i] = static_cast<float>(velocity.y) * kStep;
    v[2][i] = static_cast<float>(velocity.z) * kStep;
    emitter_.Floats("angle")[i] = angle;
    emitter_.Floats("scale")[i] = scale;
    emitter_.Colors("color")[i] = color;
    emitter_.Floats("lU")[i] = static_cast<float>(source.left) / w;
    emitter_.Floats("rU")[i] = static_cast<float>(source.right) / w;
    emitter_.Floats("tV")[i] = static_cast<float>(source.top) / h;
    emitter_.Floats("bV")[i] = static_cast<float>(source.bottom) / h;
    emitter_.Matrices("sizeMat")[i] =
        platform::MatrixScaling(static_cast<float>(source.right - source.left), static_cast<float>(source.bottom - source.top), 1);
    emitter_.Matrices("posMat")[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
    emitter_.Matrices("angleMat")[i] = platform::MatrixRotationZ(angle);
    emitter_.Matrices("scaleMat")[i] = platform::MatrixScaling(scale, scale, 1);
  }

  lua_State* L_ = nullptr;
  int refs_[2] = {LUA_NOREF, LUA_NOREF};
};

template <class Stage>
std::unique_ptr<ParticleStage> Make(ParticleEmitter& emitter) {
  return std::make_unique<Stage>(emitter);
}

struct KindEntry {
  std::string_view name;
  std::unique_ptr<ParticleStage> (*make)(ParticleEmitter&);
};

std::unique_ptr<ParticleStage> MakeVelocity(ParticleEmitter& emitter) {
  return std::make_unique<VelocityStage>(emitter, 0);
}

constexpr std::array<KindEntry, 15> kKinds{{
    {"Angle", &Make<AngleStage>},
    {"Color", &Make<ColorStage>},
    {"Drag", &Make<DragStage>},
    {"Fade", &Make<FadeStage>},
    {"Force", &Make<ForceStage>},
    {"PlaneCollision", &Make<PlaneCollisionStage>},
    {"Position", &Make<PositionStage>},
    {"PositionPerspective", &Make<PositionPerspectiveStage>},
    {"Revolve", &Make<RevolveStage>},
    {"Scale", &Make<ScaleStage>},
    {"Script", &Make<ScriptStage>},
    {"Sources", &Make<SourcesStage>},
    {"Turbulence", &Make<TurbulenceStage>},
    {"Velocity", &MakeVelocity},
    {"Path", &Make<PathStage>},
}};

const std::array<std::string_view, kKinds.size()> kNames = [] {
  std::array<std::string_view, kKinds.size()> names{};
  for (size_t i = 0; i < kKinds.size(); ++i) names[i] = kKinds[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> StageKinds() { return kNames; }

std::unique_ptr<ParticleStage> MakeStage(std::string_view kind, ParticleEmitter& emitter) {
  for (const KindEntry& entry : kKinds)
    if (entry.name == kind) return entry.make(emitter);
  return nullptr;
}

}  // namespace Particle
