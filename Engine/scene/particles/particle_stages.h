#pragma once
// The stage kinds scripts add to a Particle scene object by name
// ("AddForce" makes a Force stage), with their settings, script keys and
// arithmetic. Settings are single precision. Kinds that set particles up write
// either when emitted (the default) or, with "init" true, once into every slot
// when added and into the new slots whenever the ring grows.

#include <lua.hpp>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "scene/particles/particle_emitter.h"

namespace Particle {

// The kinds, as their adders name them without "Add".
std::span<const std::string_view> StageKinds();
// A stage of `kind` with its defaults, not yet loaded; null for an unknown
// kind. A Script stage calls its functions in `scriptState`, whatever state
// (a coroutine's, say) it is loaded or written from: give the scene's own.
std::unique_ptr<ParticleStage> MakeStage(std::string_view kind, ParticleEmitter& emitter, lua_State* scriptState);

}  // namespace Particle
