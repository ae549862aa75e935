/*
 * Checks the engine's generator against the known sequence for seed 1 and its 15-bit range, then
 * checks that one call reseeds both generators.
 */
#include "base/random.h"

#include <gtest/gtest.h>

#include "base/sfmt.h"

namespace {

TEST(EngineRand, ClassicSequenceAndRange) {
  EngineSrand(1);
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}) {
    EXPECT_EQ(EngineRand(), expected);
  }
  EngineSrand(0xFFFFFFFFu);
  for (int i = 0; i < 10000; ++i) {
    const int r = EngineRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, kEngineRandMax);
  }
}

TEST(EngineRand, SeedingStartsBothGeneratorsFromTheSameTime) {
  EngineSrand(1234);
  const int first = EngineRand();
  const int second = EngineRand();
  // Moves the generator off the 1234 sequence, so the matches below can come only from
  // SeedRandomNumbers.
  EngineSrand(1);
  SeedRandomNumbers(1234);
  EXPECT_EQ(gen_rand32(), 3440181298u);  // SFMT-19937's first output for seed 1234
  EXPECT_EQ(EngineRand(), first);
  EXPECT_EQ(EngineRand(), second);
}

}  // namespace
