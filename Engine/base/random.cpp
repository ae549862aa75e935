/*
 * Keeps one seed for the whole process and can restart it together with the SFMT generator.
 */
#include "base/random.h"

#include "base/sfmt.h"

namespace {
uint32_t g_seed = 1;
}  // namespace

int EngineRand() {
  // Overflow wraps modulo 2^32 as part of the sequence; seed 1 becomes 2745024, and its bits 16 to
  // 30 give 41.
  g_seed = g_seed * 214013u + 2531011u;
  return static_cast<int>((g_seed >> 16) & 0x7FFFu);
}

void EngineSrand(uint32_t seed) { g_seed = seed; }

void SeedRandomNumbers(uint32_t seconds) {
  EngineSrand(seconds);
  init_gen_rand(seconds);
}
