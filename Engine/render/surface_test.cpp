/*
 * Checks surfaces from loading to drawing, mostly on a device that records its calls and, where
 * drawn pixels must be read back, on a software one. A typical test packs pictures into an
 * archive, starts a renderer on it, fetches surfaces through the shared cache and compares tiles,
 * recorded draws, texture pixels or warnings. Use counts and the device's life run through many of
 * them: the cache keeps surfaces across a released device, while the context the surfaces share is
 * what cuts them off from it or leads them to the next one.
 */
#include "render/surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua_script.h"
#include "render_fixture.h"

namespace {

using platform::IntRect;
using platform::gfx::Pool;
using platform::gfx::SpriteMode;
using platform::gfx::Texture;
using platform::gfx::recording::RecordingDevice;
using platform::gfx::recording::SpriteBegun;
using platform::gfx::recording::SpriteDrawn;
using platform::image::testing::MakePicture;

const platform::Matrix kIdentity;

// Limits textures to a size that pictures of a few hundred pixels already exceed, so both
// undivided and tiled surfaces can be tested with small data.
class SurfaceTest : public RenderFixture {
 protected:
  // The renderer with tiles of 256 x 256 and the given pictures packed.
  RecordingDevice& Start(const std::vector<cifpack::PackedFile>& files) {
    PackTree(files);
    return InitRecording({.maxTextureDimension = 256});
  }

  // Owned by the cache; released at the end of the test by the cache itself.
  Surface* Get(const std::string& name, const std::string& tree = "") {
    // Each call counts as one more use, also for a surface that is already cached, so tests that
    // check counts pair it with Surface::Release.
    return Surface::Get(renderer.Surfaces(), archive, name, tree);
  }
};

// A side is cut every 256 pixels and the last tile takes the rest: 600 gives 256 + 256 + 88 and
// 300 gives 256 + 44, so 3 columns and 2 rows, listed row by row. The limit itself still fits: 256
// x 256 stays one texture with 0 columns and rows, while one more pixel of width adds a tile 1
// pixel wide.
TEST_F(SurfaceTest, LargePicturesAreTiledByTheMaximumTextureSize) {
  struct Case {
    int32_t width, height;
    std::vector<IntRect> tiles;  // empty: one texture
    int32_t columns, rows;
  } cases[] = {
      {600,
       300,
       {{0, 0, 256, 256},
        {256, 0, 512, 256},
        {512, 0, 600, 256},
        {0, 256, 256, 300},
        {256, 256, 512, 300},
        {512, 256, 600, 300}},
       3,
       2},
      {256, 256, {}, 0, 0},
      {257, 256, {{0, 0, 256, 256}, {256, 0, 257, 256}}, 2, 1},
      {100, 512, {{0, 0, 100, 256}, {0, 256, 100, 512}}, 1, 2},
  };
  std::vector<cifpack::PackedFile> files;
  // The name is built from the size, so the loop below can find each picture again.
  for (const Case& c : cases)
    files.push_back(PictureFile("P" + std::to_string(c.width) + "X" + std::to_string(c.height),
                                MakePicture(c.width, c.height, false)));
  Start(files);

  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Surface* surface = Get("P" + std::to_string(c.width) + "X" + std::to_string(c.height));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Width(), c.width);
    EXPECT_EQ(surface->IsDivided(), !c.tiles.empty());
    // A surface has either the one texture or tiles, never both here.
    EXPECT_EQ(surface->GetTexture() != nullptr, c.tiles.empty());
    std::vector<IntRect> tiles;
    for (const Surface::Tile& tile : surface->Tiles()) {
      tiles.push_back(tile.rect);
      // Each tile holds its own part of the picture.
      EXPECT_EQ(tile.texture->GetSize(), (platform::gfx::Size{tile.rect.Width(), tile.rect.Height()}));
      // For the tile at (256, 256) of the 600 pixel wide picture, the first pixel must be the
      // picture's number 256 * 600 + 256 = 153856.
      EXPECT_EQ(tile.texture->Pixels()[0],
                MakePicture(c.width, c.height, false).pixels[size_t(tile.rect.top) * c.width + tile.rect.left]);
    }
    EXPECT_EQ(tiles, c.tiles);
    EXPECT_EQ(surface->Columns(), c.columns);
    EXPECT_EQ(surface->Rows(), c.rows);
  }
}

// A draw's source is relative to its tile, its position is the destination's corner plus the
// part's offset in the source. The last tile of the first row starts at 512, so it is drawn at x =
// 10 + 512 = 522 with only 88 pixels of width. In the second case the source starts at 250, so 6
// pixels come from the left tiles and the other 4 are placed at x = 6.
TEST_F(SurfaceTest, TiledPictureDrawsEachPartAtItsOffset) {
  RecordingDevice& device = Start({PictureFile("WIDE", MakePicture(600, 300, false))});
  // Packed as "WIDE": names are found whatever their case.
  Surface* surface = Get("wide");
  // Handed to the sprite as the transform and not added to the positions, which is why the first
  // draw is expected at (10, 20) and not at (15, 26).
  const platform::Matrix moved = platform::MatrixTranslation(5, 6, 0);

  struct Case {
    IntRect dest, source;
    std::vector<std::pair<IntRect, platform::Vec3>> draws;  // source in the tile, position
    // Indexes into Tiles(), which run row by row. The part in the second case skips 2 and 5, the
    // third column, as no draw may be made for a tile it does not touch.
    std::vector<size_t> tiles;                              // of each draw
  } cases[] = {
      {{10, 20, 610, 320},
       {0, 0, 600, 300},
       {{{0, 0, 256, 256}, {10, 20, 0}},
        {{0, 0, 256, 256}, {266, 20, 0}},
        {{0, 0, 88, 256}, {522, 20, 0}},
        {{0, 0, 256, 44}, {10, 276, 0}},
        {{0, 0, 256, 44}, {266, 276, 0}},
        {{0, 0, 88, 44}, {522, 276, 0}}},
       {0, 1, 2, 3, 4, 5}},
      // A part across the four tiles that meet at (256, 256).
      {{0, 0, 10, 10},
       {250, 250, 260, 260},
       {{{250, 250, 256, 256}, {0, 0, 0}},
        {{0, 250, 4, 256}, {6, 0, 0}},
        {{250, 0, 256, 4}, {0, 6, 0}},
        {{0, 0, 4, 4}, {6, 6, 0}}},
       {0, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    device.ClearCalls();
    EXPECT_TRUE(surface->Render(c.dest, c.source, moved, 0xFFFFFFFF));
    std::vector<SpriteDrawn> drawn = device.CallsOf<SpriteDrawn>();
    ASSERT_EQ(drawn.size(), c.draws.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drawn[i].source, c.draws[i].first);
      EXPECT_EQ(drawn[i].position.x, c.draws[i].second.x);
      EXPECT_EQ(drawn[i].position.y, c.draws[i].second.y);
      EXPECT_EQ(drawn[i].transform.m[3][0], 5.0f);
      EXPECT_EQ(drawn[i].texture, surface->Tiles()[c.tiles[i]].texture->Id());
    }
  }
}

// One reason to blend is enough: alpha in the picture, or a colour whose top byte is below 255.
// 0xFE is the nearest such value, and a fully transparent 0x00 is still drawn, not skipped.
TEST_F(SurfaceTest, BlendingFollowsThePictureAndTheColour) {
  RecordingDevice& device =
      Start({PictureFile("OPAQUE", MakePicture(8, 8, false)), PictureFile("CLEAR", MakePicture(8, 8, true))});
  struct Case {
    const char* name;
    uint32_t color;
    SpriteMode mode;
  } cases[] = {
      {"OPAQUE", 0xFFFFFFFF, SpriteMode::Opaque},
      {"OPAQUE", 0xFEFFFFFF, SpriteMode::Alpha},
      {"OPAQUE", 0x00FFFFFF, SpriteMode::Alpha},
      {"CLEAR", 0xFFFFFFFF, SpriteMode::Alpha},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.color));
    // With the sprite ended first, the mode checked below is the one this Render asked for, not
    // one left from the case before.
    renderer.Sprite()->End();
    device.ClearCalls();
    EXPECT_TRUE(Get(c.name)->Render({0, 0, 8, 8}, {0, 0, 8, 8}, kIdentity, c.color));
    std::vector<SpriteDrawn> drawn = device.CallsOf<SpriteDrawn>();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].mode, c.mode);
    EXPECT_EQ(drawn[0].color, c.color);
  }
}

// Here only the heights differ, 11 against 10, which is enough to be fatal. The source also
// reaches beyond the 8 x 8 picture, yet the size mismatch is what gets reported.
TEST_F(SurfaceTest, SourceAndDestinationOfDifferentSizesAreFatal) {
  Start({PictureFile("PIC", MakePicture(8, 8, false))});
  EXPECT_FATAL(Get("PIC")->Render({1, 2, 11, 12}, {0, 0, 10, 11}, kIdentity, 0xFFFFFFFF), "Surface::Render",
               "In surface PIC, source and dest rectangles are not the same size\r\nsource: (0, 0, 10, 11) - 10x11\r\n"
               "dest: (1, 2, 11, 12) - 10x10");
}

// The two trees hold different pictures under one name, with alpha in CIFTREE and without in
// OTHER. Whichever is asked for first is the one everybody shares, so HasAlpha tells that the
// second call loaded nothing.
TEST_F(SurfaceTest, SharedByNameWithUseCounts) {
  PackTree({PictureFile("SHARED", MakePicture(4, 4, false))}, "OTHER");
  Start({PictureFile("SHARED", MakePicture(4, 4, true))});
  // Taken after the renderer has started, so that only what the surfaces add is counted: two calls
  // to Get register one object.
  const size_t objects = renderer.DeviceObjects().size();

  Surface* first = Get("Shared", "CIFTREE");
  Surface* second = Get("SHARED", "OTHER");  // the tree is not compared
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first->HasAlpha());
  EXPECT_TRUE(first->IsShared());
  EXPECT_EQ(cache.UseCount("SHARED"), 2u);
  EXPECT_EQ(renderer.DeviceObjects().size(), objects + 1);

  Surface::Release(first);
  EXPECT_EQ(cache.UseCount("SHARED"), 1u);
  // Both pointers name the same surface, which this call deletes. The checks that follow therefore
  // ask the cache and the renderer, not the surface.
  Surface::Release(second);
  EXPECT_EQ(cache.UseCount("SHARED"), 0u);
  EXPECT_EQ(renderer.DeviceObjects().size(), objects) << "the deleted surface left the device objects";
  Surface::Release(nullptr);
}

// Loading fails at three stages: LIAR decodes but contradicts its header, TEXT is found but its
// bytes are no picture, and MISSING is not in the tree. Each has its own warning but the same
// outcome, an empty surface in the cache with one use.
TEST_F(SurfaceTest, BrokenPicturesGiveAWarningAndAnEmptySurface) {
  cifpack::PackedFile liar = PictureFile("LIAR", MakePicture(600, 300, false));
  liar.header.width = 700;  // the header promises more than the pixels hold
  cifpack::PackedFile notPicture{"TEXT", {Cif::kPictureKind, 4, 4, 0, 0}, "plain words"};
  Start({liar, notPicture});
  // Has to exist before the first Get, because the warnings are given during loading.
  WarningLog warnings;

  const std::string tree = (temp / "CIFTREE.DAT").string();
  struct Case {
    const char* name;
    std::string warning;
  } cases[] = {
      {"LIAR", "Picture LIAR in tree CIFTREE is 600x300 but its header says 700x300 - file LIAR in " + tree},
      {"TEXT", "Could not load picture TEXT from tree CIFTREE: "},
      {"MISSING", "Initialization error - could not extract file MISSING from tree CIFTREE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface* surface = Get(c.name);
    ASSERT_NE(surface, nullptr) << "a failed load is cached all the same";
    EXPECT_TRUE(surface->IsEmpty());
    EXPECT_EQ(cache.UseCount(c.name), 1u);
    EXPECT_NE(warnings.All().find(c.warning), std::string::npos) << warnings.All();
    // An empty surface refuses to draw with false; it is not fatal, so a missing picture does not
    // stop the program.
    EXPECT_FALSE(surface->Render({0, 0, 4, 4}, {0, 0, 4, 4}, kIdentity, 0xFFFFFFFF));
  }
  // What the decoder says is followed by the archive the bytes came from.
  EXPECT_NE(warnings.All().find(" - file TEXT in " + tree), std::string::npos) << warnings.All();
}

// The header's flag wins over the alpha stored in the pixels. Only the top byte changes: a pixel
// 0x40123456 would have to arrive as 0xFF123456.
TEST_F(SurfaceTest, OpaquePicturesSampleWithFullAlpha) {
  cifpack::PackedFile file = PictureFile("HALF", MakePicture(300, 20, true));
  file.header.flag = 0;  // the archive says opaque: the file's alpha is not used
  Start({file});
  Surface* surface = Get("HALF");
  // The loops below go through Tiles(), so with an undivided surface they would check nothing.
  ASSERT_TRUE(surface->IsDivided());
  const Picture picture = MakePicture(300, 20, true);
  for (const Surface::Tile& tile : surface->Tiles())
    for (int32_t y = 0; y < tile.rect.Height(); ++y)
      for (int32_t x = 0; x < tile.rect.Width(); ++x)
        ASSERT_EQ(tile.texture->Pixels()[size_t(y) * tile.rect.Width() + x],
                  picture.pixels[size_t(tile.rect.top + y) * 300 + tile.rect.left + x] | 0xFF000000u);
}

// The 300 x 260 surface has tiles of 256 + 44 by 256 + 4 pixels. The written rectangle crosses
// both borders, so its 20 columns split into 6 + 14 and its 8 rows into 6 + 2, giving four calls
// of the writer, row by row.
TEST_F(SurfaceTest, WriteIntoHandsEachTilePartWithItsPitch) {
  InitRecording({.maxTextureDimension = 256});
  std::unique_ptr<Surface> surface = Surface::CreateEmpty(renderer.Surfaces(), 300, 260, "frame", false, Pool::Managed);
  // Names are kept in upper case.
  EXPECT_EQ(surface->GetName(), "FRAME");
  ASSERT_EQ(surface->Tiles().size(), 4u);

  // Each pixel written as its picture coordinates; alpha left 0 by the writer.
  std::vector<std::pair<IntRect, IntRect>> parts;
  const IntRect rect{250, 250, 270, 258};
  EXPECT_TRUE(surface->WriteInto(rect, [&](const Surface::LockedPart& part) {
    parts.push_back({part.rect, part.tileRect});
    for (int32_t y = part.rect.top; y < part.rect.bottom; ++y) {
      // The pitch counts bytes, hence the step through char*. Rows and columns start at the part's
      // corner, not the tile's: in the part at (256, 250), row 0 is picture row 250.
      auto* row =
          reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(part.bits) + int64_t{y - part.rect.top} * part.pitch);
      // The value is unique for each pixel, as y stays below 4096, and leaves the top byte 0.
      // Pixel (250, 251) becomes 0x000FA0FB and must be read back as 0xFF0FA0FB.
      for (int32_t x = part.rect.left; x < part.rect.right; ++x) row[x - part.rect.left] = uint32_t(x << 12 | y);
    }
  }));
  EXPECT_EQ(parts, (std::vector<std::pair<IntRect, IntRect>>{{{250, 250, 256, 256}, {0, 0, 256, 256}},
                                                             {{256, 250, 270, 256}, {256, 0, 300, 256}},
                                                             {{250, 256, 256, 258}, {0, 256, 256, 260}},
                                                             {{256, 256, 270, 258}, {256, 256, 300, 260}}}));
  for (const Surface::Tile& tile : surface->Tiles())
    for (int32_t y = tile.rect.top; y < tile.rect.bottom; ++y)
      for (int32_t x = tile.rect.left; x < tile.rect.right; ++x) {
        const uint32_t pixel =
            tile.texture->Pixels()[size_t(y - tile.rect.top) * tile.rect.Width() + x - tile.rect.left];
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        // Pixels outside the rectangle must still be 0 in the alpha byte too, so the alpha may be
        // filled only where the writer was let in.
        ASSERT_EQ(pixel, inside ? (uint32_t(x << 12 | y) | 0xFF000000u) : 0u) << x << ", " << y;
      }
}

// The two surfaces differ only in their pool, so the flag set on one and not on the other comes
// from the pool alone.
TEST_F(SurfaceTest, DefaultPoolSurfaceComesBackFromALostDeviceToBeWrittenAgain) {
  RecordingDevice& device = InitRecording();
  std::unique_ptr<Surface> movie = Surface::CreateEmpty(renderer.Surfaces(), 16, 16, "Movie", true, Pool::Default);
  std::unique_ptr<Surface> still = Surface::CreateEmpty(renderer.Surfaces(), 16, 16, "Still", true, Pool::Managed);
  EXPECT_FALSE(movie->ContentsLost());

  device.SimulateLoss();
  EXPECT_TRUE(renderer.TestCooperativeLevel());
  EXPECT_TRUE(movie->ContentsLost());
  EXPECT_FALSE(still->ContentsLost());
  ASSERT_NE(movie->GetTexture(), nullptr);

  // The writer does nothing: it is the successful lock that clears the flag, not any pixel
  // written.
  EXPECT_TRUE(movie->WriteInto(movie->FullRect(), [](const Surface::LockedPart&) {}));
  EXPECT_FALSE(movie->ContentsLost());
}

// Surfaces follow their renderer's device: once it is released nothing is
// loaded or drawn, a surface still held is given back without harm, and a
// surface made in no renderer's context has no device at all.
TEST_F(SurfaceTest, SurfacesAreMadeAgainOnTheNextDeviceInItsTileSize) {
  const Picture small = MakePicture(20, 10, false), wide = MakePicture(300, 20, true);
  PackTree({PictureFile("SMALL", small), PictureFile("WIDE", wide)});
  InitSoftware({.maxTextureDimension = 256});
  Surface* plain = Get("SMALL");
  Surface* tiled = Get("WIDE");
  ASSERT_TRUE(tiled->IsDivided());
  const IntRect area{0, 0, 300, 40};
  // Clearing first gives the blended picture the same background each time, and ending the sprite
  // gets its batched draws onto the target before the pixels are read.
  auto draw = [&] {
    renderer.Device()->Clear(0xFF000000);
    EXPECT_TRUE(plain->Render({0, 0, 20, 10}, plain->FullRect(), kIdentity, 0xFFFFFFFF));
    EXPECT_TRUE(tiled->Render({0, 20, 300, 40}, tiled->FullRect(), kIdentity, 0xFFFFFFFF));
    renderer.Sprite()->End();
    return Read(area);
  };
  const std::vector<uint32_t> before = draw();
  // Comparing `before` with the later picture only shows that both devices agree; this ties it to
  // the packed pixels.
  EXPECT_EQ(Read({0, 0, 20, 10}), Part(small, {0, 0, 20, 10}));

  // Both surfaces are still held here and are not fetched again afterwards, so the same pointers
  // have to work on the next device.
  renderer.ReleaseDevice();
  InitSoftware({.maxTextureDimension = 512});
  EXPECT_FALSE(tiled->IsDivided()) << "one texture fits now";
  EXPECT_EQ(draw(), before);
  EXPECT_EQ(Get("WIDE"), tiled) << "still the cached one";
  // Takes back the use added by the Get in the check above; the first one is left to the cache.
  Surface::Release(tiled);
}

TEST_F(SurfaceTest, WithoutTheRenderersDeviceNothingIsLoadedOrDrawn) {
  Start({PictureFile("HELD", MakePicture(4, 4, false))});
  Surface* held = Get("HELD");
  ASSERT_NE(held, nullptr);
  // Drawing works before the release, so the false further down can only come from the missing
  // device.
  ASSERT_TRUE(held->Render({0, 0, 4, 4}, {0, 0, 4, 4}, kIdentity, 0xFFFFFFFF));
  renderer.ReleaseDevice();
  EXPECT_EQ(Get("HELD"), nullptr) << "no cache without a device";
  EXPECT_FALSE(held->Render({0, 0, 4, 4}, {0, 0, 4, 4}, kIdentity, 0xFFFFFFFF));
  // The context no longer leads to the cache, so the count stays at 1 instead of falling to 0.
  Surface::Release(held);
  EXPECT_EQ(cache.UseCount("HELD"), 1u) << "the cache, not the surface, deletes it now";

  // Without any context the two ways to get a surface differ: Get answers null, while CreateEmpty
  // is fatal.
  EXPECT_EQ(Surface::Get(nullptr, archive, "HELD", ""), nullptr);
  EXPECT_FATAL(Surface::CreateEmpty(nullptr, 16, 16, "none", false, Pool::Managed), "CreateEmptySurface",
               "Could not create texture");
}

// One side of 0 is enough to fail; the height of 16 is valid.
TEST_F(SurfaceTest, EmptySurfacesThatCannotBeMadeAreFatal) {
  InitRecording();
  EXPECT_FATAL(Surface::CreateEmpty(renderer.Surfaces(), 0, 16, "none", false, Pool::Managed), "CreateEmptySurface",
               "Could not create texture");
}

TEST_F(SurfaceTest, UnreleasedSurfacesAreReportedWithDebugOutputElseDeleted) {
  Start({PictureFile("KEPT", MakePicture(4, 4, false)), PictureFile("LEFT", MakePicture(4, 4, false))});
  // The results are dropped and the uses never given back, which leaves both surfaces unreleased.
  Get("KEPT");
  Get("LEFT");
  {
    // The block ends before the second report, since that one needs the switch off again.
    WarningLog warnings;  // switches "DebugOutput" on
    EXPECT_FALSE(Surface::ReportUnreleased(*renderer.Surfaces()));
    EXPECT_NE(warnings.All().find("The following surfaces were not released:\r\nKEPT\r\nLEFT\r\n"), std::string::npos)
        << warnings.All();
    EXPECT_EQ(cache.Size(), 2u);
  }
  // Deletes the surfaces although each still has a use.
  EXPECT_TRUE(Surface::ReportUnreleased(*renderer.Surfaces()));
  EXPECT_TRUE(cache.Empty());
}

}  // namespace
