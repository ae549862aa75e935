/*
 * Packs four edges into the bits of a double and takes them out again by shifts and masks, with no
 * floating-point arithmetic.
 */
#include "qvui/actions/rect_packing.h"

#include <bit>
#include <cstdint>

namespace UI {
namespace {

constexpr int32_t kUnrepresentable = 0xFFFF;

// Narrowing first stops sign extension: -1 becomes 0xFFFF instead of filling the neighbouring
// groups.
uint64_t Low16(int32_t edge) { return static_cast<uint16_t>(edge); }

int32_t Group(uint64_t bits, int shift) { return static_cast<int32_t>((bits >> shift) & 0xFFFF); }

}  // namespace

double EncodeRect(const platform::IntRect& rect) {
  if (rect.left >= kUnrepresentable || rect.top >= kUnrepresentable || rect.right >= kUnrepresentable ||
      rect.bottom >= kUnrepresentable)
    return -1.0;
  // For example 10, 20, 110, 220 give 0x00DC006E0014000A.
  uint64_t bits = Low16(rect.left) | Low16(rect.top) << 16 | Low16(rect.right) << 32 | Low16(rect.bottom) << 48;
  return std::bit_cast<double>(bits);
}

platform::IntRect DecodeRect(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  return {Group(bits, 0), Group(bits, 16), Group(bits, 32), Group(bits, 48)};
}

bool IsEncodedRect(double value) { return std::bit_cast<int64_t>(value) > 0; }

}  // namespace UI
