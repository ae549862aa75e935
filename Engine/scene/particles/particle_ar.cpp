/*
 * Binds a particle emitter to a scene object that scripts create, adjust and extend. Loading turns
 * the script's table into a picture, an emitter and an optional projection; after that, running
 * steps the emitter and rendering hands its quads to the device. Stages belong to the emitter,
 * while stages_ maps their script names to raw pointers with registry serials, the same pair a
 * script handle carries. Since stages can call back into scripts, entry points that would step the
 * emitter or extend its stage list first ask whether it is already stepping.
 */
#include "scene/particles/particle_ar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "render/d3d9_sprite.h"
#include "render/surface.h"
#include "qvui/lua/live_registry.h"
#include "scene/particles/particle_stages.h"
#include "scene/scripted_context.h"
#include "scene/step_guard.h"
#include "scene/values/matrix.h"

namespace {

// Maps x and y of -1 .. 1 onto the viewport's pixels, +y up.
platform::Matrix PixelMatrix(const platform::IntRect& viewport) {
  const auto width = static_cast<float>(viewport.right - viewport.left);
  const auto height = static_cast<float>(viewport.bottom - viewport.top);
  platform::Matrix m;
  // For a 200 x 100 viewport the scales are 100 and -50 and the offsets 100 and 50, so (-1, 1)
  // lands on pixel (0, 0) and (1, -1) on (200, 100).
  m.m[0][0] = width / 2;
  m.m[1][1] = -height / 2;
  m.m[3][0] = width / 2;
  m.m[3][1] = height / 2;
  return m;
}

// Names the object in refusals made while it steps.
constexpr const char* kParticleObject = "particle object";

// The script's garbage collector owns this block but not the stage it points to, so the pointer
// may dangle; CheckStage tests the pair before following it.
struct StageUdata {
  ParticleStage* stage;
  uint64_t serial;
};

// Takes the handle from argument 1. The registry is asked with the stored pointer and serial, so a
// handle that outlived its object ends in a script error before the stage is touched.
ParticleStage* CheckStage(lua_State* L) {
  auto* udata = static_cast<StageUdata*>(Lua::CheckUdata(L, 1, Lua::ParticleStageHandle::kMetatable));
  if (!LiveRegistry::IsLive(udata->stage, udata->serial))
    Lua::RaiseError(L, "Particle stage is gone: its scene object was deleted");
  return udata->stage;
}

int StageIndex(lua_State* L) {
  int results = 0;
  Lua::CatchExcept(L, [&] {
    ParticleStage* stage = CheckStage(L);
    const std::string key = Lua::CheckString(L, 2);
    lua_settop(L, 2);
    // GetField answers with the number of values it pushed, so 0 means the key is unknown.
    // SetField below signals the same with a negative number.
    results = stage->GetField(L, key.c_str());
    if (results == 0) Lua::RaiseError(L, Format("Particle stage does not have field '%s'", key.c_str()));
  });
  return results;
}

int StageNewIndex(lua_State* L) {
  Lua::CatchExcept(L, [&] {
    ParticleStage* stage = CheckStage(L);
    const std::string key = Lua::CheckString(L, 2);
    // Fixes the stack at handle, key and value, so the value is on top at index 3 when the stage
    // reads it.
    lua_settop(L, 3);
    if (stage->SetField(L, key.c_str()) < 0)
      Lua::RaiseError(L, Format("Particle stage does not have field '%s'", key.c_str()));
  });
  return 0;
}

}  // namespace

namespace Lua {

int ParticleStageHandle::Push(lua_State* L, ParticleStage* stage, uint64_t serial) {
  auto* udata = static_cast<StageUdata*>(lua_newuserdata(L, sizeof(StageUdata)));
  *udata = {stage, serial};
  // The two functions are set when the metatable is first made; later handles share it. Either way
  // the metatable is left on top of the stack for lua_setmetatable.
  if (NewMetatable(L, kMetatable)) SetFunctionFields(L, {{"__index", &StageIndex}, {"__newindex", &StageNewIndex}});
  lua_setmetatable(L, -2);
  return 1;
}

}  // namespace Lua

// surfaces_ is declared before picture_, so it takes its copy before the parameter is moved into
// picture_. Swapping the two members would leave it copying a moved-from source.
ParticleAR::ParticleAR(UI::EventHandler& context, OverlayPicture::SurfaceSource surfaces,
                       const platform::IntRect& viewport)
    : AR(kMetatable, context), surfaces_(surfaces), picture_(std::move(surfaces)), pixel_(PixelMatrix(viewport)) {}

ParticleAR::~ParticleAR() {
  // The body runs before emitter_ is destroyed, so each named stage leaves the registry while its
  // address is still valid, and handles to it are refused from then on.
  for (const auto& [name, entry] : stages_) LiveRegistry::Remove(entry.stage);
}

ParticleAR* ParticleAR::Check(lua_State* L, int index) { return CheckKind<ParticleAR>(L, index); }

platform::Matrix ParticleAR::ViewTransform() const {
  if (!usePerspective_) return GetTransform();
  // Vectors are rows here, so the leftmost matrix applies first: projection, then the mapping to
  // pixels, then the object's world transform.
  return platform::MatrixMultiply(platform::MatrixMultiply(perspective_, pixel_), GetTransform());
}

void ParticleAR::EngRun() {
  // Script stages call into the scene's script state: none once it closed.
  // A frame longer than kMaxSecondsPerFrame steps only that much and lets the
  // rest go, so slow stages (or a burst of particles) cannot make each frame
  // owe more steps than the last.
  if (emitter_ && !GetPaused() && GetScriptState())
    emitter_->Simulate(std::min(GetElapsedTime(), kMaxSecondsPerFrame));
}

void ParticleAR::EngRunOnce() {
  // fastForward_ is not cleared here, so a second call would jump again.
  if (emitter_ && fastForward_ > 0 && !GetPaused() && GetScriptState()) emitter_->FastForward(fastForward_);
}

void ParticleAR::EngRender() const {
  if (!emitter_ || !surfaces_) return;
  const SurfaceContextPtr context = surfaces_();
  if (!context || !context->device) return;
  // Sprites queued so far must reach the device first, because the emitter draws on it directly
  // and would otherwise end up beneath pictures that came earlier.
  if (context->sprite) context->sprite->Flush();
  // A picture that failed to load (reported then) shows nothing, not bare quads.
  const Surface* surface = picture_.GetSurface();
  if (!surface || !surface->GetTexture()) return;
  emitter_->Draw(*context->device, surface->GetTexture(), ViewTransform());
}

// Built-in names are tried before stage names, so a stage called "count" can be added but not read
// here. An unknown key pushes nothing and returns 0.
int ParticleAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "transform") return Lua::Matrix::Push(L, GetLocalTransform());
  if (name == "frequency") return Lua::PushNumber(L, emitter_ ? emitter_->GetRate() : 0.0);
  if (name == "timestep") return Lua::PushNumber(L, Particle::kStep);
  if (name == "paused") return Lua::PushBool(L, GetLocalPaused());
  if (name == "count") return Lua::PushInteger(L, emitter_ ? emitter_->Count() : 0);
  if (name == "FastForward") return Lua::PushNativeFunction(L, &FastForward);
  // Reading "AddDrag" looks up the kind "Drag" and returns a closure that carries it as its
  // upvalue, which lets one AddStage serve each kind. A name with an unknown kind falls through to
  // the stage lookup.
  if (name.starts_with("Add")) {
    const std::string_view kind = name.substr(3);
    for (std::string_view known : Particle::StageKinds())
      if (kind == known) {
        lua_pushlstring(L, kind.data(), kind.size());
        lua_pushcclosure(L, &AddStage, 1);
        return 1;
      }
  }
  if (auto it = stages_.find(key); it != stages_.end())
    return Lua::ParticleStageHandle::Push(L, it->second.stage, it->second.serial);
  return 0;
}

int ParticleAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "transform") SetTransform(Lua::Matrix::Check(L, 3));
  else if (name == "frequency") {
    const double rate = luaL_checknumber(L, 3);
    // Before loading, the value is type-checked and then dropped, as there is no emitter to hold
    // it.
    if (emitter_) emitter_->SetRate(rate);
  } else if (name == "paused") SetPaused(Lua::CheckBool(L, 3));
  else if (auto it = stages_.find(key); it != stages_.end()) {
    lua_settop(L, 3);
    if (!lua_istable(L, 3)) Lua::RaiseError(L, Format("Particle stage '%s' can only be given a table", key));
    // False marks a re-load of an existing stage: settings missing from the table keep their
    // values. AddStage passes true for the first load.
    it->second.stage->Load(L, false);
  } else return -1;
  return 0;
}

void ParticleAR::EngLoad(lua_State* L) {
  lua_getfield(L, 1, "ovl");
  // Tests the exact type, because Lua would otherwise convert a number such as 5 to a picture
  // name.
  if (lua_type(L, -1) != LUA_TSTRING) Lua::RaiseError(L, "Particle AR requires field 'ovl to be a string");
  const std::string picture = Lua::ToString(L, -1);
  lua_pop(L, 1);
  double frequency = 0, life = 0;
  if (!Lua::GetNumberField(L, "frequency", frequency, 1))
    Lua::RaiseError(L, "Particle AR requires field 'frequency to be a number");
  if (!Lua::GetNumberField(L, "life", life, 1)) Lua::RaiseError(L, "Particle AR requires field 'life to be a number");
  // The emitter keeps the life as a float: a longer one has no float to be.
  constexpr double kLongestLife = std::numeric_limits<float>::max();
  if (!(std::isfinite(life) && life > 0 && life <= kLongestLife))
    Lua::RaiseError(L,
                    Format("Particle AR needs a positive life time of at most %g seconds, not %g", kLongestLife, life));

  picture_.Change(picture, "", Scene::ScriptedContext::DescribeCaller(L));
  const Surface* surface = picture_.GetSurface();
  // One draw samples one texture: a picture split into tiles has none.
  if (surface && surface->IsDivided())
    Lua::RaiseError(L, Format("Particle AR cannot use the picture '%s': it is larger than one texture", picture.c_str()));
  // With no surface the emitter still gets a size of 1 x 1 and steps as usual; EngRender then
  // draws nothing.
  const int32_t width = surface ? std::max(surface->Width(), 1) : 1;
  const int32_t height = surface ? std::max(surface->Height(), 1) : 1;
  emitter_ = std::make_unique<ParticleEmitter>(static_cast<float>(life), width, height, frequency);

  lua_getfield(L, 1, "transform");
  if (!lua_isnil(L, -1)) SetTransform(Lua::Matrix::Check(L, lua_gettop(L)));
  lua_pop(L, 1);
  lua_getfield(L, 1, "perspective");
  if (!lua_isnil(L, -1)) {
    perspective_ = Lua::Matrix::Check(L, lua_gettop(L));
    usePerspective_ = true;
    // Projected positions have y pointing up, so the texture's top and bottom swap corners. The
    // emitter has to exist by now, which is why this table field is read after it is made.
    emitter_->SetYDown(false);
  }
  lua_pop(L, 1);
  double fastForward = 0;
  if (Lua::GetNumberField(L, "fastForward", fastForward, 1)) {
    // NaN and times at or before 0 ask for nothing; a jump too far is refused as FastForward refuses it.
    if (fastForward > 0) CheckFastForward(L, "Particle AR fastForward", fastForward, Particle::kStepsPerSecond);
    fastForward_ = fastForward > 0 ? fastForward : 0;
  }
  bool paused = false;
  if (Lua::GetBoolField(L, "paused", paused, 1)) SetPaused(paused);
}

// Checks come before changes: a duplicate name, an unloaded object, a running step or a missing
// table raises an error with the emitter and stages_ untouched.
int ParticleAR::AddStage(lua_State* L) {
  Lua::CatchExcept(L, [&] {
    ParticleAR* self = Check(L, 1);
    const std::string name = Lua::CheckString(L, 2);
    if (self->stages_.count(name))
      luaL_argerror(L, 2, Format("Particle AR already has a stage by the name '%s'", name.c_str()).c_str());
    if (!self->emitter_) Lua::RaiseError(L, "Particle AR is not loaded");
    const std::string kind = Lua::ToString(L, lua_upvalueindex(1));
    // A stage added from a script stage's callback would join the list the emitter walks.
    RefuseWhileStepping(L, self->emitter_->IsStepping(), "ParticleAR:Add" + kind + "()", kParticleObject);
    if (!lua_istable(L, 3)) luaL_typerror(L, 3, "table");
    lua_settop(L, 3);
    // Script stages call back into the scene's own state, which outlives any coroutine L may be.
    std::unique_ptr<ParticleStage> stage = Particle::MakeStage(kind, *self->emitter_, self->GetScriptState());
    // Loading before the emitter takes the stage means that bad settings discard it with the
    // unique_ptr.
    stage->Load(L, true);
    // The raw pointer is taken before ownership moves to the emitter. The name is entered last, so
    // a script function run while the emitter initialises the stage cannot yet reach it by that
    // name.
    ParticleStage* added = stage.get();
    self->emitter_->AddStage(std::move(stage));
    self->stages_[name] = {added, LiveRegistry::Enter(added)};
  });
  return 0;
}

int ParticleAR::FastForward(lua_State* L) {
  Lua::CatchExcept(L, [&] {
    ParticleAR* self = Check(L, 1);
    const double seconds = luaL_checknumber(L, 2);
    // The range is checked first, so a bad number is an error even when there is no emitter to
    // advance.
    CheckFastForward(L, "ParticleAR:FastForward()", seconds, Particle::kStepsPerSecond);
    if (!self->emitter_) return;
    // A script stage's callback would step the emitter inside its own step.
    RefuseWhileStepping(L, self->emitter_->IsStepping(), "ParticleAR:FastForward()", kParticleObject);
    // Paused state is not consulted: a script's explicit jump runs on a paused object too.
    self->emitter_->FastForward(seconds);
  });
  return 0;
}
