/*
 * Compares Sfmt19937 and the process-wide pair with outputs listed in a fixture file and with
 * WideModel, a separate implementation of the same recursion. The fixture vouches for the model on
 * the opening draws, and the model then checks the generator across several regenerations. The
 * remaining tests cover reseeding part-way through a block and drawing without a seed.
 */
#include "base/sfmt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "platform/os/files.h"

namespace fs = std::filesystem;

namespace {

// seed -> the first outputs of the published reference implementation.
std::map<uint32_t, std::vector<uint32_t>> LoadReference() {
  const char* sourceDir = std::getenv("QV_SOURCE_DIR");
  // Without the environment variable, the root is two levels above this source file's directory.
  const fs::path root = sourceDir ? fs::path(sourceDir) : fs::path(__FILE__).parent_path() / ".." / "..";
  std::string text;
  // An unreadable file yields an empty map, which the size check in the first test reports.
  if (!platform::ReadWholeFile((root / "tests/fixtures/sfmt19937-reference.txt").string(), text)) return {};
  std::map<uint32_t, std::vector<uint32_t>> reference;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    uint64_t seed = 0, value = 0;
    char colon = 0;
    // A data line reads "seed: value value ..."; lines of another shape are skipped.
    if (!(fields >> seed >> colon) || colon != ':') continue;
    std::vector<uint32_t>& outputs = reference[static_cast<uint32_t>(seed)];
    while (fields >> value) outputs.push_back(static_cast<uint32_t>(value));
  }
  return reference;
}

// A second, deliberately different formulation of the generator, for draws
// beyond what the reference file lists: the state as 128-bit integers, the
// per-lane shifts done on the whole word and masked back into their lanes.
__extension__ typedef unsigned __int128 U128;

U128 Lanes(uint32_t l0, uint32_t l1, uint32_t l2, uint32_t l3) {
  // Each lane is widened before its shift, because shifting a 32-bit value by 32 or more is
  // undefined.
  return U128{l3} << 96 | U128{l2} << 64 | U128{l1} << 32 | l0;
}

class WideModel {
 public:
  explicit WideModel(uint32_t seed) {
    uint32_t words[624];
    words[0] = seed;
    for (uint32_t i = 1; i < 624; ++i) words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
    for (int i = 0; i < 156; ++i)
      state_[i] = Lanes(words[4 * i], words[4 * i + 1], words[4 * i + 2], words[4 * i + 3]);
    const U128 parity = Lanes(0x00000001u, 0, 0, 0x13c9e684u);
    const U128 masked = state_[0] & parity;
    const int ones = __builtin_popcountll(static_cast<uint64_t>(masked)) +
                     __builtin_popcountll(static_cast<uint64_t>(masked >> 64));
    // The flipped bit lies inside the mask, so an even count of ones becomes odd.
    if (ones % 2 == 0) state_[0] ^= parity & -parity;  // the lowest parity bit
  }

  uint32_t Next() {
    if (used_ == 624) {
      Regenerate();
      used_ = 0;
    }
    // For used_ = 5 this takes state word 1 shifted right by 32, which is lane 1.
    const uint32_t out = static_cast<uint32_t>(state_[used_ / 4] >> (32 * (used_ % 4)));
    ++used_;
    return out;
  }

 private:
  void Regenerate() {
    const U128 mask = Lanes(0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u);
    // A whole-word shift right by 11 drags 11 bits of the next lane into the top of each lane, so
    // the low 21 are kept. The shift left by 18 likewise leaves 14 valid high bits.
    const U128 keepLow21 = Lanes(0x001fffffu, 0x001fffffu, 0x001fffffu, 0x001fffffu);
    const U128 keepHigh14 = Lanes(0xfffc0000u, 0xfffc0000u, 0xfffc0000u, 0xfffc0000u);
    for (int i = 0; i < 156; ++i) {
      const U128 a = state_[i];
      const U128 b = state_[(i + 122) % 156];
      const U128 c = state_[(i + 154) % 156];
      const U128 d = state_[(i + 155) % 156];
      // Updating in place matters: from i = 34 on, b is a word already renewed in this pass. The
      // byte shifts of a and c stay unmasked since they cross lanes.
      state_[i] = a ^ (a << 8) ^ ((b >> 11) & keepLow21 & mask) ^ (c >> 8) ^ ((d << 18) & keepHigh14);
    }
  }

  U128 state_[156];
  int used_ = 624;
};

TEST(Sfmt, MatchesTheReferenceOutputs) {
  const auto reference = LoadReference();
  ASSERT_EQ(reference.size(), 3u) << "tests/fixtures/sfmt19937-reference.txt missing or unreadable";
  for (const auto& [seed, outputs] : reference) {
    SCOPED_TRACE(seed);
    ASSERT_GE(outputs.size(), 10u);
    Sfmt19937 generator;
    generator.Seed(seed);
    WideModel model(seed);
    init_gen_rand(seed);  // the process-wide generator
    for (uint32_t expected : outputs) {
      EXPECT_EQ(generator.Next(), expected);
      EXPECT_EQ(model.Next(), expected);
      EXPECT_EQ(gen_rand32(), expected);
    }
  }
}

// Draw 625 and later come from the second regeneration of the state.
TEST(Sfmt, LaterRegenerationsMatchTheModel) {
  for (uint32_t seed : {1234u, 0u, 2147483647u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    Sfmt19937 generator;
    generator.Seed(seed);
    WideModel model(seed);
    // 1874 draws reach two outputs into the fourth block.
    for (int draw = 1; draw <= 3 * 624 + 2; ++draw) {
      const uint32_t got = generator.Next();
      const uint32_t expected = model.Next();
      if (got != expected) {
        ADD_FAILURE() << "draw " << draw << ": " << got << " != " << expected;
        break;
      }
    }
  }
}

TEST(Sfmt, ReseedingRestartsTheSequence) {
  Sfmt19937 generator;
  generator.Seed(99);
  std::vector<uint32_t> first;
  // 700 draws end 76 outputs into the second block, so Seed has to reset the read position as well
  // as the state.
  for (int i = 0; i < 700; ++i) first.push_back(generator.Next());
  generator.Seed(99);  // mid-way through the second block of outputs
  for (int i = 0; i < 700; ++i) ASSERT_EQ(generator.Next(), first[i]) << "draw " << i + 1;
  generator.Seed(100);
  EXPECT_NE(generator.Next(), first[0]);
}

TEST(Sfmt, DrawingBeforeSeedingIsFatal) {
  FatalTrap trap;
  Sfmt19937 generator;
  EXPECT_FALSE(generator.IsInitialized());
  EXPECT_FATAL(generator.Next(), "SFMT", "initialized");
  generator.Seed(1);
  EXPECT_TRUE(generator.IsInitialized());
}

}  // namespace
