// Rectangles packed into the bits of a double. Every check reads the bit
// pattern: many packed rectangles are NaN or denormal as doubles.

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "qvui/actions/rect_packing.h"
#include "qvui/testing/lua_state.h"

namespace platform {
static void PrintTo(const IntRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace platform

namespace {

using platform::IntRect;

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }
double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

constexpr uint64_t kMinusOne = 0xBFF0000000000000;  // the bits of -1.0
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(RectPacking, EncodeBitPatterns) {
  struct Case {
    IntRect rect;
    uint64_t bits;
  };
  const std::vector<Case> cases = {
      {{10, 20, 110, 220}, 0x00DC006E0014000A},
      {{0, 0, 0, 0}, 0},
      {{1, 2, 3, 4}, 0x0004000300020001},
      {{65534, 65534, 65534, 65534}, 0xFFFEFFFEFFFEFFFE},
      // Negative edges keep their low 16 bits.
      {{-1, 0, 0, 0}, 0x000000000000FFFF},
      {{-1, -2, -3, -4}, 0xFFFCFFFDFFFEFFFF},
      {{-65536, 0, 0, 0}, 0},
      {{kMin, kMin, kMin, kMin}, 0},
      {{-800, -600, 800, 600}, 0x02580320FDA8FCE0},
      // Patterns that are not ordinary numbers as doubles.
      {{0, 0, 0, 0x7FF8}, 0x7FF8000000000000},  // quiet NaN
      {{1, 0, 0, 0x7FF0}, 0x7FF0000000000001},  // signalling NaN
      {{0, 0, 0, 0x7FF0}, 0x7FF0000000000000},  // infinity
      {{5, 0, 0, 0}, 0x0000000000000005},       // denormal
      // Any edge of 65535 or more cannot be packed.
      {{65535, 0, 0, 0}, kMinusOne},
      {{0, 65535, 0, 0}, kMinusOne},
      {{0, 0, 65535, 0}, kMinusOne},
      {{0, 0, 0, 65535}, kMinusOne},
      {{0, 0, 100000, 100000}, kMinusOne},
      {{kMax, -1, -1, -1}, kMinusOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.rect));
    EXPECT_EQ(Bits(UI::EncodeRect(c.rect)), c.bits);
  }
}

TEST(RectPacking, DecodeZeroExtendsEachGroup) {
  struct Case {
    uint64_t bits;
    IntRect rect;
  };
  const std::vector<Case> cases = {
      {0x00DC006E0014000A, {10, 20, 110, 220}},
      {0x000000000000FFFF, {65535, 0, 0, 0}},  // what a left of -1 comes back as
      {0xFFFCFFFDFFFEFFFF, {65535, 65534, 65533, 65532}},
      {kMinusOne, {0, 0, 0, 0xBFF0}},  // no check: callers test first
      {0x7FF0000000000001, {1, 0, 0, 0x7FF0}},
      {0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.bits);
    EXPECT_EQ(UI::DecodeRect(FromBits(c.bits)), c.rect);
  }
}

TEST(RectPacking, RoundTripWithinSixteenBits) {
  const std::vector<IntRect> rects = {
      {10, 20, 110, 220}, {0, 0, 800, 600}, {0, 0, 0, 0}, {65534, 65534, 65534, 65534},
      {0, 0, 0, 0x7FF0},  {1, 2, 3, 0x7FFF}, {7, 0, 0, 0}, {0, 0, 0, 0x8000},
  };
  for (const IntRect& r : rects) EXPECT_EQ(UI::DecodeRect(UI::EncodeRect(r)), r) << testing::PrintToString(r);
}

TEST(RectPacking, IsEncodedRectReadsTheSignOfThePattern) {
  struct Case {
    uint64_t bits;
    bool holdsRect;
  };
  const std::vector<Case> cases = {
      {kMinusOne, false},           // the "cannot pack" answer
      {0, false},                   // the all-zero rectangle
      {0x8000000000000000, false},  // -0.0
      {0x00DC006E0014000A, true},
      {0x0000000000000005, true},   // denormal, even where denormals flush to zero
      {0x7FF8000000000000, true},   // NaN, which compares false with everything
      {0x7FF0000000000001, true},
      {0x7FFF000000000000, true},
      {0x8000000000000001, false},  // a bottom of 0x8000 or more sets the sign
      {0xFFFCFFFDFFFEFFFF, false},  // a negative bottom
  };
  for (const Case& c : cases) EXPECT_EQ(UI::IsEncodedRect(FromBits(c.bits)), c.holdsRect) << std::hex << c.bits;
}

// Scripts keep packed rectangles as numbers: the bits must survive a global,
// a table field and a function call.
TEST(RectPacking, PatternsSurviveScripts) {
  UI::testing::LuaState lua;
  ASSERT_EQ(luaL_dostring(lua.L, "function Echo(v) local t = {v = v} ; Kept = t.v ; return Kept end"), 0);
  const uint64_t patterns[] = {0x00DC006E0014000A, 0x7FF8000000000000, 0x7FF0000000000001, 0x7FF4123456789ABC,
                               0x0000000000000005, 0xFFFCFFFDFFFEFFFF, kMinusOne};
  for (uint64_t bits : patterns) {
    SCOPED_TRACE(testing::Message() << std::hex << bits);
    lua_getglobal(lua.L, "Echo");
    lua_pushnumber(lua.L, FromBits(bits));
    ASSERT_EQ(lua_pcall(lua.L, 1, 1, 0), 0);
    EXPECT_EQ(Bits(lua_tonumber(lua.L, -1)), bits);
    lua_getglobal(lua.L, "Kept");
    EXPECT_EQ(Bits(lua_tonumber(lua.L, -1)), bits);
    lua_settop(lua.L, 0);
  }
}

}  // namespace
