#include "base/sfmt.h"

#include "base/errors.h"

namespace {

// The SFMT19937 parameter set.
constexpr int kPos1 = 122;        // distance to the second term, in 128-bit words
constexpr int kShiftLeft1 = 18;   // bits, in each 32-bit word
constexpr int kShiftLeft2 = 1;    // bytes, across the 128-bit word
constexpr int kShiftRight1 = 11;  // bits, in each 32-bit word
constexpr int kShiftRight2 = 1;   // bytes, across the 128-bit word
constexpr uint32_t kMask[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};
constexpr uint32_t kParity[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};

struct Word128 {
  uint32_t w[4];  // least significant first
};

Word128 Load(const uint32_t* p) { return {{p[0], p[1], p[2], p[3]}}; }

Word128 ShiftLeftBytes(const Word128& in, int bytes) {
  const int bits = bytes * 8;
  const uint64_t lo = uint64_t{in.w[1]} << 32 | in.w[0];
  const uint64_t hi = uint64_t{in.w[3]} << 32 | in.w[2];
  const uint64_t outHi = hi << bits | lo >> (64 - bits);
  const uint64_t outLo = lo << bits;
  return {{static_cast<uint32_t>(outLo), static_cast<uint32_t>(outLo >> 32), static_cast<uint32_t>(outHi),
           static_cast<uint32_t>(outHi >> 32)}};
}

Word128 ShiftRightBytes(const Word128& in, int bytes) {
  const int bits = bytes * 8;
  const uint64_t lo = uint64_t{in.w[1]} << 32 | in.w[0];
  const uint64_t hi = uint64_t{in.w[3]} << 32 | in.w[2];
  const uint64_t outLo = lo >> bits | hi << (64 - bits);
  const uint64_t outHi = hi >> bits;
  return {{static_cast<uint32_t>(outLo), static_cast<uint32_t>(outLo >> 32), static_cast<uint32_t>(outHi),
           static_cast<uint32_t>(outHi >> 32)}};
}

// One step of the recursion: the new value of word a, from a, the word kPos1
// ahead (b) and the two words generated last (c, then d).
void Recur(uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d) {
  const Word128 x = ShiftLeftBytes(Load(a), kShiftLeft2);
  const Word128 y = ShiftRightBytes(Load(c), kShiftRight2);
  for (int i = 0; i < 4; ++i) {
    a[i] = a[i] ^ x.w[i] ^ ((b[i] >> kShiftRight1) & kMask[i]) ^ y.w[i] ^ (d[i] << kShiftLeft1);
  }
}

Sfmt19937 g_generator;

}  // namespace

void Sfmt19937::Seed(uint32_t seed) {
  state_[0] = seed;
  for (uint32_t i = 1; i < static_cast<uint32_t>(kWords32); ++i) {
    state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
  }
  CertifyPeriod();
  index_ = kWords32;
  initialized_ = true;
}

// The period is 2^19937 - 1 only when the parity of the first 128 bits,
// masked by the parity words, is odd; otherwise one bit is flipped to make it so.
void Sfmt19937::CertifyPeriod() {
  uint32_t inner = 0;
  for (int i = 0; i < 4; ++i) inner ^= state_[i] & kParity[i];
  for (int shift = 16; shift > 0; shift >>= 1) inner ^= inner >> shift;
  if (inner & 1) return;
  for (int i = 0; i < 4; ++i) {
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
      if (kParity[i] & bit) {
        state_[i] ^= bit;
        return;
      }
    }
  }
}

void Sfmt19937::Regenerate() {
  uint32_t* s = state_.data();
  const uint32_t* c = s + 4 * (kWords128 - 2);
  const uint32_t* d = s + 4 * (kWords128 - 1);
  for (int i = 0; i < kWords128; ++i) {
    // The word kPos1 ahead wraps around to the words already regenerated.
    const int j = i + kPos1 < kWords128 ? i + kPos1 : i + kPos1 - kWords128;
    Recur(s + 4 * i, s + 4 * j, c, d);
    c = d;
    d = s + 4 * i;
  }
}

uint32_t Sfmt19937::Next() {
  if (!initialized_) FatalError("SFMT", "initialized");
  if (index_ >= kWords32) {
    Regenerate();
    index_ = 0;
  }
  return state_[index_++];
}

void init_gen_rand(uint32_t seed) { g_generator.Seed(seed); }

uint32_t gen_rand32() { return g_generator.Next(); }
