/*
 * Builds the fifteen kinds of stage that set up and move a particle emitter's particles, and looks
 * them up by name for scripts. Stages keep no per-particle data: they fetch the emitter's arrays
 * by name ("pX", "color", "posMat") and write the slots first to first + n - 1, so the arrays are
 * how one stage hands its work to the next. Setup kinds write at emission or once at
 * initialisation, step kinds change live particles in Apply, and Path and Script handle their own
 * loading. Most stages describe their fields as a list of settings, from which loading, reading
 * and writing by name all work, followed by Derive for whatever is computed from them. A load
 * reads and checks the whole table before it stores anything.
 */
#include "scene/particles/particle_stages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "base/errors.h"
#include "base/sfmt.h"
#include "platform/os/rect.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/lua/script_activity.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "scene/values/vector.h"

namespace Particle {

namespace {

using platform::Matrix;

// Gives a at r = 0 and b at r = 1. The ends need no order: with a = 4, b = 2 and r = 0.25 the
// result is 3.5.
float Lerp(float a, float b, float r) { return a + r * (b - a); }

// Lenient creation reads: a value of another type counts as absent.
bool ReadFloat(lua_State* L, int table, const char* key, float& out) {
  // Read into a local so that `out` keeps its old value when the field is absent; PathStage::Load
  // counts on this to keep its current settings.
  double value;
  if (!Lua::GetNumberField(L, key, value, table)) return false;
  out = static_cast<float>(value);
  return true;
}
// Checked creation reads of Vectors and Colors; nil is absent.
template <class Read>
void ReadChecked(lua_State* L, int table, const char* key, const Read& read) {
  // The reader gets the absolute index of the value, so it may push onto the stack itself; the
  // single pop then expects the reader to have left the stack balanced.
  lua_getfield(L, table, key);
  if (!lua_isnil(L, -1)) read(lua_gettop(L));
  lua_pop(L, 1);
}

// Also serves as a plain x, y, z triple; stages that work with three components ignore w.
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 1;
};
// The parameter w is what a Vector with fewer than four components ends up with; its own w wins
// when it has one.
Vec4 CheckVec4(lua_State* L, int index, float w) {
  const Lua::Vector v = Lua::Vector::Check(L, index);
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z),
          v.dims >= 4 ? static_cast<float>(v.w) : w};
}
// Scales x, y and z to length 1 (w untouched); a zero vector stays.
void Normalise3(Vec4& v) {
  // Example: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). Without the test for zero, a zero
  // vector would turn into NaNs that spread to every particle computed from it.
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length > 0) {
    v.x /= length;
    v.y /= length;
    v.z /= length;
  }
}
int PushVec3(lua_State* L, const Vec4& v) { return Lua::Vector::Push(L, Lua::Vector::Make3(v.x, v.y, v.z)); }
int PushVec4(lua_State* L, const Vec4& v) { return Lua::Vector::Push(L, Lua::Vector::Make4(v.x, v.y, v.z, v.w)); }

// Compares the characters; two equal names from Lua and from a literal are different pointers.
bool Is(const char* name, const char* key) { return std::string_view(name) == key; }

// Alphas are whole numbers: truncated, held within ±1e9; not finite gives 0.
int32_t ToAlpha(double value) { return std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, -1e9, 1e9)) : 0; }

// ---- settings -----------------------------------------------------------------

// A setting scripts read and write by name: how its value converts and the
// member it lives in.
struct Setting {
  // The type decides which member of the union `at` is valid, so the two must be set together; the
  // helper functions below do that.
  enum Type { kNumber, kAlpha, kFlag, kColor, kVec3, kVec4 };
  const char* name;
  Type type;
  union {
    float* number;
    int32_t* alpha;
    bool* flag;
    uint32_t* color;
    Vec4* vec;
  } at;
  // Vectors: the w a Vector without one gives; none keeps the current w.
  std::optional<float> w;
};

// Keeps the address of the field, not its value. A stage's list points into the stage itself, so
// the stage has to stay where it was built for as long as the list is used.
Setting Number(const char* name, float& value) { return {name, Setting::kNumber, {.number = &value}, {}}; }
// A number truncated to a whole alpha.
Setting Alpha(const char* name, int32_t& value) { return {name, Setting::kAlpha, {.alpha = &value}, {}}; }
Setting Flag(const char* name, bool& value) { return {name, Setting::kFlag, {.flag = &value}, {}}; }
Setting ColorValue(const char* name, uint32_t& value) { return {name, Setting::kColor, {.color = &value}, {}}; }
// Read back with three components; a Vector without w stores w 0.
Setting Vec3(const char* name, Vec4& value) { return {name, Setting::kVec3, {.vec = &value}, 0.0f}; }
// Read back with four components.
Setting Vec4Of(const char* name, Vec4& value, std::optional<float> w) {
  return {name, Setting::kVec4, {.vec = &value}, w};
}

// A linear search, as the lists hold six entries at most. The pointer returned leads into the
// caller's list.
const Setting* FindSetting(std::span<const Setting> settings, const char* name) {
  for (const Setting& setting : settings)
    if (Is(name, setting.name)) return &setting;
  return nullptr;
}

// Pushes the named setting: 1, or 0 when there is none.
int PushSetting(lua_State* L, std::span<const Setting> settings, const char* name) {
  const Setting* setting = FindSetting(settings, name);
  if (!setting) return 0;
  switch (setting->type) {
    case Setting::kNumber: return Lua::PushNumber(L, *setting->at.number);
    case Setting::kAlpha: return Lua::PushNumber(L, *setting->at.alpha);
    case Setting::kFlag: return Lua::PushBool(L, *setting->at.flag);
    case Setting::kColor: return Lua::PushColorValue(L, *setting->at.color);
    case Setting::kVec3: return PushVec3(L, *setting->at.vec);
    case Setting::kVec4: return PushVec4(L, *setting->at.vec);
  }
  // Reached by no listed type; it keeps the function returning a value on every path.
  return 0;
}

// Stores the value on the stack top in the named setting, which requires
// its type; false when there is no such setting. Numbers are checked at -1,
// the others at the top's index: the argument their errors name.
bool WriteSetting(lua_State* L, std::span<const Setting> settings, const char* name) {
  // The name is looked up before the value is checked, so an unknown name is reported as such and
  // not as a type error.
  const Setting* setting = FindSetting(settings, name);
  if (!setting) return false;
  const int top = lua_gettop(L);
  switch (setting->type) {
    case Setting::kNumber: *setting->at.number = static_cast<float>(luaL_checknumber(L, -1)); break;
    case Setting::kAlpha: *setting->at.alpha = ToAlpha(luaL_checknumber(L, -1)); break;
    case Setting::kFlag: *setting->at.flag = Lua::CheckBool(L, top); break;
    case Setting::kColor: *setting->at.color = Lua::CheckColorValue(L, top); break;
    case Setting::kVec3:
    // With w empty the stored w is kept: a direction whose w is 1, given a Vector of three
    // components, still has w 1 afterwards.
    case Setting::kVec4: *setting->at.vec = CheckVec4(L, top, setting->w.value_or(setting->at.vec->w)); break;
  }
  return true;
}

// A setting's value as a table gave it; absent when the table had none.
struct ReadValue {
  // Number also carries alphas, which StoreSettings truncates later; `present` tells an absent
  // field from one that was given as 0 or false.
  bool present = false;
  double number = 0;
  bool flag = false;
  uint32_t color = 0;
  Vec4 vec;
};

// Reads the settings from `table`: numbers and booleans leniently (another
// type counts as absent), Colors and Vectors checked (nil is absent). Nothing
// is stored, so a wrong value leaves the stage as it was.
std::vector<ReadValue> ReadSettings(lua_State* L, int table, std::span<const Setting> settings) {
  // One entry per setting, in the same order; StoreSettings pairs the two lists by index.
  std::vector<ReadValue> values(settings.size());
  for (size_t i = 0; i < settings.size(); ++i) {
    const Setting& setting = settings[i];
    ReadValue& value = values[i];
    switch (setting.type) {
      case Setting::kNumber:
      case Setting::kAlpha: value.present = Lua::GetNumberField(L, setting.name, value.number, table); break;
      case Setting::kFlag: value.present = Lua::GetBoolField(L, setting.name, value.flag, table); break;
      case Setting::kColor:
      case Setting::kVec3:
      case Setting::kVec4:
        lua_getfield(L, table, setting.name);
        value.present = !lua_isnil(L, -1);
        if (value.present && setting.type == Setting::kColor) value.color = Lua::CheckColorValue(L, lua_gettop(L));
        else if (value.present) value.vec = CheckVec4(L, lua_gettop(L), setting.w.value_or(setting.at.vec->w));
        // Popped whether or not the value was nil, so the stack is as high after each setting as
        // before it.
        lua_pop(L, 1);
        break;
    }
  }
  return values;
}

// The values must come from ReadSettings over the same list. An absent one is skipped, which is
// why loading a second table changes just the fields it names and leaves the others at their
// current values.
void StoreSettings(std::span<const Setting> settings, const std::vector<ReadValue>& values) {
  for (size_t i = 0; i < settings.size(); ++i) {
    const Setting& setting = settings[i];
    const ReadValue& value = values[i];
    if (!value.present) continue;
    switch (setting.type) {
      case Setting::kNumber: *setting.at.number = static_cast<float>(value.number); break;
      case Setting::kAlpha: *setting.at.alpha = ToAlpha(value.number); break;
      case Setting::kFlag: *setting.at.flag = value.flag; break;
      case Setting::kColor: *setting.at.color = value.color; break;
      case Setting::kVec3:
      case Setting::kVec4: *setting.at.vec = value.vec; break;
    }
  }
}

// A stage whose settings are a list of plain fields: reading, writing and
// loading them work from the list. After a load or a write the stage derives
// what it keeps from them.
class SettingsStage : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  int GetField(lua_State* L, const char* name) override { return PushSetting(L, Settings(), name); }
  // Returns -1 for a name the stage does not have and 0 once the value is stored. Derive must
  // follow each write, or values computed from the field, such as VelocityStage's angle ranges,
  // would still belong to the old one.
  int SetField(lua_State* L, const char* name) override {
    if (!WriteSetting(L, Settings(), name)) return -1;
    Derive();
    return 0;
  }

 protected:
  // The list must describe the same fields in the same order on each call, since LoadSettings asks
  // for it twice, once to read and once to store.
  virtual std::span<const Setting> Settings() const = 0;
  // `first` when the stage is being created.
  virtual void LoadSettings(lua_State* L, int table, bool /*first*/) {
    StoreSettings(Settings(), ReadSettings(L, table, Settings()));
    Derive();
  }
  // Runs after each load and each single write, so it has to cope with being repeated on values it
  // has already adjusted. Normalising or clamping a field twice gives the same result.
  virtual void Derive() {}
};

// A stage whose settings are written when particles are emitted or, with
// "init", into the slots once.
class SetupStage : public SettingsStage {
 public:
  using SettingsStage::SettingsStage;
  // The table is expected on the stack top. "init" is looked at on the first load alone: a later
  // table cannot move the stage from one way of writing to the other.
  void Load(lua_State* L, bool first) final {
    const int table = lua_gettop(L);
    if (first) Lua::GetBoolField(L, "init", init_, table);
    LoadSettings(L, table, first);
  }
  // InitAll and OnEmit test init_ in opposite ways, so a given stage writes in one of them and
  // does nothing in the other. With "init" the slots keep their values and an emission does not
  // draw them again.
  void InitAll(int32_t first, int32_t n) final {
    if (init_) Write(first, n);
  }
  void OnEmit(int32_t first, int32_t n) final {
    if (!init_) Write(first, n);
  }

 protected:
  // Fills the slots first to first + n - 1; with n = 0 the loops of the kinds below do nothing.
  virtual void Write(int32_t first, int32_t n) = 0;
  bool init_ = false;
};

// Draws one number per particle between "min" and "max" into a field and
// builds the field's matrix from it: the Angle and Scale kinds.
class RangeStage final : public SetupStage {
 public:
  // Names the array for the drawn number and the one for its matrix, with the function that turns
  // one into the other. That is all in which Angle and Scale differ.
  struct Target {
    const char* field;
    const char* matrix;
    Matrix (*make)(float);
    float fallback;  // of min and max
  };
  // Both ends start at the fallback, so a stage without "min" and "max" gives each particle the
  // neutral value: angle 0 or scale 1.
  RangeStage(ParticleEmitter& emitter, const Target& target)
      : SetupStage(emitter), target_(target), min_(target.fallback), max_(target.fallback) {}

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  void Write(int32_t first, int32_t n) override {
    float* value = emitter_.Floats(target_.field);
    Matrix* mat = emitter_.Matrices(target_.matrix);
    for (int32_t i = first; i < first + n; ++i) {
      // One draw per particle: with min 2 and max 4 a draw of 0.25 gives 2.5. The number and its
      // matrix are written together so that they agree.
      value[i] = Lerp(min_, max_, Random());
      mat[i] = target_.make(value[i]);
    }
  }
  const Target target_;
  float min_, max_;
  const Setting settings_[2] = {Number("min", min_), Number("max", max_)};
};

const RangeStage::Target kAngle{"angle", "angleMat", &platform::MatrixRotationZ, 0.0f};
// The lambda captures nothing and therefore converts to the plain function pointer that Target
// holds. z is left at 1, so the scale acts in the particle's plane only.
const RangeStage::Target kScale{"scale", "scaleMat", [](float scale) { return platform::MatrixScaling(scale, scale, 1.0f); },
                                1.0f};

// Draws one brightness per particle and multiplies red, green and blue by it, so particles differ
// in lightness but share the hue of the base colour.
class ColorStage final : public SetupStage {
 public:
  using SetupStage::SetupStage;

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  void Write(int32_t first, int32_t n) override {
    uint32_t* color = emitter_.Colors("color");
    for (int32_t i = first; i < first + n; ++i) {
      const float v = Lerp(min_, max_, Random());
      // Brightness as a whole number where 255 stands for 1. A draw of 0.5 gives 127, and a
      // channel of 255 then becomes 255 * 127 >> 8 = 126.
      const auto m = static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f));
      // Alpha is taken from the base unscaled; the whole colour is written, so an alpha that an
      // earlier stage put in the slot is replaced.
      uint32_t out = base_ & 0xFF000000u;
      // The mask holds each product to its own byte. For a brightness above 1 the product can pass
      // 255, and without the mask it would run into the next channel.
      for (int shift : {16, 8, 0}) out |= ((((base_ >> shift) & 0xFFu) * m >> 8) & 0xFFu) << shift;
      color[i] = out;
    }
  }
  uint32_t base_ = 0xFFFFFFFFu;
  float min_ = 1, max_ = 1;
  const Setting settings_[3] = {ColorValue("base", base_), Number("min", min_), Number("max", max_)};
};

class PositionStage final : public SetupStage {
 public:
  using SetupStage::SetupStage;

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  void Write(int32_t first, int32_t n) override {
    float* p[3] = {emitter_.Floats("pX"), emitter_.Floats("pY"), emitter_.Floats("pZ")};
    Matrix* mat = emitter_.Matrices("posMat");
    for (int32_t i = first; i < first + n; ++i) {
      // Each axis has its own draw, so the particles fill the box between the two corners; a
      // shared draw would put them all on its diagonal.
      p[0][i] = Lerp(min_.x, max_.x, Random());
      p[1][i] = Lerp(min_.y, max_.y, Random());
      p[2][i] = Lerp(min_.z, max_.z, Random());
      // The matrix repeats the three coordinates and has to be rebuilt whenever they are written.
      mat[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
    }
  }
  // Both corners start at the origin, so a stage given neither places all its particles there.
  Vec4 min_, max_;
  const Setting settings_[2] = {Vec4Of("min", min_, 1.0f), Vec4Of("max", max_, 1.0f)};
};

class VelocityStage final : public SetupStage {
 public:
  // Derive runs here so that the angle ranges fit the default direction even before a table is
  // loaded.
  explicit VelocityStage(ParticleEmitter& emitter) : SetupStage(emitter) { Derive(); }

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  void Derive() override {
    // Normalised in place, so a script that reads "direction" back gets the unit vector. A zero
    // direction stays zero and gives azimuth 0 and inclination pi / 2, which points along +x.
    Normalise3(direction_);
    const float azimuth = std::atan2(direction_.y, direction_.x);
    // Rounding can leave a unit vector's z slightly beyond 1, for which acos would give NaN; the
    // clamp prevents that.
    const float inclination = std::acos(std::clamp(direction_.z, -1.0f, 1.0f));
    // Angles are in radians, and the variance reaches to either side. The default direction (0, 1,
    // 0) has azimuth and inclination pi / 2; an azimuthVariance of 0.1 then spreads particles 0.1
    // to the left and right of it.
    inclination_[0] = inclination - inclinationVariance_;
    inclination_[1] = inclination + inclinationVariance_;
    azimuth_[0] = azimuth - azimuthVariance_;
    azimuth_[1] = azimuth + azimuthVariance_;
  }
  void Write(int32_t first, int32_t n) override {
    float* v[3] = {emitter_.Floats("vX"), emitter_.Floats("vY"), emitter_.Floats("vZ")};
    for (int32_t i = first; i < first + n; ++i) {
      // Scaled by kStep, as ScriptStage::Store does with a script's velocity, so both leave vX, vY
      // and vZ in the same unit.
      const float speed = Lerp(minSpeed_, maxSpeed_, Random()) * kStep;
      const float inc = Lerp(inclination_[0], inclination_[1], Random());
      const float az = Lerp(azimuth_[0], azimuth_[1], Random());
      // Spherical to Cartesian, with the inclination measured from the z axis. With both angles at
      // pi / 2 this gives (0, speed, 0), the default direction again.
      v[0][i] = std::cos(az) * std::sin(inc) * speed;
      v[1][i] = std::sin(az) * std::sin(inc) * speed;
      v[2][i] = std::cos(inc) * speed;
    }
  }
  Vec4 direction_{0, 1, 0, 1};
  float minSpeed_ = 0, maxSpeed_ = 0, inclinationVariance_ = 0, azimuthVariance_ = 0;
  float inclination_[2] = {}, azimuth_[2] = {};
  // The direction keeps its w when given a Vector without one.
  const Setting settings_[5] = {Vec4Of("direction", direction_, std::nullopt), Number("minSpeed", minSpeed_),
                                Number("maxSpeed", maxSpeed_), Number("inclinationVariance", inclinationVariance_),
                                Number("azimuthVariance", azimuthVariance_)};
};

// A list of rectangles that only a whole new table replaces.
class SourcesStage final : public SetupStage {
 public:
  using SetupStage::SetupStage;
  // Refuses every name, so the list can change through a load alone, which checks it as a whole.
  int SetField(lua_State* L, const char*) override {
    Lua::RaiseError(L, "Entire stage must be reset. You cannot swap out individual sources.");
  }

 private:
  // An empty list makes reading any setting by name report that there is none.
  std::span<const Setting> Settings() const override { return {}; }
  void LoadSettings(lua_State* L, int table, bool) override {
    std::vector<platform::IntRect> rects;
    // Indices start at 1 as in Lua, and the list ends at the first index without a value; entries
    // after a gap are not seen.
    for (int i = 1; Lua::GetIndexValue(L, table, i); ++i) {
      // The label carries the index, so an error names the entry at fault, such as sources[3].
      rects.push_back(Lua::CheckDrawnRectValue(L, lua_gettop(L), Format("sources[%d]", i)));
      lua_pop(L, 1);
    }
    // A new table names the whole list again.
    if (rects.empty()) Lua::RaiseError(L, "A Sources stage needs at least one Rect");
    // Replaced only after every entry has passed its check, so a failed load keeps the old list.
    // Together with the test for an empty list this keeps the modulo in Write from dividing by
    // zero.
    rects_ = std::move(rects);
  }
  void Write(int32_t first, int32_t n) override {
    float* lU = emitter_.Floats("lU");
    float* rU = emitter_.Floats("rU");
    float* tV = emitter_.Floats("tV");
    float* bV = emitter_.Floats("bV");
    Matrix* size = emitter_.Matrices("sizeMat");
    // The texture's size is asked for at each write, not stored. Slots written before a change of
    // texture keep the coordinates worked out from the old size.
    const float w = emitter_.TextureWidth(), h = emitter_.TextureHeight();
    for (int32_t i = first; i < first + n; ++i) {
      // One rectangle is picked per particle; listing the same rectangle twice makes it come up
      // about twice as often.
      const platform::IntRect& r = rects_[gen_rand32() % rects_.size()];
      // Pixels become fractions of the texture: in one 64 wide, a rectangle from 16 to 32 gives
      // 0.25 and 0.5.
      lU[i] = static_cast<float>(r.left) / w;
      rU[i] = static_cast<float>(r.right) / w;
      tV[i] = static_cast<float>(r.top) / h;
      bV[i] = static_cast<float>(r.bottom) / h;
      // The particle takes its rectangle's size in pixels, so pieces of different sizes are not
      // stretched to a common one.
      size[i] = platform::MatrixScaling(static_cast<float>(r.Width()), static_cast<float>(r.Height()), 1);
    }
  }
  std::vector<platform::IntRect> rects_;
};

// ---- step kinds -------------------------------------------------------------

class StepStage : public SettingsStage {
 public:
  using SettingsStage::SettingsStage;
  // Step kinds have no "init" setting, as they work in Apply on particles that already exist.
  void Load(lua_State* L, bool first) override { LoadSettings(L, lua_gettop(L), first); }
};

class DragStage final : public StepStage {
 public:
  using StepStage::StepStage;
  void Apply(int32_t first, int32_t n) override {
    for (const char* name : {"vX", "vY", "vZ"}) {
      float* v = emitter_.Floats(name);
      // The factor compounds with each call: 0.95 leaves about 0.21 of the velocity after 30
      // calls. 1 changes nothing and 0 stops the particles.
      for (int32_t i = first; i < first + n; ++i) v[i] *= factor_;
    }
  }

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  float factor_ = 0.95f;
  const Setting settings_[1] = {Number("factor", factor_)};
};

class ForceStage final : public StepStage {
 public:
  using StepStage::StepStage;
  void Apply(int32_t first, int32_t n) override {
    // A velocity is scaled by kStep once, an acceleration by kStepSquared. The products are the
    // same for every particle, so they are worked out before the loops.
    const float add[3] = {vector_.x * kStepSquared, vector_.y * kStepSquared, vector_.z * kStepSquared};
    const char* names[3] = {"aX", "aY", "aZ"};
    for (int axis = 0; axis < 3; ++axis) {
      float* a = emitter_.Floats(names[axis]);
      // Added to what is there, not assigned, so several Force and Turbulence stages on one
      // emitter combine.
      for (int32_t i = first; i < first + n; ++i) a[i] += add[axis];
    }
  }

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  Vec4 vector_{0, -1, 0, 0};
  const Setting settings_[1] = {Vec3("vector", vector_)};
};

class TurbulenceStage final : public StepStage {
 public:
  using StepStage::StepStage;
  void Apply(int32_t first, int32_t n) override {
    float* a[3] = {emitter_.Floats("aX"), emitter_.Floats("aY"), emitter_.Floats("aZ")};
    for (int32_t i = first; i < first + n; ++i) {
      // Three random bits choose the push: 0 and 1 are +x and -x, 2 and 3 are y, 4 and 5 are z. A
      // draw of 3 gives axis 1 with a minus sign. Values 6 and 7 push nothing, which leaves a
      // quarter of the particles alone.
      const uint32_t k = gen_rand32() & 7u;
      if (k >= 6) continue;
      const int axis = static_cast<int>(k / 2);
      // An axis that is switched off still takes its share of the draws and adds 0, so the other
      // axes are not pushed more often because of it.
      const float f = enabled_[axis] ? factor_ : 0.0f;
      a[axis][i] += (k % 2 == 0) ? f : -f;
    }
  }

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  float factor_ = 0.95f;
  bool enabled_[3] = {true, true, true};
  const Setting settings_[4] = {Number("factor", factor_), Flag("x", enabled_[0]), Flag("y", enabled_[1]),
                                Flag("z", enabled_[2])};
};

// Leads the alpha from alpha1 to alpha2 while a particle's life runs from start to start +
// duration. Before and after that span the colour is not touched, so a finished particle keeps the
// alpha it was last given.
class FadeStage final : public StepStage {
 public:
  using StepStage::StepStage;
  void Apply(int32_t first, int32_t n) override {
    // Slots must be ordered from oldest to youngest, because the loop stops at the first particle
    // that has not reached the start.
    const float* life = emitter_.Floats("life");
    uint32_t* color = emitter_.Colors("color");
    for (int32_t i = first; i < first + n; ++i) {
      // A duration of 0 fades at once: the particle is at the end of it.
      const float x = duration_ != 0 ? (life[i] - start_) / duration_ : (life[i] < start_ ? -1.0f : 1.0f);
      if (x < 0) break;  // younger particles follow
      // Only this particle is past its fade; the ones behind it are younger and may still be in
      // theirs, so the loop goes on. An x of exactly 1 passes and writes alpha2, which is also
      // what a duration of 0 relies on.
      if (x > 1) continue;
      // With start 1, duration 2 and alphas 0 to 255, a life of 2 gives x = 0.5 and alpha 127. The
      // step through a signed integer matters for negative sums, as converting a negative float
      // straight to unsigned is undefined.
      const auto alpha = static_cast<uint32_t>(static_cast<int64_t>(x * static_cast<float>(alpha2_ - alpha1_) + alpha1_)) & 0xFFu;
      color[i] = (color[i] & 0x00FFFFFFu) | (alpha << 24);
    }
  }

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  float start_ = 0, duration_ = 1;
  // ToAlpha holds both within 1e9 of zero, so their difference in Apply is at most 2e9 and fits 32
  // bits.
  int32_t alpha1_ = 0, alpha2_ = 255;
  const Setting settings_[4] = {Number("start", start_), Number("duration", duration_), Alpha("alpha1", alpha1_),
                                Alpha("alpha2", alpha2_)};
};

// Spreads each emission along a line between two states, so that a moving emitter leaves an even
// trail instead of clumps. It keeps two ends per setting, which a plain settings list cannot
// express, and so handles loading, reading and writing itself.
class PathStage final : public ParticleStage {
 public:
  using ParticleStage::ParticleStage;
  void Load(lua_State* L, bool) override {
    const int table = lua_gettop(L);
    // Loading sets both ends.
    ReadChecked(L, table, "position", [&](int index) { from_ = to_ = CheckVec4(L, index, 0); });
    // A field that is absent leaves both of its ends as they were.
    if (ReadFloat(L, table, "scale", toScale_)) fromScale_ = toScale_;
    if (ReadFloat(L, table, "alpha", toAlpha_)) fromAlpha_ = toAlpha_;
  }
  int GetField(lua_State* L, const char* name) override {
    // Reads give the newer end, the value last set.
    if (Is(name, "position")) return PushVec3(L, to_);
    if (Is(name, "scale")) return Lua::PushNumber(L, toScale_);
    if (Is(name, "alpha")) return Lua::PushNumber(L, toAlpha_);
    return 0;
  }
  // The next emission spreads from the old value to the new one.
  int SetField(lua_State* L, const char* name) override {
    if (Is(name, "position")) {
      // Checked before either end moves: a wrong value raises its error with the old path intact.
      // Scale and alpha follow the same order.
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
  // Emitting does not move the ends. A second emission without a write in between covers the same
  // line again; to hold a place, a script sets the same position twice, which makes both ends
  // equal.
  void OnEmit(int32_t first, int32_t n) override {
    float* p[3] = {emitter_.Floats("pX"), emitter_.Floats("pY"), emitter_.Floats("pZ")};
    float* scale = emitter_.Floats("scale");
    uint32_t* color = emitter_.Colors("color");
    Matrix* scaleMat = emitter_.Matrices("scaleMat");
    Matrix* posMat = emitter_.Matrices("posMat");
    // The max keeps an empty emission from dividing by zero.
    const float step = 1.0f / static_cast<float>(std::max(n, 1));
    // Ends far beyond 0 .. 1 are held within ±1e9 by ToAlpha, and the sum
    // below is worked out in 64 bits: its low byte is the alpha.
    const int64_t a0 = ToAlpha(fromAlpha_ * 255.0f);
    const int64_t a1 = ToAlpha(toAlpha_ * 255.0f);
    float t = 0;
    for (int32_t i = first; i < first + n; ++i) {
      // Stepped before use, so four particles sit at 0.25, 0.5, 0.75 and 1. The last reaches the
      // new end and none sits on the old one, where the previous emission's last particle already
      // is.
      t += step;
      p[0][i] = Lerp(from_.x, to_.x, t);
      p[1][i] = Lerp(from_.y, to_.y, t);
      p[2][i] = Lerp(from_.z, to_.z, t);
      scale[i] = Lerp(fromScale_, toScale_, t);
      scaleMat[i] = platform::MatrixScaling(scale[i], scale[i], 1.0f);
      // The weight of the new end out of 255. Fading from alpha 1 to 0 at t = 0.5 gives m = 127
      // and (128 * 255 + 127 * 0) >> 8 = 127.
      const int64_t m = static_cast<int32_t>(t * 255.0f);
      const auto alpha = static_cast<uint32_t>(((255 - m) * a0 + m * a1) >> 8) & 0xFFu;
      // Only the alpha byte changes, so red, green and blue stay as an earlier stage left them. A
      // Color stage that runs after this one overwrites the alpha.
      color[i] = (color[i] & 0x00FFFFFFu) | (alpha << 24);
      posMat[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
    }
  }

 private:
  Vec4 from_{0, 0, 0, 0}, to_{0, 0, 0, 0};
  float fromScale_ = 1, toScale_ = 1, fromAlpha_ = 1, toAlpha_ = 1;
};

// Keeps particles on the side of a plane that its normal points to: one found behind it is moved
// back onto the plane and its velocity is reflected.
class PlaneCollisionStage final : public StepStage {
 public:
  using StepStage::StepStage;
  void Apply(int32_t first, int32_t n) override {
    float* p[3] = {emitter_.Floats("pX"), emitter_.Floats("pY"), emitter_.Floats("pZ")};
    float* v[3] = {emitter_.Floats("vX"), emitter_.Floats("vY"), emitter_.Floats("vZ")};
    Matrix* posMat = emitter_.Matrices("posMat");
    const float nrm[3] = {normal_.x, normal_.y, normal_.z};
    const float at[3] = {position_.x, position_.y, position_.z};
    for (int32_t i = first; i < first + n; ++i) {
      float d = 0;
      // Sums to the signed distance from the plane, which is true only because Derive gives the
      // normal length 1. A zero normal gives 0 for every particle, so nothing collides.
      for (int k = 0; k < 3; ++k) d += (p[k][i] - at[k]) * nrm[k];
      if (!(d < 0)) continue;
      // d is negative here, so this moves the particle along the normal by exactly the depth it
      // had sunk in.
      for (int k = 0; k < 3; ++k) p[k][i] -= nrm[k] * d;
      posMat[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
      float vn = 0;
      // The part of the velocity along the normal; it has to be complete before the next loop
      // starts to overwrite v.
      for (int k = 0; k < 3; ++k) vn += v[k][i] * nrm[k];
      for (int k = 0; k < 3; ++k) {
        const float vt = v[k][i] - nrm[k] * vn;
        // Friction takes its share of the sideways part, and the normal part is turned round and
        // scaled by the elasticity. With normal (0, 1, 0) and both at 0.5, a velocity of (3, -4,
        // 0) becomes (1.5, 2, 0).
        v[k][i] = v[k][i] - friction_ * vt - (1 + elasticity_) * vn * nrm[k];
      }
    }
  }

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  // The normal normalised, elasticity and friction within 0 .. 1.
  void Derive() override {
    // Scripts read back the adjusted values: an elasticity set to 3 reads as 1.
    Normalise3(normal_);
    elasticity_ = std::clamp(elasticity_, 0.0f, 1.0f);
    friction_ = std::clamp(friction_, 0.0f, 1.0f);
  }
  Vec4 position_{0, 0, 0, 0}, normal_{0, 1, 0, 0};
  float elasticity_ = 1, friction_ = 0;
  const Setting settings_[4] = {Vec3("position", position_), Vec3("normal", normal_), Number("elasticity", elasticity_),
                                Number("friction", friction_)};
};

// Turns particles around an axis through "position" that runs along z: x and y change and the
// distance from the axis stays. The nearer the particle, the larger the angle.
class RevolveStage final : public StepStage {
 public:
  using StepStage::StepStage;
  void Apply(int32_t first, int32_t n) override {
    float* p[2] = {emitter_.Floats("pX"), emitter_.Floats("pY")};
    const float* pz = emitter_.Floats("pZ");
    for (int32_t i = first; i < first + n; ++i) {
      // Both offsets are taken before anything is written, since the new y needs the old x. z
      // counts towards the distance but is not changed.
      const float ex = p[0][i] - position_.x, ey = p[1][i] - position_.y, ez = pz[i] - position_.z;
      // The squared distance times the square of distanceMod. With factor 1 and distanceMod 1, a
      // particle 2 away turns by 1 / 4 radian and one 1 away by a whole radian. A distanceMod of 0
      // gives 0 here and so stops the turning.
      const float denominator = (ex * ex + ey * ey + ez * ez) * distanceMod_ * distanceMod_;
      // A particle at the centre has no direction to turn.
      if (!(denominator > 0)) continue;
      const float angle = factor_ / denominator;
      const float c = std::cos(angle), s = std::sin(angle);
      // A positive angle turns +y towards +x: an offset of (1, 0) goes to (cos, -sin).
      p[0][i] = position_.x + ex * c + ey * s;
      p[1][i] = position_.y - ex * s + ey * c;
    }
  }

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  Vec4 position_{0, 0, 0, 0};
  float factor_ = 1, distanceMod_ = 1;
  const Setting settings_[3] = {Vec3("position", position_), Number("factor", factor_),
                                Number("distanceMod", distanceMod_)};
};

// Places particles inside a box cut from a camera's view, which widens with depth. "min" and "max"
// are relative: x and y from -1 to 1 span the view's width and height, and z from 0 to 1 runs from
// zN to zF.
class PositionPerspectiveStage final : public SetupStage {
 public:
  explicit PositionPerspectiveStage(ParticleEmitter& emitter) : SetupStage(emitter) { Derive(); }

 private:
  std::span<const Setting> Settings() const override { return settings_; }
  // The four numbers of the view are required when the stage is made; a
  // re-load keeps those it does not give, like every other setting.
  void LoadSettings(lua_State* L, int table, bool first) override {
    // Read before the test for required fields and stored after it, so an error in either leaves
    // the stage unchanged.
    const std::vector<ReadValue> values = ReadSettings(L, table, settings_);
    if (first)
      for (const char* key : {"fovy", "aspectRatio", "zN", "zF"}) {
        lua_getfield(L, table, key);
        // Asks for the actual type because lua_isnumber would also accept a string that looks like
        // a number.
        const bool number = lua_type(L, -1) == LUA_TNUMBER;
        lua_pop(L, 1);
        if (!number)
          Lua::RaiseError(L, Format("Position perspective stage expects numeric fields %s, %s, %s, %s", "fovy",
                                    "aspectRatio", "zN", "zF"));
      }
    StoreSettings(settings_, values);
    Derive();
  }
  // The box's corners in camera space. Depths of 0 and a box without depth
  // divide by zero: such settings place every particle at the near corner.
  void Derive() override {
    // Worked example for what follows: zN = 1, zF = 3, a view with ty = tx = 1, and a box from
    // (-1, -1, 0) to (1, 1, 1). The near face lies at z0 = 1 and the far face at z1 = 3.
    const float d = zF_ - zN_;
    const float z0 = zN_ + min_.z * d, z1 = zN_ + max_.z * d;
    const float ty = std::tan(fovy_ / 2);
    const float tx = std::tan(std::atan(aspectRatio_ * ty));
    // Scales the view's size at zN and zF to the depths where the box begins and ends, as that
    // size grows in proportion to depth.
    const float s0 = zN_ != 0 ? z0 / zN_ : 0, s1 = zF_ != 0 ? z1 / zF_ : 0;
    const float wn = 2 * tx * zN_, hn = 2 * ty * zN_, wf = 2 * tx * zF_, hf = 2 * ty * zF_;
    const float l0 = 0.5f * min_.x * wn * s0, r0 = 0.5f * max_.x * wn * s0;
    const float t0 = 0.5f * max_.y * hn * s0, b0 = 0.5f * min_.y * hn * s0;
    const float l1 = 0.5f * min_.x * wf * s1, r1 = 0.5f * max_.x * wf * s1;
    const float t1 = 0.5f * max_.y * hf * s1, b1 = 0.5f * min_.y * hf * s1;
    // Width and height of the two faces: 2 by 2 and 6 by 6 in the example, with areas 4 and 36.
    const float w0 = r0 - l0, h0 = t0 - b0, w1 = r1 - l1, h1 = t1 - b1;
    a0_ = w0 * h0;
    const float a1 = w1 * h1;
    // From here on, differences from the near face to the far one are kept, so Write gets any
    // depth in between as near + g * difference.
    dA_ = a1 - a0_;
    w0_ = w0;
    dW_ = w1 - w0;
    h0_ = h0;
    dH_ = h1 - h0;
    l0_ = l0;
    dL_ = l1 - l0;
    t0_ = t0;
    dT_ = t1 - t0;
    // A face's area grows with the square of its depth, so this ratio turns an area back into a
    // squared depth. In the example it is 9 / 36 = 0.25.
    k_ = a1 != 0 ? z1 * z1 / a1 : 0;
    depthFactor_ = d != 0 ? 1 / d : 0;
  }
  void Write(int32_t first, int32_t n) override {
    float* p[3] = {emitter_.Floats("pX"), emitter_.Floats("pY"), emitter_.Floats("pZ")};
    Matrix* mat = emitter_.Matrices("posMat");
    const float depth = max_.z - min_.z;
    for (int32_t i = first; i < first + n; ++i) {
      const float r1 = Random();
      // Draws an area between the two faces and takes the depth that has it. In the example r1 = 0
      // gives sqrt(36 * 0.25) = 3, the far face, and r1 = 1 gives sqrt(4 * 0.25) = 1, the near
      // one. The max keeps a negative product from reaching the root.
      const float z = std::sqrt(std::max(((1 - r1 * r1) * dA_ + a0_) * k_, 0.0f));
      // How far z lies between the faces: 0 at the near one and 1 at the far one. A depth of 2 in
      // the example gives 0.5.
      const float g = depth != 0 ? ((z - zN_) * depthFactor_ - min_.z) / depth : 0;
      const float r2 = Random();
      // A random share of the width at this depth, counted from the left edge there. For g = 0.5
      // in the example the width is 4 and the left edge -2, so x lies between -2 and 2.
      p[0][i] = r2 * (w0_ + g * dW_) + l0_ + g * dL_;
      const float r3 = Random();
      // Counted downwards from the top edge, so r3 = 0 is the top.
      p[1][i] = t0_ + g * dT_ - r3 * (h0_ + g * dH_);
      p[2][i] = z;
      mat[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
    }
  }
  Vec4 min_, max_;
  float fovy_ = 0.7853982f, aspectRatio_ = 1, zN_ = 0, zF_ = 1;
  float a0_ = 0, dA_ = 0, w0_ = 0, dW_ = 0, h0_ = 0, dH_ = 0, l0_ = 0, dL_ = 0, t0_ = 0, dT_ = 0, k_ = 0,
        depthFactor_ = 0;
  const Setting settings_[6] = {Vec4Of("min", min_, 1.0f), Vec4Of("max", max_, 1.0f), Number("fovy", fovy_),
                                Number("aspectRatio", aspectRatio_), Number("zN", zN_), Number("zF", zF_)};
};

// Runs script functions per particle: "Init" over slots, "Emit" over new
// particles. Each call and the checks of its results run protected; a failure
// ends the program with the script's error.
class ScriptStage final : public ParticleStage {
 public:
  // The functions are called in `scriptState` (the scene's own state): the
  // state a load or write comes from may be a coroutine's, collected by then.
  ScriptStage(ParticleEmitter& emitter, lua_State* scriptState) : ParticleStage(emitter), L_(scriptState) {}
  // The functions stay in the script state's registry until it closes: the
  // state may be gone before the stage is. A registry is one for all the
  // threads of a state, so L's references serve L_.
  void Load(lua_State* L, bool) override {
    const int table = lua_gettop(L);
    for (int k = 0; k < 2; ++k) {
      // The old function is released even if the new table has none, so loading a table without
      // "Emit" clears it. This differs from the settings stages, which keep what a table leaves
      // out.
      Unref(refs_[k]);
      lua_getfield(L, table, kKeys[k]);
      // luaL_ref takes the function off the stack, while any other value has to be popped by hand;
      // either way the table is on top again for the next key.
      if (lua_isfunction(L, -1)) refs_[k] = luaL_ref(L, LUA_REGISTRYINDEX);
      else lua_pop(L, 1);
    }
  }
  int GetField(lua_State* L, const char* name) override {
    for (int k = 0; k < 2; ++k)
      if (Is(name, kKeys[k])) {
        // A known name without a function reads as nil and counts as one result; 0 is left for
        // names the stage does not have.
        if (refs_[k] == LUA_NOREF) lua_pushnil(L);
        else lua_rawgeti(L, LUA_REGISTRYINDEX, refs_[k]);
        return 1;
      }
    return 0;
  }
  int SetField(lua_State* L, const char* name) override {
    for (int k = 0; k < 2; ++k)
      if (Is(name, kKeys[k])) {
        // Tested before the old function is released, so a wrong value leaves that one in place.
        if (!lua_isfunction(L, -1) && !lua_isnil(L, -1)) Lua::RaiseError(L, Format("%s must be set to a function", name));
        Unref(refs_[k]);
        if (lua_isfunction(L, -1)) {
          // luaL_ref pops what it stores; the copy keeps the caller's value on the stack.
          lua_pushvalue(L, -1);
          refs_[k] = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        return 0;
      }
    return -1;
  }
  void InitAll(int32_t first, int32_t n) override { Run(0, first, n); }
  void OnEmit(int32_t first, int32_t n) override { Run(1, first, n); }

 private:
  // The positions match refs_ and the numbers that InitAll and OnEmit pass to Run.
  static constexpr const char* kKeys[2] = {"Init", "Emit"};
  // What CallOne needs, handed over as a light userdata. It lives in Run's frame, which outlasts
  // the protected call.
  struct Call {
    ScriptStage* stage;
    int ref;
    int32_t slot;
    const char* key;
  };
  // Goes back to LUA_NOREF so that the same reference cannot be released twice.
  void Unref(int& ref) {
    if (ref != LUA_NOREF && L_) Lua::ReleaseReference(L_, ref);
    ref = LUA_NOREF;
  }
  // The function is looked up for every particle: one that a call replaced
  // or cleared (through the stage's handle) holds from the next particle on.
  void Run(int k, int32_t first, int32_t n) {
    for (int32_t i = first; i < first + n; ++i) {
      if (refs_[k] == LUA_NOREF || !L_) return;
      Call call{this, refs_[k], i, kKeys[k]};
      // The height is restored after each particle, so a long emission does not fill the Lua
      // stack.
      const int top = lua_gettop(L_);
      lua_pushcfunction(L_, &CallOne);
      lua_pushlightuserdata(L_, &call);
      // Errors raised by the script and by the checks in Store both arrive here, as CallOne
      // contains the two.
      if (lua_pcall(L_, 1, 0, 0) != 0) Lua::RaiseCallError(L_, "Error while calling Lua particle stage: %s");
      lua_settop(L_, top);
    }
  }
  // Inside the protected call: the function and the checks of its results.
  static int CallOne(lua_State* L) {
    const Call& call = *static_cast<const Call*>(lua_touserdata(L, 1));
    lua_rawgeti(L, LUA_REGISTRYINDEX, call.ref);
    lua_pushnumber(L, call.slot);
    // Lua pads missing results with nil and drops extra ones, so there are seven on the stack
    // whatever the script returns, and top - 6 is the first. The two numbers have to change
    // together.
    lua_call(L, 1, 7);
    Lua::CatchExcept(L, [&] { call.stage->Store(L, lua_gettop(L) - 6, call.slot, call.key); });
    return 0;
  }
  // The answer of the function `key` for slot i.
  void Store(lua_State* L, int results, int32_t i, const char* key) {
    // The script returns position, velocity, angle, scale, colour and source rectangle, in this
    // order. All are checked before the first array is written, so a wrong result leaves the slot
    // untouched.
    const Lua::Vector position = Lua::Vector::Check(L, results);
    const Lua::Vector velocity = Lua::Vector::Check(L, results + 1);
    const auto angle = static_cast<float>(luaL_checknumber(L, results + 2));
    const auto scale = static_cast<float>(luaL_checknumber(L, results + 3));
    const uint32_t color = Lua::CheckColorValue(L, results + 4);
    const platform::IntRect source = Lua::CheckDrawnRectValue(L, results + 5, Format("%s's Rect", key));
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
    // The four matrices are rebuilt from the values just stored, the same pairs that the Position,
    // Angle, Scale and Sources stages write.
    emitter_.Matrices("sizeMat")[i] =
        platform::MatrixScaling(static_cast<float>(source.Width()), static_cast<float>(source.Height()), 1);
    emitter_.Matrices("posMat")[i] = platform::MatrixTranslation(p[0][i], p[1][i], p[2][i]);
    emitter_.Matrices("angleMat")[i] = platform::MatrixRotationZ(angle);
    emitter_.Matrices("scaleMat")[i] = platform::MatrixScaling(scale, scale, 1);
  }

  // Used for calls and for releasing references, whichever state a load or write came from.
  lua_State* L_ = nullptr;
  int refs_[2] = {LUA_NOREF, LUA_NOREF};
};

// Gives kinds that have no use for the script state the same signature as the others, so that one
// table of function pointers covers them all.
template <class Stage>
std::unique_ptr<ParticleStage> Make(ParticleEmitter& emitter, lua_State*) {
  return std::make_unique<Stage>(emitter);
}
std::unique_ptr<ParticleStage> MakeAngle(ParticleEmitter& emitter, lua_State*) {
  return std::make_unique<RangeStage>(emitter, kAngle);
}
std::unique_ptr<ParticleStage> MakeScale(ParticleEmitter& emitter, lua_State*) {
  return std::make_unique<RangeStage>(emitter, kScale);
}
std::unique_ptr<ParticleStage> MakeScript(ParticleEmitter& emitter, lua_State* scriptState) {
  return std::make_unique<ScriptStage>(emitter, scriptState);
}

struct KindEntry {
  std::string_view name;
  std::unique_ptr<ParticleStage> (*make)(ParticleEmitter&, lua_State*);
};

// The size is written out: an entry too many does not compile, but one too few leaves an empty
// name with a null function at the end. The order is the one StageKinds reports.
constexpr std::array<KindEntry, 15> kKinds{{
    {"Angle", &MakeAngle},
    {"Color", &Make<ColorStage>},
    {"Drag", &Make<DragStage>},
    {"Fade", &Make<FadeStage>},
    {"Force", &Make<ForceStage>},
    {"PlaneCollision", &Make<PlaneCollisionStage>},
    {"Position", &Make<PositionStage>},
    {"PositionPerspective", &Make<PositionPerspectiveStage>},
    {"Revolve", &Make<RevolveStage>},
    {"Scale", &MakeScale},
    {"Script", &MakeScript},
    {"Sources", &Make<SourcesStage>},
    {"Turbulence", &Make<TurbulenceStage>},
    {"Velocity", &Make<VelocityStage>},
    {"Path", &Make<PathStage>},
}};

// Built from kKinds, so a new kind appears here without a second list to keep in step.
const std::array<std::string_view, kKinds.size()> kNames = [] {
  std::array<std::string_view, kKinds.size()> names{};
  for (size_t i = 0; i < kKinds.size(); ++i) names[i] = kKinds[i].name;
  return names;
}();

}  // namespace

// The span views an array with static lifetime, so a caller may keep it.
std::span<const std::string_view> StageKinds() { return kNames; }

// The name must match exactly, including case. An unknown kind gives a null pointer, which the
// caller has to test for; scriptState matters to the Script kind alone.
std::unique_ptr<ParticleStage> MakeStage(std::string_view kind, ParticleEmitter& emitter, lua_State* scriptState) {
  for (const KindEntry& entry : kKinds)
    if (entry.name == kind) return entry.make(emitter, scriptState);
  return nullptr;
}

}  // namespace Particle
