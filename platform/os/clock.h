#pragma once
// The two clocks the engine reads. Tests replace them to step time exactly.

#include <cstdint>

namespace platform {

// Milliseconds from an arbitrary start, wrapping at 2^32 like a tick counter.
uint32_t MonotonicMilliseconds();

struct WallTime {
  int year, month, day, hour, minute, second, millisecond;
};
// The current time of day in UTC.
WallTime WallClockUtc();
// Seconds since the Unix epoch.
int64_t WallClockSeconds();

// Test seams: a null function restores the real clock.
using MonotonicSource = uint32_t (*)();
using WallSource = WallTime (*)();
void SetMonotonicSourceForTesting(MonotonicSource source);
void SetWallSourceForTesting(WallSource source);

}  // namespace platform
