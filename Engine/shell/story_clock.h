#pragma once
// The story clock of GAMEFLOW: game days and minutes that pass with the time
// the game runs unpaused, one story minute every so many real seconds (the
// boot script's "playerTimeScale").

#include <cstdint>

#include "base/game_flow_record.h"

// A new game: day 0, minute 0, both ticks at `now` (engine milliseconds, low
// 32 bits), the first minute ending one story minute from now.
void StartStoryClock(GAMEFLOW& flow, double secondsPerGameMinute, uint32_t now);

// One frame: the time between the previous and the current tick counts unless
// paused. At most one story minute passes per frame, however long the frame
// was: the next minute then begins one story minute after the current game
// time.
void AdvanceGameClock(GAMEFLOW& flow, double secondsPerGameMinute, bool paused);
