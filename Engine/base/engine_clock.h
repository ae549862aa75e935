#pragma once
// The engine clock: milliseconds since engine start that stand still while the
// scene stack is paused, so that everything timed from it freezes with the game.
// Process-wide; read once a frame by the frame step.

#include <cstdint>

// Zero milliseconds, running, from the current platform reading.
void StartEngineTimer();

// Engine milliseconds. The monotonic tick counter wraps at 2^32; the
// difference between readings is taken modulo 2^32, so the 64-bit count keeps
// growing across the wrap (readings must come less than ~49 days apart).
uint64_t GetEngineTime();

// Stops the engine clock ("Pausing Timing" in the log, once) and answers the
// low 32 bits of the engine milliseconds. The time up to the pause is counted.
uint32_t PauseTiming();

// Restarts it ("Resuming Timing", once) and answers the low 32 bits of the
// engine milliseconds. The time spent paused is never counted.
uint32_t ResumeTiming();
