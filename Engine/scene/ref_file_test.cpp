// Reference pictures: addressing, forced alpha, sharing by name, pictures
// that cannot be loaded, area counts and the before/after comparison.
#include "scene/ref_file.h"

#include <gtest/gtest.h>

#include <string>

#include "ref_fixture.h"

namespace {

using Addressing = RefFile::Addressing;

// Pixel (x, y) of the grids below: opaque, x in blue, y in green.
uint32_t GridPixel(int32_t x, int32_t y) {
  // Column and row sit in separate bytes, so below 256 each position has its own colour and a read
  // of the wrong pixel shows: (2, 1) gives 0xFF000102.
  return 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
}

// Gives back in its destructor what its Get took. The derived destructor runs before that of
// RefFixture, so the cache it inherits is still there for the releases.
class RefFileTest : public RefFixture {
 protected:
  RefFile* Get(const std::string& name, const std::string& tree = "") {
    RefFile* file = RefFile::Get(&refCache, &cif, name, tree);
    // Every call is recorded, repeats included, because each one took a use of its own; a file
    // asked for twice is released twice.
    held_.push_back(file);
    return file;
  }
  ~RefFileTest() override {
    for (RefFile* file : held_) RefFile::Release(&refCache, file);
  }

 private:
  std::vector<RefFile*> held_;
};

// On the 3 x 2 grid, clamping takes (7, 9) to the last pixel (2, 1). Wrapping uses a remainder
// that is never negative: x = -7 lands on -7 + 9 = 2, and y = -3 on -3 + 4 = 1. The coordinates of
// 3000000000 and beyond do not fit in 32 bits, so they also catch a narrowing to int32_t.
TEST_F(RefFileTest, ClampRepeatsTheEdgeAndWrapTilesThePicture) {
  Pack({PictureFile("GRID", 3, 2, false, GridPixel)});
  const RefFile& grid = *Get("grid");
  struct Case {
    Addressing mode;
    int64_t x, y;
    int32_t expectX, expectY;
  } cases[] = {
      {Addressing::Clamp, 1, 1, 1, 1},
      {Addressing::Clamp, -5, 0, 0, 0},
      {Addressing::Clamp, 7, 9, 2, 1},
      {Addressing::Clamp, -3000000000, 3000000000, 0, 1},
      {Addressing::Wrap, 2, 1, 2, 1},
      {Addressing::Wrap, -1, 0, 2, 0},
      {Addressing::Wrap, 3, 2, 0, 0},
      {Addressing::Wrap, -7, -3, 2, 1},
      // Far out: no stepping toward the picture one width at a time.
      {Addressing::Wrap, 3000000001, -4000000001, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + (c.mode == Addressing::Wrap ? " wrap" : " clamp"));
    EXPECT_EQ(grid.GetPixel(c.mode, c.x, c.y), GridPixel(c.expectX, c.expectY));
  }
}

TEST_F(RefFileTest, APictureWithoutAlphaReadsOpaqueWhateverItsPixelsSay) {
  // Alpha is 0 at x = 0 and 0x40 at x = 1 over the same colour bytes. Both pictures get these
  // pixels and differ only in the alpha flag of their header.
  auto faint = [](int32_t x, int32_t) { return (x == 0 ? 0x00u : 0x40u) << 24 | 0x123456u; };
  Pack({PictureFile("PLAIN", 2, 1, false, faint), PictureFile("SEETHROUGH", 2, 1, true, faint)});
  const RefFile& plain = *Get("plain");
  const RefFile& seeThrough = *Get("seethrough");

  EXPECT_FALSE(plain.HasAlpha());
  EXPECT_EQ(plain.GetPixel(Addressing::Clamp, 0, 0), 0xFF123456u);
  EXPECT_EQ(plain.GetPixel(Addressing::Clamp, 1, 0), 0xFF123456u);
  EXPECT_TRUE(plain.IsOpaqueAt(Addressing::Clamp, 0, 0));
  // The comparison takes the whole word, so the alpha stored in the file no longer matches once it
  // has been forced to 0xFF.
  EXPECT_FALSE(plain.IsColorAt(Addressing::Clamp, 1, 0, 0x40123456u));

  EXPECT_TRUE(seeThrough.HasAlpha());
  EXPECT_EQ(seeThrough.GetPixel(Addressing::Clamp, 1, 0), 0x40123456u);
  EXPECT_FALSE(seeThrough.IsOpaqueAt(Addressing::Clamp, 0, 0));
  EXPECT_TRUE(seeThrough.IsColorAt(Addressing::Clamp, 1, 0, 0x40123456u));
}

TEST_F(RefFileTest, OneFileServesEveryRequestForItsNameUntilItsLastUseGoes) {
  Pack({PictureFile("GRID", 3, 2, false, GridPixel)});
  // Calls RefFile::Get directly instead of the fixture's Get, because the uses are released by
  // hand below and the fixture's destructor would release them again.
  RefFile* first = RefFile::Get(&refCache, &cif, "Grid", "");
  // Another tree asks for the same name: the cached picture is shared.
  RefFile* second = RefFile::Get(&refCache, &cif, "GRID", "ELSEWHERE");
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetName(), "GRID");
  EXPECT_EQ(Uses("GRID"), 2u);
  EXPECT_EQ(first->Stride(), 12);
  RefFile::Release(&refCache, first);
  EXPECT_EQ(Uses("GRID"), 1u);
  RefFile::Release(&refCache, second);
  EXPECT_TRUE(refCache.Empty());
  RefFile::Release(&refCache, nullptr);
  EXPECT_FATAL(RefFile::Get(nullptr, &cif, "GRID", ""), "RefFile::Get", "No reference bitmap cache is installed");

  const std::string log = DebugLog();
  const std::string line = "Ref file GRID has width 3, height 2 and byte stride 12";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // The second search starts one character after the first match, so finding nothing proves that
  // the line was logged a single time for two requests.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "loaded once";
}

TEST_F(RefFileTest, APictureThatCannotBeLoadedIsEmptyWarnsOnceAndReadsZero) {
  cifpack::PackedFile junk = PictureFile("JUNK", 2, 2, false, GridPixel);
  junk.data = "not a picture";
  cifpack::PackedFile lying = PictureFile("LYING", 2, 2, false, GridPixel);
  // The header now claims a width of 5 for data that was made 2 pixels wide, so the picture itself
  // can be read but contradicts its header.
  lying.header.width = 5;
  Pack({junk, lying});
  for (const char* name : {"MISSING", "JUNK", "LYING"}) {
    SCOPED_TRACE(name);
    const size_t warningsBefore = warnings.Warnings().size();
    const RefFile& file = *Get(name);
    // The second request must be answered by the cached empty picture; another attempt to load it
    // would add a second warning and fail the count below.
    Get(name);
    // An assertion that stops the test, since back() on an empty list of warnings would be
    // undefined.
    ASSERT_EQ(warnings.Warnings().size(), warningsBefore + 1) << warnings.All();
    EXPECT_NE(warnings.Warnings().back().find(name), std::string::npos) << warnings.All();

    EXPECT_TRUE(file.IsEmpty());
    for (Addressing mode : {Addressing::Clamp, Addressing::Wrap}) {
      EXPECT_EQ(file.GetPixel(mode, 0, 0), 0u);
      EXPECT_EQ(file.GetPixel(mode, -3, 7), 0u);
      EXPECT_FALSE(file.IsOpaqueAt(mode, 1, 1));
      RefFile::ColorCounts counts;
      file.SampleArea(counts, mode, -2, -2, 3, 2);
      // The area is 5 wide (-2 to 3) and 4 high (-2 to 2), so all 20 pixels count under colour 0
      // even though the picture has none.
      EXPECT_EQ(counts, (RefFile::ColorCounts{{0u, 20u}}));
    }
  }
}

TEST_F(RefFileTest, SampleAreaCountsEveryPixelOfTheAreaAtAnySize) {
  Pack({PictureFile("GRID", 4, 3, false, GridPixel)});
  const RefFile& grid = *Get("grid");
  struct Area {
    int64_t left, top, right, bottom;
  } areas[] = {{0, 0, 4, 3}, {1, 1, 3, 2}, {-3, -2, 6, 5}, {5, 4, 9, 7}, {-9, 1, -2, 2}, {2, 2, 2, 5}, {3, 1, 1, 2}};
  for (Addressing mode : {Addressing::Clamp, Addressing::Wrap}) {
    for (const Area& a : areas) {
      SCOPED_TRACE(std::to_string(a.left) + ", " + std::to_string(a.top) + ", " + std::to_string(a.right) + ", " +
                   std::to_string(a.bottom) + (mode == Addressing::Wrap ? " wrap" : " clamp"));
      // The expected counts come from reading pixel by pixel, which ties SampleArea to GetPixel in
      // both modes. The area {2, 2, 2, 5} has no width, so its map must stay empty, without
      // entries that count 0.
      RefFile::ColorCounts expected;
      for (int64_t y = a.top; y < a.bottom; ++y)
        for (int64_t x = a.left; x < a.right; ++x) ++expected[grid.GetPixel(mode, x, y)];
      RefFile::ColorCounts counts;
      grid.SampleArea(counts, mode, a.left, a.top, a.right, a.bottom);
      EXPECT_EQ(counts, expected);
    }
  }

  // An area of 2^64 - 2^33 + 1 pixels: wrapped 4 x 3 whole rounds, each pixel
  // counted alike; clamped, the far corner takes almost all.
  const int64_t side = 4294967295;  // a multiple of 3, one short of a multiple of 4
  RefFile::ColorCounts wrapped;
  // Taking 3 off the width makes it 4294967292, a multiple of 4, so columns and rows both wrap in
  // whole rounds. Each of the 12 pixels is then met 1073741823 x 1431655765 times.
  grid.SampleArea(wrapped, Addressing::Wrap, 0, 0, side - 3, side);
  ASSERT_EQ(wrapped.size(), 12u);
  for (const auto& [color, count] : wrapped) EXPECT_EQ(count, uint64_t(side - 3) / 4 * uint64_t(side) / 3) << color;
  RefFile::ColorCounts clamped;
  grid.SampleArea(clamped, Addressing::Clamp, 0, 0, side, side);
  // Columns 3 to side - 1 all read column 3, which makes side - 3 of them, and rows 2 to side - 1
  // all read row 2, which makes side - 2.
  EXPECT_EQ(clamped[GridPixel(3, 2)], uint64_t(side - 3) * uint64_t(side - 2));
}

// The stay colour is passed without its alpha and the change colour with it; both must match the
// mask, as alpha is left out of the comparison.
TEST_F(RefFileTest, CompareAreasReadsEachPictureAtItsOwnRectangle) {
  // The mask: blue must stay, red must change, green is not looked at.
  const uint32_t stay = 0xFF0000FF, change = 0xFFFF0000, ignore = 0xFF00FF00;
  const uint32_t maskColors[] = {stay, stay, stay, change, change, change, ignore};
  // The before picture holds its part at x 10..16; the after picture at x 0..6.
  const int32_t beforeBlue[] = {100, 100, 100, 100, 100, 100, 100};
  // Against 100 the differences are 10, 11, -11 under the stay colour and 10, 11, 0 under the
  // change colour. The -11 shows that the sign does not matter, and the last pixel differs by 100
  // but lies under the ignored colour.
  const int32_t afterBlue[] = {110, 111, 89, 110, 111, 100, 0};
  Pack({PictureFile("MASK", 7, 1, false, [&](int32_t x, int32_t) { return maskColors[x]; }),
        PictureFile("BEFORE", 17, 1, false,
                    [&](int32_t x, int32_t) { return 0xFF000000u | (x >= 10 ? beforeBlue[x - 10] : 0u); }),
        PictureFile("AFTER", 7, 1, false, [&](int32_t x, int32_t) { return 0xFF000000u | afterBlue[x]; })});

  // Tolerance 30: a blue difference of 10 is no change (3 x 10 is not above 30), 11 is.
  const RefFile::DifferenceCounts counts =
      RefFile::CompareAreas(*Get("mask"), {0, 0, 7, 1}, *Get("before"), {10, 0, 17, 1}, *Get("after"), {0, 0, 7, 1},
                            stay & 0x00FFFFFF, change, 30);
  EXPECT_EQ(counts.beforePass, 1u);  // 110: unchanged
  EXPECT_EQ(counts.beforeFail, 2u);  // 111 and 89 changed where they must not
  EXPECT_EQ(counts.afterPass, 1u);   // 111
  EXPECT_EQ(counts.afterFail, 2u);   // 110 and 100 did not change enough
}

}  // namespace
