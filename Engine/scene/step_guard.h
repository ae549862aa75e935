#pragma once
// The guard of a scene object that runs script callbacks from inside its own
// step (particle stages, physics hooks): while the step runs, a callback must
// not step the object again or change what the step walks. The step holds a
// StepGuard on the object's flag; the script calls that would re-enter test
// the flag through RefuseWhileStepping and fail with a script error.

#include <lua.hpp>

#include <string>
#include <utility>

#include "qvui/lua/lua_errors.h"

// Raises the flag for as long as it lives and then restores what it found, so
// guards of one object nest; also when a fatal error unwinds through it.
class StepGuard {
 public:
  explicit StepGuard(bool& stepping) : stepping_(stepping), was_(std::exchange(stepping, true)) {}
  ~StepGuard() { stepping_ = was_; }
  StepGuard(const StepGuard&) = delete;
  StepGuard& operator=(const StepGuard&) = delete;

 private:
  bool& stepping_;
  bool was_;
};

// While `stepping`: the script error "<call> cannot run while the <object>
// steps" ("PhysicsAR:FastForward()", "physics object").
inline void RefuseWhileStepping(lua_State* L, bool stepping, const std::string& call, const char* object) {
  if (stepping) Lua::RaiseError(L, call + " cannot run while the " + object + " steps");
}
