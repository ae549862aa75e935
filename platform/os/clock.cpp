/*
 * Reads the system clocks through two replaceable function pointers. Each reader asks its pointer
 * first and falls back to the system call when it is null. One wall source feeds both wall
 * readers, so a replaced date and its epoch seconds agree.
 */
#include "platform/os/clock.h"

#include <time.h>

namespace platform {
namespace {

MonotonicSource g_monotonic = nullptr;
WallSource g_wall = nullptr;

}  // namespace

uint32_t MonotonicMilliseconds() {
  if (g_monotonic) return g_monotonic();
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  // Keeps the low 32 bits, so 4294967296 ms reads as 0.
  return static_cast<uint32_t>(ms);
}

WallTime WallClockUtc() {
  if (g_wall) return g_wall();
  timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm parts;
  ::gmtime_r(&ts.tv_sec, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
          parts.tm_min,         parts.tm_sec,      static_cast<int>(ts.tv_nsec / 1000000)};
}

int64_t WallClockSeconds() {
  if (g_wall) {
    WallTime w = g_wall();
    tm parts{};
    // tm counts years from 1900 and months from 0: February 2024 becomes 124 and 1.
    parts.tm_year = w.year - 1900;
    parts.tm_mon = w.month - 1;
    parts.tm_mday = w.day;
    parts.tm_hour = w.hour;
    parts.tm_min = w.minute;
    parts.tm_sec = w.second;
    return static_cast<int64_t>(::timegm(&parts));
  }
  return static_cast<int64_t>(::time(nullptr));
}

void SetMonotonicSourceForTesting(MonotonicSource source) { g_monotonic = source; }
void SetWallSourceForTesting(WallSource source) { g_wall = source; }

}  // namespace platform
