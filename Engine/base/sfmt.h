#pragma once
// SFMT-19937, the SIMD-oriented Fast Mersenne Twister (Mersenne exponent
// 19937), with 32-bit outputs. The engine draws its random numbers for
// particles from one process-wide generator: init_gen_rand / gen_rand32.

#include <array>
#include <cstdint>

class Sfmt19937 {
 public:
  static constexpr int kWords128 = 156;                // the state in 128-bit words
  static constexpr int kWords32 = kWords128 * 4;       // and in 32-bit words

  // The published initialisation and period certification; the first draw
  // then regenerates the whole state.
  void Seed(uint32_t seed);
  // The next output. Drawing from a generator never seeded is a fatal error
  // ("SFMT", "initialized").
  uint32_t Next();
  bool IsInitialized() const { return initialized_; }

 private:
  void CertifyPeriod();
  void Regenerate();

  // 32-bit words; each 128-bit word holds four, the least significant first.
  std::array<uint32_t, kWords32> state_{};
  int index_ = kWords32;
  bool initialized_ = false;
};

// The process-wide generator, seeded once at start-up.
void init_gen_rand(uint32_t seed);
uint32_t gen_rand32();
