#pragma once
// The engine's own rand()/srand(): a process-wide generator with the classic
// 15-bit range that callers assume (0 .. kEngineRandMax). The C library's rand
// is never used. Also the start-up seeding of both engine generators.

#include <cstdint>

constexpr int kEngineRandMax = 32767;

// A linear congruential generator: seed = seed * 214013 + 2531011, output
// bits 16..30. Unseeded, it runs as if seeded with 1.
int EngineRand();
void EngineSrand(uint32_t seed);

// Seeds EngineRand and the SFMT generator with the same time in seconds.
void SeedRandomNumbers(uint32_t seconds);
