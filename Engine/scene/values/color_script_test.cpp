/*
 * Runs small Lua scripts against the global Color and compares the text of their results or
 * errors. The argb helper defined in SetUp spells a colour as eight hex digits, so a swapped or
 * wrongly masked channel shows at once.
 */
#include "scene/values/color_script.h"

#include <gtest/gtest.h>

#include "value_script_test.h"

namespace {

class ColorHelperTest : public ValueScriptTest {
 protected:
  void SetUp() override {
    // The order is alpha, red, green, blue, two digits each, so the text reads like the hex number
    // given to New.
    ASSERT_EQ(Run("function argb(c) return string.format('%02x%02x%02x%02x', c.a, c.r, c.g, c.b) end"), "");
  }
};

TEST_F(ColorHelperTest, MakesColours) {
  // In the modulo case 257 gives 01, -1 gives ff, 300 gives 2c and 7.9 loses its fraction.
  ExpectValues({
      {"argb(Color:New(255, 16, 32, 48))", "ff102030"},
      {"Color:New(255, 16, 32, 48).number < 0", "true"},  // alpha 255 sets the sign bit
      {"argb(Color:New(256 + 1, -1, 300, 7.9))", "01ff2c07"},  // each channel modulo 256
      {"argb(Color:New(1, 2, 3, 4, 5))", "01020304"},
      {"argb(Color:New(0xFF102030))", "ff102030"},
      {"argb(Color:New(-15720400))", "ff102030"},
      {"argb(Color:New(-1))", "ffffffff"},
      {"argb(Color:New(2^32 + 0x10))", "00000010"},
      {"argb(Color:New(Color:New(0x80402010)))", "80402010"},
      {"getmetatable(Color:New(0))", "QV.Color"},
      {"getmetatable(Color)", "QV.ColorHelper"},
  });
  // Changing b must leave a alone, which shows that New copies the colour instead of sharing it.
  ASSERT_EQ(Run("a = Color:New(0x11223344); b = Color:New(a); b.r = 0"), "");
  EXPECT_EQ(Eval("argb(a)"), "11223344");
}

TEST_F(ColorHelperTest, TheNumberReproducesEveryColour) {
  // Takes each colour apart and rebuilds it in three ways: from its number, by assigning the
  // number, and from its channels. The values from 0x80000000 up matter most, because their number
  // reads back negative.
  ASSERT_EQ(Run(R"(
    for _, n in ipairs{0, 1, 0x7FFFFFFF, 0x80000000, 0xFF102030, 0xFFFFFFFF, 0x12345678, 0xDEADBEEF} do
      local c = Color:New(n)
      assert(Color:New(c.number) == c, string.format('%x', n))
      local d = Color:New(0)
      d.number = c.number
      assert(d == c, string.format('%x', n))
      assert(Color:New(c.a, c.r, c.g, c.b) == c, string.format('%x', n))
    end)"),
            "");
}

TEST_F(ColorHelperTest, Errors) {
  // With two numbers New takes the four-channel path, so the complaint is about the missing third
  // channel.
  ExpectErrors({
      {"Color:New()", "number expected, got no value"},
      {"Color:New(1, 2)", "number expected, got no value"},
      {"Color:New(1, 2, 'x', 4)", "number expected, got string"},
      {"Color:New(Point.origin)", "QV.Color expected, got userdata"},
      {"Color:New('5')", "QV.Color expected, got string"},
      {"Color.New(5)", "QV.ColorHelper expected, got number"},
      {"local c = Color.white", "QV.ColorHelper does not have field 'white'"},
  });
}

}  // namespace
