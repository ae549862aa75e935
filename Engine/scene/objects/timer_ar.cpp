/*
 * Drives a clock that scripts can read and adjust, set up either by a duration, fixed or random,
 * or by a range of frames. EngLoad picks the form, and StartDuration expresses a duration as a
 * single frame played once at a matching rate, so both forms share the same clock code. EngRun
 * advances the clock, calls the script's Run and then ends the timer if the clock has finished.
 * EngReset either loads a new table or starts the present setup again.
 */
#include "scene/objects/timer_ar.h"

#include <algorithm>
#include <string_view>

#include "base/errors.h"
#include "base/random.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace {

// Keys that only a creation table, Reset or Restart may set.
constexpr const char* kConfigurationKeys[] = {"duration", "minDuration", "maxDuration",
                                              "maxPlays", "firstFrame",  "lastFrame"};

bool Present(lua_State* L, const char* key) { return Lua::HasField(L, key, false, 1); }

}  // namespace

TimerAR::TimerAR(UI::EventHandler& context) : AR(kMetatable, context) {}

void TimerAR::EngLoad(lua_State* L) {
  lua_getfield(L, 1, "paused");
  if (!lua_isnil(L, -1)) SetPaused(Lua::CheckBool(L, lua_gettop(L)));
  lua_pop(L, 1);

  // The first form that fits wins: duration goes before the range, and the range before lastFrame.
  // A minDuration without maxDuration does not count as a range.
  if (Present(L, "duration")) {
    Lua::GetNumberField(L, "duration", minDuration_, 1);
    // A fixed duration is a range with equal ends, so the random part in StartDuration comes to 0.
    maxDuration_ = minDuration_;
    StartDuration();
  } else if (Present(L, "minDuration") && Present(L, "maxDuration")) {
    Lua::GetNumberField(L, "minDuration", minDuration_, 1);
    Lua::GetNumberField(L, "maxDuration", maxDuration_, 1);
    StartDuration();
  } else if (Present(L, "lastFrame")) {
    // The locals start from the clock's present settings, except plays, which starts at 1.
    double fps = clock_.GetRate();
    int firstFrame = clock_.GetFirstFrame();
    int frame = firstFrame;
    int maxPlays = clock_.GetMaxPlays();
    int lastFrame = clock_.GetLastFrame();
    int plays = 1;
    Lua::GetIntegerField(L, "firstFrame", firstFrame, 1);
    Lua::GetIntegerField(L, "lastFrame", lastFrame, 1);
    Lua::GetIntegerField(L, "plays", plays, 1);
    Lua::GetIntegerField(L, "maxPlays", maxPlays, 1);
    Lua::GetIntegerField(L, "frame", frame, 1);
    Lua::GetNumberField(L, "fps", fps, 1);
    // Overwrites the range of an earlier load, since a Reset with a table can turn a duration
    // timer into a frame timer.
    minDuration_ = maxDuration_ = -1;
    // The new range is set first, so that the rate and frame below apply to it.
    clock_.Restart(lastFrame, firstFrame, plays, maxPlays);
    clock_.SetRate(fps);
    clock_.SetFrame(frame);
  } else {
    Lua::RaiseError(L, "Timer must have (A) duration, (B) minDuration and maxDuration or (C) lastFrame");
  }
}

void TimerAR::StartDuration() {
  clock_.Restart(0, 0, 1, 1);
  // With a range of 2 to 6 and a random value halfway, x is 2 + 0.5 * 4 = 4 seconds and the rate
  // 0.25 frames a second. Each call draws anew.
  const double x = minDuration_ + (EngineRand() / double(kEngineRandMax)) * (maxDuration_ - minDuration_);
  // A negative duration stops the clock (rate 0): such a timer never ends.
  if (x != 0) clock_.SetRate(1.0 / x);
  else clock_.SetFrame(1);
}

void TimerAR::EngRun() {
  const double elapsed = GetElapsedTime();
  // Advancing first means that Run gets a time that already includes this step.
  clock_.Advance(elapsed);
  if (lua_State* L = GetScriptState()) {
    lua_pushnumber(L, clock_.GetTime());
    lua_pushnumber(L, elapsed);
    CallOverride("Run", 2, 0);
  }
  // Tested after the callback, so a change that Run makes to the clock counts in the same step.
  if (clock_.IsFinished()) Done();
}

int TimerAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  // For a random timer this is the length actually drawn, while the next two give the limits. A
  // frame timer answers all three with the clock's length.
  if (name == "duration") return Lua::PushNumber(L, clock_.GetDuration());
  if (name == "minDuration") return Lua::PushNumber(L, HasDuration() ? minDuration_ : clock_.GetDuration());
  if (name == "maxDuration") return Lua::PushNumber(L, HasDuration() ? maxDuration_ : clock_.GetDuration());
  if (name == "firstFrame") return Lua::PushInteger(L, clock_.GetFirstFrame());
  if (name == "lastFrame") return Lua::PushInteger(L, clock_.GetLastFrame());
  if (name == "maxPlays") return Lua::PushInteger(L, clock_.GetMaxPlays());
  if (name == "fps") return Lua::PushNumber(L, clock_.GetRate());
  if (name == "paused") return Lua::PushBool(L, GetPaused());
  if (name == "t") {
    // An endless clock has no length to measure progress against: 0.
    const int32_t count = clock_.GetFrameCount();
    if (clock_.GetLastFrame() == -1 || count <= 0) return Lua::PushNumber(L, 0);
    // Position 3 of 12 frames gives 0.25; the clamp keeps the result from 0 to 1. The test above
    // also rules out dividing by 0.
    return Lua::PushNumber(L, std::clamp(clock_.GetPosition() / count, 0.0, 1.0));
  }
  if (name == "elapsed") return Lua::PushNumber(L, clock_.GetTime());
  if (name == "frame") return Lua::PushInteger(L, clock_.GetFrame());
  if (name == "plays") return Lua::PushInteger(L, clock_.GetPlayNumber());
  return 0;
}

int TimerAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "fps") {
    clock_.SetRate(luaL_checknumber(L, 3));
  } else if (name == "paused") {
    SetPaused(Lua::CheckBool(L, 3));
  } else if (name == "frame") {
    clock_.SetFrame(Lua::CheckInteger(L, 3));
  } else if (name == "plays") {
    clock_.SetPlayNumber(Lua::CheckInteger(L, 3));
  } else {
    // These names get an error that says where they may be set; other unknown names return -1.
    for (const char* configuration : kConfigurationKeys)
      if (name == configuration)
        Lua::RaiseError(L, Format("%s may only be set in a Reset or Restart call", configuration));
    return -1;
  }
  return 0;
}

bool TimerAR::EngReset(lua_State* L) {
  // The handle at 1 was checked by the base and is this object's.
  if (lua_gettop(L) > 1 && lua_istable(L, 2)) {
    // Extra arguments are dropped, so that once the handle is removed the table is the only value
    // left on the stack.
    lua_settop(L, 2);
    lua_remove(L, 1);  // the table is read as a creation table, at index 1
    // The table must describe a complete timer again: one with maxDuration alone raises the error
    // in EngLoad.
    EngLoad(L);
    return true;
  }
  // A random timer gets a new length here, whereas a frame timer is only rewound.
  if (HasDuration()) StartDuration();
  else clock_.Rewind();
  return true;
}
