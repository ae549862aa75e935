/*
 * Saves rectangles made by script into a buffer, compares the raw bytes and reads them back as new
 * Lua values. The other tests cover data that ends early and values that aren't rectangles.
 */
#include "save/rect_save.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/mem_iterator.h"
#include "base/output_buffer.h"
#include "qvui/values/lua_rect.h"
#include "value_script_test.h"

namespace {

class RectSaveTest : public ValueScriptTest {};

TEST_F(RectSaveTest, SixteenLittleEndianBytesRoundTrip) {
  // The last two values are the 32-bit extremes, and -2 must come out as FE FF FF FF.
  ASSERT_EQ(Run("r = Rect:New(1, -2, 0x7FFFFFFF, -2147483648)"), "");
  OutputBuffer out("Script data");
  lua_getglobal(L, "r");
  Lua::Rect::Save(L, -1, out);
  Lua::Rect::Save(L, -1, out);  // appends, growing as needed
  lua_pop(L, 1);

  const std::vector<uint8_t> one = {0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80};
  ASSERT_EQ(out.Length(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(out.Data(), out.Data() + 16), one);
  EXPECT_EQ(std::vector<uint8_t>(out.Data() + 16, out.Data() + 32), one);

  MemIterator in(out, "Reader for script data");
  EXPECT_EQ(Lua::Rect::Load(L, in), 1);
  EXPECT_EQ(in.Position(), 16u);
  lua_setglobal(L, "loaded");
  // Equal by value but not rawequal, so Load made a new object.
  EXPECT_EQ(Eval("getmetatable(loaded) .. ' ' .. tostring(loaded == r) .. ' ' .. tostring(rawequal(loaded, r))"),
            "QV.Rect true false");
}

TEST_F(RectSaveTest, ShortDataIsFatal) {
  // One byte short: three sides use 12 bytes, leaving 3 for the fourth.
  const uint8_t bytes[15] = {};
  MemIterator in(bytes, sizeof bytes, "Reader for script data");
  EXPECT_FATAL(Lua::Rect::Load(L, in), "MemIterator::operator>>", "Incorrect AR size: Reader for script data");
}

TEST_F(RectSaveTest, OnlyRectanglesAreSaved) {
  // Wrapped as a Lua function so that the type error is raised inside a script call, where it can
  // be caught.
  lua_pushcfunction(L, [](lua_State* L) {
    OutputBuffer out("Script data");
    Lua::Rect::Save(L, 1, out);
    return 0;
  });
  lua_setglobal(L, "save");
  ExpectErrors({{"save(Point.origin)", "QV.Rect expected, got userdata"}, {"save({})", "QV.Rect expected, got table"}});
}

}  // namespace
