#include "shell/story_clock.h"

#include <cmath>
#include <limits>

namespace {

// The integer part of `seconds` x 1000 + `from`, held to what the mark can
// be: a script's time scale may be negative, huge or not a number.
uint32_t MinuteMark(double secondsPerGameMinute, uint32_t from) {
  double mark = std::trunc(secondsPerGameMinute * 1000.0 + static_cast<double>(from));
  if (!(mark > 0.0)) return 0;
  if (mark >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(mark);
}

}  // namespace

void StartStoryClock(GAMEFLOW& flow, double secondsPerGameMinute, uint32_t now) {
  flow.previousTick = flow.currentTick = now;
  flow.gameMilliseconds = 0;
  flow.minuteOfDay = 0;
  flow.day = 0;
  flow.nextMinuteMark = MinuteMark(secondsPerGameMinute, 0);
}

void AdvanceGameClock(GAMEFLOW& flow, double secondsPerGameMinute, bool paused) {
  uint32_t delta = flow.currentTick - flow.previousTick;
  if (paused || delta == 0) return;
  // The game time is a 32-bit count on disk; it wraps rather than overflows.
  uint32_t gameTime = static_cast<uint32_t>(flow.gameMilliseconds) + delta;
  flow.gameMilliseconds = static_cast<int32_t>(gameTime);
  if (gameTime < flow.nextMinuteMark) return;
  flow.nextMinuteMark = MinuteMark(secondsPerGameMinute, gameTime);
  if (flow.minuteOfDay < GAMEFLOW::kMinutesPerDay - 1) {
    ++flow.minuteOfDay;
    return;
  }
  if (flow.day < std::numeric_limits<int32_t>::max()) ++flow.day;
  flow.minuteOfDay = 0;
}
