/*
 * Keeps an ordered list of named stages, each with a start, current and target value, and
 * multiplies their matrices into the object's local transform. On each step EngRun hands the
 * scaled time to Advance, which consults the script's hooks and moves the stage, and
 * UpdateTransform then rebuilds the product. Script calls that edit stages rebuild it themselves.
 * The list stages_ gives the order and stageIndex_ the position by name, so the two must change
 * together. Hooks can call back into these functions, so walks that run hooks go over a copy of
 * the list.
 */
#include "scene/objects/transformer_ar.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/values/matrix.h"
#include "scene/values/vector.h"

namespace {

enum StageKind { kTranslation, kRotation, kScale };

}  // namespace

// While no blend runs, start, current and target are equal. During one, current moves from start
// to target. Each change to current or target must rebuild its matrix, because UpdateTransform
// reads only the matrices.
struct TransformerAR::Stage {
  Stage(std::string stageName, int stageKind) : name(std::move(stageName)), kind(stageKind) {
    // A scale starts at 1 so that its z, which scripts do not pass, leaves depth unchanged; 0
    // would flatten it.
    const float initial = kind == kScale ? 1.0f : 0.0f;
    for (int i = 0; i < 3; ++i) start[i] = current[i] = target[i] = initial;
    currentMatrix = targetMatrix = Build(current);
  }

  // Both times start at 0, so a new stage is not blending.
  bool Blending() const { return duration > elapsed; }
  int Components() const { return kind == kRotation ? 1 : 3; }

  platform::Matrix Build(const float* v) const {
    if (kind == kTranslation) return platform::MatrixTranslation(v[0], v[1], v[2]);
    if (kind == kScale) return platform::MatrixScaling(v[0], v[1], v[2]);
    return platform::MatrixRotationZ(v[0]);
  }

  int Push(lua_State* L) const {
    if (kind == kRotation) return Lua::PushNumber(L, current[0]);
    return Lua::Vector::Push(L, Lua::Vector::Make3(current[0], current[1], current[2]));
  }
  // The value from `index` on, into `v`; z is kept.
  void Read(lua_State* L, int index, float* v) const {
    if (kind == kRotation) {
      v[0] = static_cast<float>(luaL_checknumber(L, index));
      return;
    }
    const Lua::XY xy = Lua::CheckXY(L, index, true);
    v[0] = static_cast<float>(xy.x);
    v[1] = static_cast<float>(xy.y);
  }

  void SetNow(lua_State* L, int index) {
    // Reading into a copy means that a bad argument raises its error before the stage has changed,
    // and z carries over.
    float v[3] = {current[0], current[1], current[2]};
    Read(L, index, v);
    for (int i = 0; i < 3; ++i) start[i] = current[i] = target[i] = v[i];
    currentMatrix = targetMatrix = Build(current);
  }
  void Lerp(float t) {
    for (int i = 0; i < Components(); ++i) current[i] = start[i] + (target[i] - start[i]) * t;
    currentMatrix = Build(current);
  }
  // Starts from the current value, so a blend begun in the middle of another continues without a
  // jump. The current matrix stays as it is until Lerp runs.
  void SetTarget(lua_State* L, int index) {
    float v[3] = {target[0], target[1], target[2]};
    Read(L, index, v);
    for (int i = 0; i < 3; ++i) {
      target[i] = v[i];
      start[i] = current[i];
    }
    targetMatrix = Build(target);
  }
  // Copies the target exactly, so the end value depends neither on float rounding nor on what a
  // curve hook returned last: a curve that answers 0.25 at the end still lands on the target.
  void FinishNow() {
    for (int i = 0; i < 3; ++i) start[i] = current[i] = target[i];
    currentMatrix = targetMatrix;
  }

  std::string name;
  int kind;
  float start[3];
  float current[3];
  float target[3];
  platform::Matrix currentMatrix;
  platform::Matrix targetMatrix;
  double elapsed = 0;
  double duration = 0;
  bool removed = false;
};

TransformerAR::TransformerAR(UI::EventHandler& context) : AR(kMetatable, context) {}

TransformerAR::~TransformerAR() = default;

TransformerAR* TransformerAR::Check(lua_State* L, int index) { return CheckKind<TransformerAR>(L, index); }

void TransformerAR::AddMethods(lua_State* L) {
  Lua::SetFunctionFields(L, {{"Attach", &Attach},
                             {"Blend", &Blend},
                             {"FinishBlend", &FinishBlend},
                             {"IsBlending", &IsBlending},
                             {"PushTranslation", &PushTranslation},
                             {"PushRotation", &PushRotation},
                             {"PushScale", &PushScale},
                             {"RemoveAllStages", &RemoveAllStages}});
}

void TransformerAR::EngLoad(lua_State* L) {
  // EngSetField does not handle sinLerp, so the easing is chosen at creation, while timeMultiplier
  // can also be assigned later.
  Lua::GetBoolField(L, "sinLerp", sinLerp_, 1);
  Lua::GetNumberField(L, "timeMultiplier", timeMultiplier_, 1);
}

// Stored positions stay right because stages are only appended or removed all at once. Removing a
// single stage would require renumbering those after it.
TransformerAR::Stage* TransformerAR::Find(const std::string& name) const {
  auto found = stageIndex_.find(name);
  return found == stageIndex_.end() ? nullptr : stages_[found->second].get();
}

TransformerAR::Stage& TransformerAR::CheckStage(lua_State* L) {
  const std::string name = Lua::CheckString(L, 2);
  Stage* stage = Find(name);
  // luaL_argerror does not return, so the dereference below is reached only with a stage.
  if (!stage) luaL_argerror(L, 2, Format("Transformer AR does not have a stage by the name '%s'", name.c_str()).c_str());
  return *stage;
}

void TransformerAR::UpdateTransform() {
  platform::Matrix transform = platform::MatrixIdentity();
  platform::Matrix blended = platform::MatrixIdentity();
  for (const auto& stage : stages_) {
    // Points are row vectors, so the stage pushed first acts first: scale 2 then translate 10
    // takes x = 1 to 12, and the opposite order takes it to 22. With no stages both products stay
    // the identity.
    transform = platform::MatrixMultiply(transform, stage->currentMatrix);
    blended = platform::MatrixMultiply(blended, stage->targetMatrix);
  }
  blendedTransform_ = blended;
  SetTransform(transform);
}

// The caller must hold a shared pointer to the stage, since either hook may remove it from the
// list.
bool TransformerAR::Advance(Stage& stage, double seconds, bool toEnd) {
  if (!stage.Blending()) return false;
  // Time is stored before any hook runs. When a stage is being finished it therefore no longer
  // counts as blending, and a FinishBlend called from its own curve returns at once instead of
  // recursing.
  stage.elapsed = toEnd ? stage.duration : stage.elapsed + seconds;
  // Blend keeps the duration at 0.001 or more, so this cannot divide by zero. The clamp covers a
  // step that overshoots the end and a negative time multiplier.
  double t = std::clamp(stage.elapsed / stage.duration, 0.0, 1.0);
  lua_State* L = GetScriptState();
  const std::string curve = stage.name + "AffectLerp";
  if (L && (lua_pushnumber(L, t), CallOverride(curve.c_str(), 1, 1))) {
    // The type is tested strictly, so a numeric string such as '0.5' is refused too.
    if (lua_type(L, -1) != LUA_TNUMBER) FatalError("TransformerAR::AffectLerp", "Value returned was not a number");
    t = lua_tonumber(L, -1);
    lua_pop(L, 1);
  } else if (sinLerp_) {
    // Slow at both ends: 0.25 becomes about 0.146, and 0.5 stays 0.5.
    t = std::sin((t - 0.5) * std::numbers::pi) * 0.5 + 0.5;
  }
  t = t >= 0 ? std::min(t, 1.0) : 0.0;  // a curve's NaN counts as 0
  stage.Lerp(static_cast<float>(t));
  if (stage.Blending()) return true;
  // The stage is settled before its done hook runs, so the hook reads the final value and may
  // assign the stage or start another blend on it.
  stage.FinishNow();
  if (L) CallOverride((stage.name + "Done").c_str(), 0, 0);
  return true;
}

void TransformerAR::EngRun() {
  // Read once, so a hook that changes timeMultiplier affects the next step, not the rest of this
  // one.
  const double dt = timeMultiplier_ * GetElapsedTime();
  // Hooks may remove every stage or push new ones meanwhile: the walk is over
  // the stages as they were, skipping those removed since.
  const std::vector<std::shared_ptr<Stage>> walk = stages_;
  bool changed = false;
  for (const auto& stage : walk)
    if (!stage->removed && Advance(*stage, dt, false)) changed = true;
  // The product is rebuilt once, after the whole walk.
  if (changed) UpdateTransform();
}

int TransformerAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "transform") return Lua::Matrix::Push(L, GetTransform());
  if (name == "blendedTransform") return Lua::Matrix::Push(L, blendedTransform_);
  if (name == "timeMultiplier") return Lua::PushNumber(L, timeMultiplier_);
  if (const Stage* stage = Find(key)) return stage->Push(L);
  return 0;
}

int TransformerAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (Stage* stage = Find(key)) {
    // A value assigned now would be overwritten by the next Lerp, so the script must finish the
    // blend first.
    if (stage->Blending())
      Lua::RaiseError(L, Format("Stage %s is in the midst of blending. It cannot be overridden.", key));
    stage->SetNow(L, 3);
    UpdateTransform();
  } else if (name == "timeMultiplier") {
    timeMultiplier_ = luaL_checknumber(L, 3);
  } else if (name == "transform" || name == "blendedTransform") {
    Lua::RaiseError(L, "You cannot set the transform or blendedTransform fields of a transformer AR directly");
  } else {
    // Tells the caller that the key is not handled here, as opposed to 0 for a key that was set.
    return -1;
  }
  return 0;
}

int TransformerAR::Attach(lua_State* L) {
  int results = 0;
  Lua::CatchExcept(L, [&] {
    TransformerAR* self = Check(L, 1);
    const int top = lua_gettop(L);
    // Every argument is checked before any is moved.
    std::vector<AR*> objects;
    for (int i = 2; i <= top; ++i) objects.push_back(AR::CheckHandle(L, i));
    for (size_t i = 0; i < objects.size(); ++i)
      if (!UI::EventHandler::CreateLink(self, objects[i]))
        luaL_argerror(L, static_cast<int>(i) + 2, "a transformer cannot be attached below itself");
  });
  return results;
}

int TransformerAR::PushStage(lua_State* L, int kind) {
  int results = 0;
  Lua::CatchExcept(L, [&] {
    TransformerAR* self = Check(L, 1);
    const std::string name = Lua::CheckString(L, 2);
    if (self->Find(name))
      luaL_argerror(L, 2, Format("Transformer AR already has a stage by the name '%s'", name.c_str()).c_str());
    auto stage = std::make_shared<Stage>(name, kind);
    // The value is read before the stage is listed, so a bad argument leaves no half-made stage
    // and the name stays free.
    stage->SetNow(L, 3);
    // The size before the append is the new stage's position: the third stage gets 2.
    self->stageIndex_[name] = self->stages_.size();
    self->stages_.push_back(std::move(stage));
    self->UpdateTransform();
  });
  return results;
}

int TransformerAR::PushTranslation(lua_State* L) { return PushStage(L, kTranslation); }
int TransformerAR::PushRotation(lua_State* L) { return PushStage(L, kRotation); }
int TransformerAR::PushScale(lua_State* L) { return PushStage(L, kScale); }

int TransformerAR::Blend(lua_State* L) {
  int results = 0;
  Lua::CatchExcept(L, [&] {
    TransformerAR* self = Check(L, 1);
    Stage& stage = self->CheckStage(L);
    const double duration = luaL_checknumber(L, 3);
    // Comes before the times are touched, so a bad target value leaves a running blend as it was.
    stage.SetTarget(L, 4);
    stage.duration = duration >= 0.001 ? duration : 0.001;  // NaN too
    stage.elapsed = 0;
    // The current values have not moved yet; this refreshes blendedTransform_ with the new target.
    self->UpdateTransform();
  });
  return results;
}

int TransformerAR::IsBlending(lua_State* L) {
  int results = 0;
  Lua::CatchExcept(L, [&] {
    TransformerAR* self = Check(L, 1);
    results = Lua::PushBool(L, self->CheckStage(L).Blending());
  });
  return results;
}

int TransformerAR::FinishBlend(lua_State* L) {
  int results = 0;
  Lua::CatchExcept(L, [&] {
    TransformerAR* self = Check(L, 1);
    // Stays null when no name is given, which selects every stage.
    Stage* only = nullptr;
    if (!lua_isnoneornil(L, 2)) {
      Stage& named = self->CheckStage(L);
      // A stage named by the empty string finishes them all.
      if (!named.name.empty()) only = &named;
    }
    // Stages that are not blending pass through Advance unchanged and without hooks. For the
    // others the curve hook is still asked, with t = 1, before the done hook.
    const std::vector<std::shared_ptr<Stage>> walk = self->stages_;
    for (const auto& stage : walk)
      if (!stage->removed && (!only || stage.get() == only)) self->Advance(*stage, 0, true);
    self->UpdateTransform();
  });
  return results;
}

int TransformerAR::RemoveAllStages(lua_State* L) {
  int results = 0;
  Lua::CatchExcept(L, [&] {
    TransformerAR* self = Check(L, 1);
    // A walk in progress holds its own copy of the list, so clearing the list would not stop it;
    // the flag makes it skip these stages. Their done hooks are not called.
    for (const auto& stage : self->stages_) stage->removed = true;
    self->stages_.clear();
    self->stageIndex_.clear();
    self->UpdateTransform();
  });
  return results;
}
