#pragma once
// The timer: fires "OnDone" after a fixed or random duration, or after a
// number of plays over a range of frames at a frame rate, and calls the
// script's "Run" every step with its clock time. It draws nothing.
//
//   AR:Timer{ duration = 2 }
//   AR:Timer{ minDuration = 1, maxDuration = 3 }
//   AR:Timer{ lastFrame = 29, fps = 30, maxPlays = 3, Run = function(self, t, dt) ... end }
//
// The duration and frame range are set only by creation, Reset or Restart.

#include <lua.hpp>

#include "base/frame_clock.h"
#include "scene/ar.h"

class TimerAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.TimerAR";

  explicit TimerAR(UI::EventHandler& context);

  // A duration timer (fixed or random) rather than a frame timer.
  bool HasDuration() const { return minDuration_ != -1 || maxDuration_ != -1; }
  const PlaybackClock& Clock() const { return clock_; }

 protected:
  void EngRun() override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State* L) override;

 private:
  // Draws a duration between the bounds and restarts the one-frame clock on it.
  void StartDuration();

  double minDuration_ = -1;
  double maxDuration_ = -1;
  PlaybackClock clock_{15};
};
