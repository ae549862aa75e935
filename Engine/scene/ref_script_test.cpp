// "Ref" and "QV.Ref" as scene scripts use them: making, tiles, reading
// points and areas, Difference, and freeing.
#include "scene/ref_script.h"

#include <gtest/gtest.h>

#include <string>

#include "ref_fixture.h"
#include "scene/ref_global_script.h"

namespace {

// Each test starts its scene first, then drives it from Lua. Do runs statements and gives back the
// error text, empty on success, so a test can check for success or for part of a message. Value
// gives an expression's result as text, so numbers and booleans are compared as strings.
class RefScriptTest : public RefFixture {
 protected:
  // A scene with the pictures: TEN, 10 x 10, pixel (x, y) = x in blue and y
  // in green, no alpha; FLAT, 4 x 4 of 0x80102030 with alpha.
  void Start() {
    // TEN's pixels carry 0x20 in the top byte, yet the picture has no alpha, so they must read
    // back with 0xFF there. Pixel (3, 2) is stored as 0x20000203 and read as 0xFF000203.
    Pack({PictureFile("TEN", 10, 10, false,
                      [](int32_t x, int32_t y) { return 0x20000000u | uint32_t(y) << 8 | uint32_t(x); }),
          FlatFile("FLAT", 4, 4, 0x80102030)});
    WriteScene("s1", "AR:Summary{ env = 'x' }");
    Begin("MainStream", "s1");
  }
  std::string Do(const std::string& code) { return Run("MainStream", code); }
  std::string Value(const std::string& expression) { return Eval("MainStream", expression); }
  // A colour expression's value.
  uint32_t ColorOf(const std::string& expression) {
    // Parsing in 64 bits takes both a number above 0x7FFFFFFF and a negative one. The cast then
    // reduces either modulo 2^32, so -1 and 4294967295 both give 0xFFFFFFFF.
    return static_cast<uint32_t>(std::stoll(Value("(" + expression + ").number")));
  }
  size_t Refs() { return Current().GetRefHelper().Count(); }
};

TEST_F(RefScriptTest, NewTakesModeBorderAndAFirstPicture) {
  Start();
  ASSERT_EQ(Do("empty = Ref:New{}"), "");
  // With no tile and no borderColor given, a point reads as the default border colour, 0x7FFFFFFF.
  EXPECT_EQ(ColorOf("empty:At(Point:New(3, 4))"), 0x7FFFFFFFu);
  EXPECT_EQ(Value("empty:IsOpaqueAt{ x = -50, y = 9 }"), "true");

  // Picture and mode names are matched without regard to case: 'ten' finds TEN, and 'WRAP' works
  // like 'wrap'.
  ASSERT_EQ(Do("map = Ref:New{ ref = 'ten', mode = 'WRAP', borderColor = Color:New(0) }"), "");
  EXPECT_EQ(ColorOf("map:At{ x = 3.9, y = 2 }"), 0xFF000203u);  // truncated, alpha forced
  // The first picture's tile covers x 0 to 9. Wrap mode repeats a picture inside its tile and does
  // not extend the tile.
  EXPECT_EQ(ColorOf("map:At{ x = 10, y = 2 }"), 0u);            // beyond the tile: the border
  EXPECT_EQ(Uses("TEN"), 1u);

  EXPECT_NE(Do("Ref:New{ mode = 'diagonal' }").find("Ref mode 'diagonal' unrecognized"), std::string::npos);
  // Called with a dot, the first argument lands where the object belongs, so the type check names
  // the expected type: the Ref for At, the helper for New.
  EXPECT_NE(Do("map.At(Point:New(0, 0))").find("QV.Ref"), std::string::npos);
  EXPECT_NE(Do("Ref.New({})").find("QV.RefHelper"), std::string::npos);
  EXPECT_NE(Do("map:At(1, 2)").find("Parameter must be a table"), std::string::npos);
}

// Pictures are taken from, and given back to, the cache the scene's host
// lends at that moment; once it lends none, giving back does nothing.
TEST_F(RefScriptTest, PicturesComeFromTheCacheTheHostLends) {
  Start();
  RefFile::Cache other;
  // The scene is already running when the cache is swapped, so this also shows that the lent cache
  // is looked up at the time of use.
  refFiles = &other;
  ASSERT_EQ(Do("a = Ref:New{ ref = 'ten' } b = Ref:New{} b:Add('flat', '', Rect:New(0, 0, 4, 4))"), "");
  EXPECT_EQ(other.UseCount("TEN"), 1u);
  EXPECT_EQ(other.UseCount("FLAT"), 1u);
  EXPECT_TRUE(refCache.Empty());
  // Removing a tile gives its use back at once, without waiting for the Ref to be collected.
  ASSERT_EQ(Do("a:Remove(Rect:New(0, 0, 10, 10))"), "");
  EXPECT_EQ(other.UseCount("TEN"), 0u);
  // Ref b still has its FLAT tile while the host lends nothing and the cache is emptied, so the
  // removal below has no cache to give the picture back to.
  refFiles = nullptr;
  other.Clear();
  ASSERT_EQ(Do("b:Remove(Rect:New(0, 0, 4, 4))"), "") << "the picture went with its cache";
  refFiles = &refCache;
}

TEST_F(RefScriptTest, TilesNeverOverlapAndGoByTheirExactPlacement) {
  Start();
  ASSERT_EQ(Do("r = Ref:New{}"), "");
  EXPECT_EQ(Value("r:Add('ten', '', Rect:New(0, 0, 0, 0))"), "true");  // empty: the picture's own size
  // Right and bottom edges are exclusive: TEN covers 0 to 9 both ways, so a rect from (9, 9)
  // shares exactly one pixel with it, and one from x = 10 shares none.
  EXPECT_EQ(Value("r:Add('flat', '', Rect:New(9, 9, 13, 13))"), "false");  // one pixel over
  EXPECT_EQ(Uses("FLAT"), 0u) << "a refused tile gives its use back";
  EXPECT_EQ(Value("r:Add('flat', '', Rect:New(10, 0, 14, 4))"), "true");  // edge to edge
  // Pixel (9, 9) still comes from TEN, so the refused tile left nothing behind.
  EXPECT_EQ(ColorOf("r:At(Point:New(9, 9))"), 0xFF000909u);
  EXPECT_EQ(ColorOf("r:At(Point:New(10, 0))"), 0x80102030u);

  // Remove wants the very rect the tile was added with. A bottom edge of 5 instead of 4 matches no
  // tile, although it encloses this one.
  EXPECT_EQ(Value("r:Remove(Rect:New(10, 0, 14, 5))"), "false");
  EXPECT_EQ(Value("r:Remove(Rect:New(10, 0, 14, 4))"), "true");
  EXPECT_EQ(Uses("FLAT"), 0u);
  EXPECT_EQ(ColorOf("r:At(Point:New(10, 0))"), 0x7FFFFFFFu);
}

TEST_F(RefScriptTest, APlacementLargerThanItsPictureClampsOrWraps) {
  Start();
  ASSERT_EQ(Do("clamp = Ref:New{} clamp:Add('ten', '', Rect:New(0, 0, 20, 10))"
               "wrap = Ref:New{ mode = 'wrap' } wrap:Add('ten', '', Rect:New(0, 0, 20, 10))"),
            "");
  // The tile is 20 wide and the picture 10. At x = 15 clamping reads the last column, 9, and
  // wrapping reads column 15 - 10 = 5. Since y = 5 lies inside the picture, green is 5 in both.
  EXPECT_EQ(ColorOf("clamp:At(Point:New(15, 5))"), 0xFF000509u);
  EXPECT_EQ(ColorOf("wrap:At{ x = 15, y = 5 }"), 0xFF000505u);
}

TEST_F(RefScriptTest, ColoursAreComparedInAllThirtyTwoBits) {
  Start();
  ASSERT_EQ(Do("r = Ref:New{ ref = 'ten' } f = Ref:New{ ref = 'flat' }"), "");
  // The same pixel is compared with two colours that differ in alpha alone. TEN has no alpha of
  // its own and reads as 0xFF, so the colour with alpha 0 does not match.
  EXPECT_EQ(Value("r:IsAt(Point:New(2, 3), Color:New(0xFF000302))"), "true");
  EXPECT_EQ(Value("r:IsAt(Point:New(2, 3), Color:New(0x00000302))"), "false");
  EXPECT_EQ(Value("f:IsAt(Point:New(2, 3), Color:New(0x80102030))"), "true");
  // A bare number is refused even when its value would match; the second argument must be a Color.
  EXPECT_NE(Do("r:IsAt(Point:New(2, 3), 0xFF000302)").find("QV.Color"), std::string::npos);
}

TEST_F(RefScriptTest, SampleAreaCountsUncoveredPixelsUnderTheBorderColour) {
  Start();
  // Half of the 8 x 4 area lies right of the 4 x 4 picture.
  ASSERT_EQ(Do("r = Ref:New{ ref = 'flat', borderColor = Color:New(0x11223344) }"
               "counts, kinds = {}, 0 for color, n in pairs(r:SampleArea(Rect:New(0, 0, 8, 4))) do "
               "  counts[string.format('%08X', color.number % 2^32)] = n kinds = kinds + 1 end"),
            "");
  // The area has 8 x 4 = 32 pixels in two colours: 16 inside the picture and 16 right of it. The
  // result has one entry per colour, so exactly two are visited.
  EXPECT_EQ(Value("kinds"), "2");
  // The script takes the colour number modulo 2^32 before formatting, so a key is eight hex digits
  // even if the number is negative.
  EXPECT_EQ(Value("counts['80102030']"), "16");
  EXPECT_EQ(Value("counts['11223344']"), "16");
}

TEST_F(RefScriptTest, DifferenceNamesWhatItsTableLacks) {
  Start();
  ASSERT_EQ(Do("r = Ref:New{ ref = 'ten' } two = Ref:New{ ref = 'ten' } two:Add('flat', '', Rect:New(20, 0, 24, 4))"
               "full = { beforeRect = Rect:New(0, 0, 2, 2), afterRect = Rect:New(1, 1, 3, 3),"
               "         source = Rect:New(2, 2, 4, 4), before = r, after = r,"
               "         beforeColor = Color:New(0), afterColor = Color:New(1), tolerance = 30 }"
               "function Without(key, value) local t = {} for k, v in pairs(full) do t[k] = v end "
               "  t[key] = value return t end"),
            "");
  // The unchanged table has to be accepted, or the cases below would prove nothing. The source
  // pixels read 0xFF000202 to 0xFF000303, and none equals the mask colours 0 or 1, so no pixel is
  // counted.
  ASSERT_EQ(Do("result = r:Difference(full)"), "");
  EXPECT_EQ(Value("result.beforePass + result.beforeFail + result.afterPass + result.afterFail"), "0");

  // `change` is a Lua expression that copies `full` and replaces one field, leaving `full` intact
  // for the next case. Assigning nil removes the field from the copy. An object of the wrong type,
  // such as a Point for a Rect, gets a type error instead of the message about the missing field.
  struct Case {
    const char* change;
    const char* message;
  } cases[] = {
      {"Without('beforeRect', 5)", "Table must have an 'beforeRect' field that is a Rect"},
      {"Without('afterRect', nil)", "Table must have an 'afterRect' field that is a Rect"},
      {"Without('source', nil)", "Table must have an 'source' field that is a Rect"},
      {"Without('source', Point:New(0, 0))", "QV.Rect"},
      {"Without('before', nil)", "Table must have a 'before' field that is a Ref"},
      {"Without('before', Rect:New(0, 0, 1, 1))", "QV.Ref"},
      {"Without('after', nil)", "Table must have an 'after' field that is a Ref"},
      {"Without('beforeColor', 7)", "Table must have a 'beforeColor' field that is a Color"},
      {"Without('afterColor', nil)", "Table must have an 'afterColor' field that is a Color"},
      {"Without('tolerance', 'loose')", "Table must have a 'tolerance' field that is a number"},
      {"Without('afterRect', Rect:New(1, 1, 4, 3))",
       "source, beforeRect and afterRect rects must have same width/height"},
      {"Without('source', Rect:New(9, 9, 11, 11))", "Ref object must have one tile that contains the source rect"},
      {"Without('before', two)", "'before' ref object must have one tile that contains the beforeRect rect"},
      {"Without('afterRect', Rect:New(-1, 0, 1, 2))",
       "'after' ref object must have one tile that contains the afterRect rect"},
  };
  // The tile cases keep all rects 2 x 2, so the size check passes and the tile check is reached:
  // (9, 9) to (11, 11) crosses TEN's edge at 10, and (-1, 0) to (1, 2) starts left of it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // The streamed text is evaluated only when the expectation fails, so a passing case runs its
    // script once.
    EXPECT_NE(Do(std::string("r:Difference(") + c.change + ")").find(c.message), std::string::npos)
        << Do(std::string("r:Difference(") + c.change + ")");
  }
}

TEST_F(RefScriptTest, DifferenceCountsWithItsTolerance) {
  // Mask: blue must stay, red must change. Before: blue 100. After: blue 110, 111.
  Pack({PictureFile("MASK", 2, 2, false, [](int32_t, int32_t y) { return y == 0 ? 0xFF0000FFu : 0xFFFF0000u; }),
        FlatFile("BEFORE", 2, 2, 0xFF000064),
        PictureFile("AFTER", 2, 2, false, [](int32_t x, int32_t) { return 0xFF000000u | (x == 0 ? 110u : 111u); })});
  // This test packs pictures of its own, so it sets up the scene itself instead of calling Start.
  WriteScene("s1", "AR:Summary{ env = 'x' }");
  Begin("MainStream", "s1");
  ASSERT_EQ(Do("mask = Ref:New{ ref = 'mask' } before = Ref:New{ ref = 'before' } after = Ref:New{ ref = 'after' }"
               "d = mask:Difference{ source = Rect:New(0, 0, 2, 2), beforeRect = Rect:New(0, 0, 2, 2),"
               "  afterRect = Rect:New(0, 0, 2, 2), before = before, after = after,"
               "  beforeColor = Color:New(0xFF0000FF), afterColor = Color:New(0xFFFF0000), tolerance = 30 }"),
            "");
  // Tolerance 30 accepts a blue difference of 10 (column 0) and rejects 11 (column 1). The top row
  // must stay, so column 0 passes and column 1 fails; the bottom row must change, so it is the
  // other way round. Each count is therefore 1.
  EXPECT_EQ(Value("d.beforePass .. ' ' .. d.beforeFail .. ' ' .. d.afterPass .. ' ' .. d.afterFail"), "1 1 1 1");
}

TEST_F(RefScriptTest, ARefIsFreedWhenTheScriptLetsGoOfIt) {
  Start();
  ASSERT_EQ(Do("kept = Ref:New{ ref = 'ten' } dropped = Ref:New{ ref = 'ten' }"
               "dropped:Add('flat', '', Rect:New(20, 0, 24, 4))"),
            "");
  EXPECT_EQ(Refs(), 2u);
  EXPECT_EQ(Uses("TEN"), 2u);
  // Clearing the global only makes the Ref collectable. Its count and its uses of pictures stay
  // until the collector runs.
  ASSERT_EQ(Do("dropped = nil"), "");
  Frame();  // the scene's state collects at the start of its frame
  EXPECT_EQ(Refs(), 1u);
  EXPECT_EQ(Uses("TEN"), 1u);
  EXPECT_EQ(Uses("FLAT"), 0u);
  // Both Refs used the same picture, so freeing one must leave it readable through the other.
  EXPECT_EQ(ColorOf("kept:At(Point:New(1, 1))"), 0xFF000101u);

  // The rest goes with the scene.
  stack->Clear(true);
  // The Ref `kept` is still referenced by the script here, so an empty cache shows that ending the
  // scene frees it too.
  EXPECT_TRUE(refCache.Empty());
}

}  // namespace
