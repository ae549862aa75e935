#pragma once
// The guard of a scene object that runs script callbacks from inside its own
// step (particle stages, physics hooks): while the step runs, a callback must
// not step the object again or change what the step walks. The step holds a
// StepGuard on the object's flag; the script calls that would re-enter test
// the flag through RefuseWhileStepping and fail with a script error.
// The bounds on the steps a script may ask for at once (CheckFastForward) and
// on the time one frame steps (kMaxSecondsPerFrame) live here too: the
// objects that step in fixed steps share them.

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "base/errors.h"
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

// One frame steps at most this much time (15 steps at 60 a second, 8 at 30);
// a slower frame lets the time beyond go, so a game that falls behind (hooks
// that take longer than the steps they run) does not owe more steps each
// frame than the last.
constexpr double kMaxSecondsPerFrame = 0.25;

// The most steps one FastForward may run: an hour of game time at 60 steps a
// second (two hours of particles at their 30). No game jumps further ahead at
// once, and a jump of days would stall the game for as long.
constexpr int64_t kMaxFastForwardSteps = 216000;

// The seconds given to `call` ("PhysicsAR:FastForward()") at `stepsPerSecond`:
// a script error unless they are a number of seconds from 0 up to what
// kMaxFastForwardSteps steps cover.
inline void CheckFastForward(lua_State* L, const std::string& call, double seconds, double stepsPerSecond) {
  if (!(std::isfinite(seconds) && seconds >= 0))
    Lua::RaiseError(L, call + Format(": %g is not a number of seconds", seconds));
  if (seconds * stepsPerSecond > static_cast<double>(kMaxFastForwardSteps))
    Lua::RaiseError(L, call + Format(": %.12g seconds are more than the %lld steps it may run at once (%g seconds at %g "
                                     "steps a second)",
                                     seconds, static_cast<long long>(kMaxFastForwardSteps),
                                     kMaxFastForwardSteps / stepsPerSecond, stepsPerSecond));
}
