#pragma once
// The particle scene object: one emitter sampling one picture, advanced by
// the frame's elapsed time and drawn into the scene's viewport. Scripts add
// stages by name and reach them afterwards through stage handles.
//
//   fire = AR:Particle{ ovl = "Sparks", frequency = 40, life = 1.5, fastForward = 2 }
//   fire:AddSources("look", { Rect:New(0, 0, 8, 8) })
//   fire:AddVelocity("up", { direction = Vector:New(0, -1, 0), minSpeed = 20, maxSpeed = 60 })
//   fire.up = { maxSpeed = 90 }     -- re-loads the stage
//   fire.up.minSpeed = 30           -- one setting through the handle
//
// Without "perspective" positions are pixels of the object's own space,
// placed by its world transform like other pictures; with it they are
// camera-space positions that the matrix projects to -1 .. 1 before they
// are mapped onto the viewport (+y up). A picture too large for one texture
// is refused when the object is made.

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/math/matrix.h"
#include "platform/os/rect.h"
#include "scene/ar.h"
#include "scene/overlay_picture.h"
#include "scene/particles/particle_emitter.h"

class ParticleAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.ParticleAR";

  // `viewport` sizes the mapping of projected positions onto the viewport.
  ParticleAR(UI::EventHandler& context, OverlayPicture::SurfaceSource surfaces, const platform::IntRect& viewport);
  ~ParticleAR() override;

  // The particle object of the handle at `index`; anything else is the
  // argument error naming "QV.ParticleAR".
  static ParticleAR* Check(lua_State* L, int index);

  // Null until loaded.
  ParticleEmitter* GetEmitter() { return emitter_.get(); }
  const Surface* GetSurface() const { return picture_.GetSurface(); }
  // The transform the particles are drawn through (before the target's pixels).
  platform::Matrix ViewTransform() const;

 protected:
  void EngRun() override;
  void EngRender() const override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  void EngRunOnce() override;
  bool EngReset(lua_State*) override { return false; }

 private:
  struct StageEntry {
    ParticleStage* stage;
    uint64_t serial;
  };

  // The adders: adder(self, name, settings); the kind is the upvalue.
  static int AddStage(lua_State* L);
  static int FastForward(lua_State* L);

  OverlayPicture::SurfaceSource surfaces_;
  OverlayPicture picture_;
  std::unique_ptr<ParticleEmitter> emitter_;
  platform::Matrix perspective_;
  platform::Matrix pixel_;
  bool usePerspective_ = false;
  double fastForward_ = 0;
  std::map<std::string, StageEntry> stages_;
};

namespace Lua {

// Script handles of particle stages: "QV.ParticleStage" userdata that read
// and write a stage's settings by key while its scene object lives.
struct ParticleStageHandle {
  static constexpr const char* kMetatable = "QV.ParticleStage";
  static int Push(lua_State* L, ParticleStage* stage, uint64_t serial);
};

}  // namespace Lua
