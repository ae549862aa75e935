#include "base/engine_clock.h"

#include "base/errors.h"
#include "platform/os/clock.h"

namespace {

uint64_t g_lastReading = 0;  // low 32 bits follow the platform tick counter
uint64_t g_engineMilliseconds = 0;
bool g_paused = false;

}  // namespace

void StartEngineTimer() {
  g_lastReading = platform::MonotonicMilliseconds();
  g_engineMilliseconds = 0;
  g_paused = false;
}

uint64_t GetEngineTime() {
  const uint32_t reading = platform::MonotonicMilliseconds();
  const uint32_t delta = reading - static_cast<uint32_t>(g_lastReading);  // wraps
  g_lastReading += delta;
  if (!g_paused) g_engineMilliseconds += delta;
  return g_engineMilliseconds;
}

// Both switches take a reading first: the running time up to a pause is
// counted, and a pause is dropped whole even when no frame read the clock
// while it lasted.
uint32_t PauseTiming() {
  GetEngineTime();
  if (!g_paused) {
    WriteDebugLog("Pausing Timing");
    g_paused = true;
  }
  return static_cast<uint32_t>(g_engineMilliseconds);
}

uint32_t ResumeTiming() {
  GetEngineTime();
  if (g_paused) {
    WriteDebugLog("Resuming Timing");
    g_paused = false;
  }
  return static_cast<uint32_t>(g_engineMilliseconds);
}
