// Pixel tests on the headless device (SDL's software renderer).
#include "platform/gfx/sdl/sdl_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace platform::gfx {
namespace {

// Tests compare against this exact value, alpha included. A pixel nothing has drawn on reads back
// as 0xFF0000FF.
constexpr Color kBackground = 0xFF0000FF;  // opaque blue
constexpr Size kScreen{64, 64};

// A texture whose every texel differs: red from x, green from y.
uint32_t Pattern(int32_t x, int32_t y) {
  // The products have to stay within one byte or they spill into the next channel: x may go up to
  // 42 (252) and y up to 25 (250). The largest user is 37 x 23, so the peaks are 216 and 220.
  // Texel (3, 7) gives 0xFF124633.
  return 0xFF000000u | static_cast<uint32_t>(x * 6) << 16 | static_cast<uint32_t>(y * 10) << 8 | 0x33;
}

::testing::AssertionResult ColorNear(Color actual, Color expected, int tolerance) {
  // Compares blue, green, red and alpha in turn, so an error in one channel can't be hidden by
  // another. The bytes become signed ints because the difference may be negative.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << actual << " is not within " << std::dec << tolerance
                                           << " of " << std::hex << expected;
  }
  return ::testing::AssertionSuccess();
}

// Gives each test its own 64 x 64 headless device, already cleared to the background. Textures
// made by the helpers are locals of the test body, so they are destroyed before `device_`, a
// member of the fixture.
class SdlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    device_ = CreateHeadlessDevice(kScreen, &error);
    // A fatal failure in SetUp makes gtest skip the test body, so tests may use `device_` without
    // checking it.
    ASSERT_TRUE(device_) << error;
    device_->Clear(kBackground);
  }

  std::unique_ptr<Texture> MakeTexture(Size size, Pool pool = Pool::Managed) {
    auto texture = device_->CreateTexture(size, pool);
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < size.height; ++y)
      for (int32_t x = 0; x < size.width; ++x) pixels.push_back(Pattern(x, y));
    // The rows are packed without padding, so the pitch is the width times four bytes. EXPECT is
    // used because the ASSERT macros return without a value and can't stand in a function that
    // returns one.
    EXPECT_TRUE(texture->Upload(texture->Bounds(), pixels.data(), size.width * 4));
    return texture;
  }

  std::unique_ptr<Texture> MakeSolid(Size size, Color color) {
    auto texture = device_->CreateTexture(size, Pool::Managed);
    // The cast comes before the multiplication, so the pixel count is computed as size_t and not
    // as int32_t.
    const std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height, color);
    EXPECT_TRUE(texture->Upload(texture->Bounds(), pixels.data(), size.width * 4));
    return texture;
  }

  // The back buffer (or a target) as pixels, row by row.
  std::vector<uint32_t> Screen(const Texture* target = nullptr) {
    std::vector<uint32_t> pixels;
    // A null target means the back buffer, whose size is that of the device made in SetUp. For a
    // target the result has the target's own width, which the caller must then pass to At.
    const Size size = target ? target->GetSize() : kScreen;
    EXPECT_TRUE(device_->ReadPixels(target, {0, 0, size.width, size.height}, pixels));
    return pixels;
  }

  // Nothing is range checked here. The default width suits the back buffer; reading a 16 pixel
  // wide target without passing 16 would step 64 pixels per row and land on the wrong ones.
  static uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y, int32_t width = kScreen.width) {
    return pixels[static_cast<size_t>(y) * width + x];
  }

  // Every pixel inside `rect` is `inside`, every other one the background.
  void ExpectFilled(const std::vector<uint32_t>& pixels, const IntRect& rect, Color inside) {
    // Counts each wrong pixel but prints no more than three, so a picture that is wrong all over
    // doesn't flood the log. The final check on the count still fails the test.
    int wrong = 0;
    for (int32_t y = 0; y < kScreen.height; ++y)
      for (int32_t x = 0; x < kScreen.width; ++x) {
        // Right and bottom are exclusive: {10, 12, 30, 20} covers x 10 to 29 and y 12 to 19.
        const bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        // The count goes up only on a mismatch, because && doesn't evaluate its right side for a
        // correct pixel.
        if (At(pixels, x, y) != (in ? inside : kBackground) && wrong++ < 3)
          ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << At(pixels, x, y);
      }
    EXPECT_EQ(wrong, 0);
  }

  std::unique_ptr<Device> device_;
};

// One row of the copy table. `source` is in texels with right and bottom exclusive, and `name`
// also becomes part of the gtest name, so it has to consist of letters, digits and underscores.
struct CopyCase {
  const char* name;
  IntRect source;
  Filter filter;
  SpriteMode mode;
};

// Failures name the case rather than dump its bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class SdlIdentityCopyTest : public SdlDeviceTest, public ::testing::WithParamInterface<CopyCase> {};

// An unscaled copy must give the exact texels in each listed filter and mode. Linear filtering is
// held to the same values as point filtering, so sampling even slightly off the texel centres
// would fail here. The alpha cases expect plain texels too, since the pattern is opaque.
TEST_P(SdlIdentityCopyTest, CopiesTexelsPixelForPixel) {
  const CopyCase& c = GetParam();
  auto texture = MakeTexture({37, 23});  // odd sizes: texel edges that floats miss
  device_->SetTextureFilter(c.filter);
  Sprite& sprite = device_->GetSprite();
  sprite.Begin(c.mode);
  ASSERT_TRUE(sprite.Draw(*texture, &c.source, {5, 9, 0}, 0xFFFFFFFF));
  sprite.End();

  const auto pixels = Screen();
  int wrong = 0;
  for (int32_t y = 0; y < kScreen.height; ++y)
    for (int32_t x = 0; x < kScreen.width; ++x) {
      // Maps a screen pixel back to its texel by undoing the draw position and adding the source
      // corner. With source {3, 7, 16, 21}, pixel (5, 9) is texel (3, 7) and pixel (17, 22) is
      // texel (15, 20), the last one copied.
      const int32_t tx = x - 5 + c.source.left, ty = y - 9 + c.source.top;
      const bool in = tx >= c.source.left && tx < c.source.right && ty >= c.source.top && ty < c.source.bottom;
      const Color expected = in ? Pattern(tx, ty) : kBackground;
      if (At(pixels, x, y) != expected && wrong++ < 3)
        ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << At(pixels, x, y) << ", expected "
                      << expected;
    }
  EXPECT_EQ(wrong, 0);
}

// The source rectangles reach different edges of the 37 x 23 texture: all of it, an inner part, a
// part touching the right and bottom edges, and the single texel in the last corner.
INSTANTIATE_TEST_SUITE_P(Table, SdlIdentityCopyTest,
                         ::testing::Values(CopyCase{"WholePoint", {0, 0, 37, 23}, Filter::Point, SpriteMode::Opaque},
                                           CopyCase{"PartPoint", {3, 7, 16, 21}, Filter::Point, SpriteMode::Opaque},
                                           CopyCase{"PartLinear", {3, 7, 16, 21}, Filter::Linear, SpriteMode::Opaque},
                                           CopyCase{"PartAlpha", {14, 1, 37, 23}, Filter::Point, SpriteMode::Alpha},
                                           CopyCase{"OneTexel", {36, 22, 37, 23}, Filter::Point, SpriteMode::Alpha}),
                         [](const auto& test) { return std::string(test.param.name); });

// The order of the product matters: the left matrix applies first. Moving before scaling would put
// the left edge at (1 + 10) * 3 = 33 and not at 1 * 3 + 10 = 13.
TEST_F(SdlDeviceTest, ScaledSpriteLandsWhereTheMatrixSays) {
  auto texture = MakeSolid({4, 4}, 0xFFFF0000);
  Sprite& sprite = device_->GetSprite();
  // Scale by (3, 2), then move by (10, 20): the 4 x 4 quad at (1, 1) covers
  // x 13..25 and y 22..30.
  sprite.SetTransform(MatrixMultiply(MatrixScaling(3, 2, 1), MatrixTranslation(10, 20, 0)));
  sprite.Begin(SpriteMode::Opaque);
  ASSERT_TRUE(sprite.Draw(*texture, nullptr, {1, 1, 0}, 0xFFFFFFFF));
  // The batch is still open here, so this also expects a read of the screen to include sprites
  // drawn since Begin.
  ExpectFilled(Screen(), {13, 22, 25, 30}, 0xFFFF0000);
}

TEST_F(SdlDeviceTest, SpriteCornersAreDividedByW) {
  auto texture = MakeSolid({4, 4}, 0xFF00FF00);
  // The translation alone would put the corners at 8 and 12. Divided by w = 2 they become 4 and 6,
  // so the 4 x 4 quad covers 2 x 2 pixels.
  Matrix halve = MatrixTranslation(8, 8, 0);
  halve.m[3][3] = 2;  // w = 2: (x + 8) / 2
  Sprite& sprite = device_->GetSprite();
  sprite.SetTransform(halve);
  sprite.Begin(SpriteMode::Opaque);
  ASSERT_TRUE(sprite.Draw(*texture, nullptr, {0, 0, 0}, 0xFFFFFFFF));
  ExpectFilled(Screen(), {4, 4, 6, 6}, 0xFF00FF00);

  // With w = 0 there is no finite corner to draw, and Draw has to report that by returning false.
  // The new transform is set inside the open batch and applies to the next Draw.
  halve.m[3][3] = 0;
  sprite.SetTransform(halve);
  EXPECT_FALSE(sprite.Draw(*texture, nullptr, {0, 0, 0}, 0xFFFFFFFF)) << "corners at infinity";
}

// `texel` fills the texture, `color` is the tint passed to Draw, and `expected` is the pixel after
// both have met the opaque blue background.
struct BlendCase {
  const char* name;
  SpriteMode mode;
  Color texel;
  Color color;
  Color expected;
};

// Failures name the case rather than dump its bytes.
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class SdlBlendTest : public SdlDeviceTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(SdlBlendTest, WritesWhatTheModeAndColourSay) {
  const BlendCase& c = GetParam();
  auto texture = MakeSolid({2, 2}, c.texel);
  device_->GetSprite().Begin(c.mode);
  ASSERT_TRUE(device_->GetSprite().Draw(*texture, nullptr, {10, 10, 0}, c.color));
  const auto pixels = Screen();
  // Renderers round products and blends differently, so each channel may be off by 2. The check
  // after it is exact: the quad covers x 10 and 11, and x 12 must be untouched.
  EXPECT_TRUE(ColorNear(At(pixels, 10, 10), c.expected, 2));
  EXPECT_EQ(At(pixels, 12, 10), kBackground);
}

// Half alpha red over blue: red is 255 * 128 / 255 = 0x80, blue is 255 * 127 / 255 = 0x7F, and the
// result stays opaque. For the grey case, 128 * 128 / 255 is about 64, or 0x40.
INSTANTIATE_TEST_SUITE_P(
    Table, SdlBlendTest,
    ::testing::Values(
        // Opaque writes the texel, its alpha too.
        BlendCase{"OpaqueHalfAlphaTexel", SpriteMode::Opaque, 0x80FF0000, 0xFFFFFFFF, 0x80FF0000},
        // Alpha blends it over the blue background.
        BlendCase{"AlphaHalfAlphaTexel", SpriteMode::Alpha, 0x80FF0000, 0xFFFFFFFF, 0xFF80007F},
        BlendCase{"AlphaOpaqueTexel", SpriteMode::Alpha, 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000},
        BlendCase{"AlphaClearTexel", SpriteMode::Alpha, 0x00FF0000, 0xFFFFFFFF, kBackground},
        // The colour multiplies each channel.
        BlendCase{"ModulateOpaque", SpriteMode::Opaque, 0xFFFFFFFF, 0xFF804020, 0xFF804020},
        BlendCase{"ModulateGrey", SpriteMode::Opaque, 0xFF808080, 0xFF808080, 0xFF404040},
        // A colour's alpha fades an opaque picture.
        BlendCase{"ModulateAlpha", SpriteMode::Alpha, 0xFFFF0000, 0x80FFFFFF, 0xFF80007F}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SdlDeviceTest, RenderTargetKeepsItsPixelsFromFrameToFrame) {
  auto target = device_->CreateRenderTarget({16, 16});
  auto picture = MakeSolid({4, 4}, 0xFFFF0000);
  ASSERT_TRUE(target);
  ASSERT_TRUE(device_->SetRenderTarget(target.get()));
  // Clear works on the target set just before, so this fills the 16 x 16 target and leaves the
  // back buffer as it was.
  device_->Clear(0xFF00FF00);
  Sprite& sprite = device_->GetSprite();
  sprite.Begin(SpriteMode::Alpha);
  ASSERT_TRUE(sprite.Draw(*picture, nullptr, {2, 3, 0}, 0xFFFFFFFF));
  sprite.End();
  // Drawing goes back to the back buffer before Present; the clears in the loop below would
  // otherwise wipe the target this test wants to find unchanged.
  device_->SetRenderTarget(nullptr);
  ASSERT_TRUE(device_->Present());

  // Next frames leave the target alone.
  for (int frame = 0; frame < 2; ++frame) {
    device_->Clear(kBackground);
    ASSERT_TRUE(device_->Present());
  }
  const auto pixels = Screen(target.get());
  // The 4 x 4 picture at (2, 3) covers x 2 to 5 and y 3 to 6. So (5, 6) is its last pixel and (6,
  // 6) is already the green of the clear.
  EXPECT_EQ(At(pixels, 0, 0, 16), 0xFF00FF00u);
  EXPECT_EQ(At(pixels, 2, 3, 16), 0xFFFF0000u);
  EXPECT_EQ(At(pixels, 5, 6, 16), 0xFFFF0000u);
  EXPECT_EQ(At(pixels, 6, 6, 16), 0xFF00FF00u);

  // And it draws like any texture.
  device_->Clear(kBackground);
  sprite.Begin(SpriteMode::Opaque);
  ASSERT_TRUE(sprite.Draw(*target, nullptr, {40, 40, 0}, 0xFFFFFFFF));
  const auto screen = Screen();
  EXPECT_EQ(At(screen, 40, 40), 0xFF00FF00u);
  // The target's pixel (2, 3), the picture's first, lands at (40 + 2, 40 + 3).
  EXPECT_EQ(At(screen, 42, 43), 0xFFFF0000u);
}

TEST_F(SdlDeviceTest, PresentedFrameStaysReadableWhileTheNextIsDrawn) {
  std::vector<uint32_t> frame;
  Size size;
  ASSERT_TRUE(device_->ReadPresentedFrame(frame, size));
  EXPECT_EQ(frame, std::vector<uint32_t>(64 * 64, 0xFF000000)) << "black before the first present";

  auto picture = MakeSolid({8, 8}, 0xFFFFFF00);
  device_->GetSprite().Begin(SpriteMode::Opaque);
  ASSERT_TRUE(device_->GetSprite().Draw(*picture, nullptr, {1, 2, 0}, 0xFFFFFFFF));
  device_->GetSprite().End();
  // The back buffer is read before Present, because the white clear that follows replaces its
  // contents. This copy is what the presented frame must still equal.
  const auto drawn = Screen();
  ASSERT_TRUE(device_->Present());
  device_->Clear(0xFFFFFFFF);  // the next frame begins

  ASSERT_TRUE(device_->ReadPresentedFrame(frame, size));
  EXPECT_EQ(size, kScreen);
  EXPECT_EQ(frame, drawn);
}

TEST_F(SdlDeviceTest, MaxTextureSizeIsSettableAndEnforced) {
  EXPECT_GE(device_->HardwareMaxTextureSize().width, 2048);
  // The limit is inclusive and counts for each side: 256 x 256 passes, while 257 x 256 yields null
  // and an error naming the size. The Scratch pool is exempt, so 600 x 300 still succeeds.
  device_->SetMaxTextureSize({256, 256});
  EXPECT_TRUE(device_->CreateTexture({256, 256}, Pool::Managed));
  std::string error;
  EXPECT_FALSE(device_->CreateTexture({257, 256}, Pool::Managed, &error));
  EXPECT_NE(error.find("257 x 256"), std::string::npos) << error;
  EXPECT_TRUE(device_->CreateTexture({600, 300}, Pool::Scratch));
}

TEST_F(SdlDeviceTest, FilledRectangleCoversExactlyItsPixels) {
  const Color red = 0xFFFF0000;
  // Four fan vertices make two triangles, and the last argument of DrawPrimitives counts
  // primitives, not vertices. The exact fill check also catches a gap along the diagonal the two
  // triangles share.
  const ColoredVertex fan[4] = {{10, 12, red}, {30, 12, red}, {30, 20, red}, {10, 20, red}};
  ASSERT_TRUE(device_->DrawPrimitives(PrimitiveType::TriangleFan, fan, 2));
  ExpectFilled(Screen(), {10, 12, 30, 20}, red);
}

TEST_F(SdlDeviceTest, ClipRectKeepsClearsAndDrawsInsideUntilLifted) {
  const Color white = 0xFFFFFFFF, red = 0xFFFF0000;
  const IntRect clip{5, 6, 40, 30};
  device_->SetClipRect(&clip);
  device_->Clear(white);
  // This rectangle starts inside the clip and runs to the corner of the screen, so red may appear
  // only where the two overlap: x 30 to 39 and y 20 to 29.
  const ColoredVertex beyond[4] = {{30, 20, red}, {64, 20, red}, {64, 64, red}, {30, 64, red}};
  ASSERT_TRUE(device_->DrawPrimitives(PrimitiveType::TriangleFan, beyond, 2));
  std::vector<uint32_t> pixels = Screen();
  // The points sit on both sides of each edge. The clip covers x 5 to 39 and y 6 to 29, so (39,
  // 29) is the last pixel inside, while (40, 29) and (39, 30) are the first ones out.
  struct Case {
    int32_t x, y;
    Color expected;
  } cases[] = {{4, 6, kBackground}, {5, 6, white}, {29, 29, white}, {30, 20, red},
               {39, 29, red},       {40, 29, kBackground}, {39, 30, kBackground}, {63, 63, kBackground}};
  for (const Case& c : cases) EXPECT_EQ(At(pixels, c.x, c.y), c.expected) << c.x << ", " << c.y;

  // A rectangle beyond the target lets nothing through; none lets everything.
  const IntRect outside{70, 70, 90, 90};
  // A clip that misses the target must not be taken for no clip at all: the red clear has to
  // change nothing. Null is what lifts clipping.
  device_->SetClipRect(&outside);
  device_->Clear(red);
  EXPECT_EQ(Screen(), pixels);
  device_->SetClipRect(nullptr);
  device_->Clear(red);
  ExpectFilled(Screen(), {0, 0, 64, 64}, red);
}

// The kept pixels laid back over `frame`, latest first, as a reader of the
// area puts the picture before the overlays together.
std::vector<uint32_t> TakeAway(std::vector<uint32_t> frame, const std::vector<Device::KeptPixels>& kept) {
  // A later patch may have been read after an earlier overlay was drawn, and so contain it. Going
  // backwards lets the earliest patch, which holds the untouched picture, be written last and win
  // where patches overlap. Patch rows are packed at the width of the patch's own rectangle.
  for (auto patch = kept.rbegin(); patch != kept.rend(); ++patch)
    for (int32_t y = patch->rect.top; y < patch->rect.bottom; ++y)
      for (int32_t x = patch->rect.left; x < patch->rect.right; ++x)
        frame[size_t(y) * kScreen.width + x] =
            patch->pixels[size_t(y - patch->rect.top) * patch->rect.Width() + (x - patch->rect.left)];
  return frame;
}

TEST_F(SdlDeviceTest, DrawingOverAKeptAreaKeepsWhatItCoversUntilTheNextFrame) {
  auto picture = MakeTexture({20, 20});
  Sprite& sprite = device_->GetSprite();
  sprite.Begin(SpriteMode::Opaque);
  ASSERT_TRUE(sprite.Draw(*picture, nullptr, {4, 4, 0}, 0xFFFFFFFF));
  // The reference picture is read before keeping starts, so it holds the scene without any
  // overlay.
  const std::vector<uint32_t> before = Screen();

  const IntRect area{0, 0, 32, 32};
  // From here on, a draw that touches the area first has the pixels beneath it saved. Calls made
  // earlier in the frame belong to the picture and are not kept.
  device_->KeepUnderDraws(&area);
  auto cursor = MakeSolid({10, 10}, 0x80FF0000);
  sprite.Begin(SpriteMode::Alpha);
  ASSERT_TRUE(sprite.Draw(*cursor, nullptr, {26, 10, 0}, 0xFFFFFFFF));  // half outside the area
  ASSERT_TRUE(sprite.Draw(*cursor, nullptr, {27, 10, 0}, 0xFFFFFFFF));  // inside what was kept: nothing more
  ASSERT_TRUE(sprite.Draw(*cursor, nullptr, {40, 40, 0}, 0xFFFFFFFF));  // beyond the area: nothing
  // The line lies inside the area on row 30, clear of the cursor's rows 10 to 19, so it needs a
  // patch of its own.
  const ColoredVertex line[2] = {{2, 30, 0xFF00FF00}, {12, 30, 0xFF00FF00}};
  ASSERT_TRUE(device_->DrawPrimitives(PrimitiveType::LineList, line, 1));
  sprite.End();

  const std::vector<Device::KeptPixels> kept = device_->KeptUnderDraws();
  // Four draws leave two patches: the first cursor and the line. The cursor spans x 26 to 35 but
  // is cut at the area's edge, which gives {26, 10, 32, 20}. The second cursor, cut to x 27 to 31,
  // falls wholly inside that.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].rect, (IntRect{26, 10, 32, 20}));
  const std::vector<uint32_t> after = Screen();
  // Makes sure the overlays changed the screen at all; the restore check below would otherwise
  // pass without proving anything.
  ASSERT_NE(after, before);
  // Inside the area everything is back as it was; outside, the overlays stay.
  const std::vector<uint32_t> restored = TakeAway(after, kept);
  for (int32_t y = 0; y < kScreen.height; ++y)
    for (int32_t x = 0; x < kScreen.width; ++x) {
      const bool inArea = x < 32 && y < 32;
      ASSERT_EQ(At(restored, x, y), At(inArea ? before : after, x, y)) << x << ", " << y;
    }

  // After Present they describe the frame shown, until the next one draws.
  ASSERT_TRUE(device_->Present());
  EXPECT_EQ(device_->KeptUnderDraws().size(), 2u);
  EXPECT_EQ(TakeAway(Screen(), device_->KeptUnderDraws()), restored);
  // Clear counts as the first drawing of the next frame, so it is enough to drop the patches of
  // the frame just shown.
  device_->Clear(kBackground);
  EXPECT_TRUE(device_->KeptUnderDraws().empty()) << "keeping ends with the frame";
}

// One frame of a scene under a cursor: the scene is a picture drawn over a
// clear, the cursor is kept over.
struct KeptFrame {
  // By default the 20 x 20 picture covers 4 to 23 both ways and the 8 x 8 cursor covers x 14 to 21
  // and y 10 to 17, wholly on the picture. Changes to the picture therefore show under the cursor.
  // A table entry that sets one member leaves the others at these values.
  Vec3 picture{4, 4, 0};
  Color tint = 0xFFFFFFFF;
  Vec3 cursor{14, 10, 0};
  bool repaint = false;    // the picture's pixels are uploaded anew first
  bool clearOnly = false;  // the scene is the clear alone
};

// `changed` is the frame drawn after several steady ones, and `readsAgain` tells whether it must
// cost one more read of the pixels under the cursor.
struct KeptCase {
  const char* name;
  KeptFrame changed;
  bool readsAgain;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class SdlKeptReadTest : public SdlDeviceTest, public ::testing::WithParamInterface<KeptCase> {
 protected:
  // Draws the frame and answers what the scene alone looked like.
  std::vector<uint32_t> Draw(Texture& picture, Texture& cursor, const KeptFrame& frame) {
    // The upload changes the texels while the draw calls that follow stay identical, so comparing
    // calls alone would miss it. The fill's blue of 0x99 differs from the pattern's constant 0x33,
    // so each texel really changes.
    if (frame.repaint) {
      std::vector<uint32_t> pixels(static_cast<size_t>(picture.Width()) * picture.Height(), 0xFF336699);
      EXPECT_TRUE(picture.Upload(picture.Bounds(), pixels.data(), picture.Width() * 4));
    }
    const IntRect area{0, 0, 48, 48};
    device_->SetClipRect(&area);
    device_->Clear(kBackground);
    Sprite& sprite = device_->GetSprite();
    sprite.Begin(SpriteMode::Alpha);
    if (!frame.clearOnly) {
      EXPECT_TRUE(sprite.Draw(picture, nullptr, frame.picture, frame.tint));
    }
    device_->SetClipRect(nullptr);
    // The scene has to be read before the cursor is drawn over it. It is the reference against
    // which the kept pixels are checked later.
    const std::vector<uint32_t> scene = Screen();
    device_->KeepUnderDraws(&area);
    EXPECT_TRUE(sprite.Draw(cursor, nullptr, frame.cursor, 0xFFFFFFFF));
    sprite.End();
    return scene;
  }
};

TEST_P(SdlKeptReadTest, ReadsAgainOnlyWhatCanHaveChanged) {
  auto picture = MakeTexture({20, 20});
  auto cursor = MakeSolid({8, 8}, 0x80FF0000);
  const KeptFrame steady;
  // The second frame learns what lands under the cursor, the third finds it the same.
  for (int frame = 0; frame < 3; ++frame) {
    Draw(*picture, *cursor, steady);
    ASSERT_TRUE(device_->Present());
  }
  // The counter is compared relative to this point, as the warm-up frames are free to read.
  const uint64_t reads = device_->KeptReads();
  Draw(*picture, *cursor, steady);
  EXPECT_EQ(device_->KeptReads(), reads) << "an unchanged frame reads nothing";
  ASSERT_TRUE(device_->Present());

  // An unchanged frame takes the pixels over from the frame before: no copy.
  ASSERT_EQ(device_->KeptUnderDraws().size(), 1u);
  // The address serves as identity: if the next unchanged frame shows the same one, the buffer was
  // handed over and not copied. It is only compared, never read through.
  const uint32_t* keptBefore = device_->KeptUnderDraws()[0].pixels.data();
  const std::vector<uint32_t> scene = Draw(*picture, *cursor, GetParam().changed);
  EXPECT_EQ(device_->KeptReads(), reads + (GetParam().readsAgain ? 1 : 0));
  if (!GetParam().readsAgain) {
    ASSERT_EQ(device_->KeptUnderDraws().size(), 1u);
    EXPECT_EQ(device_->KeptUnderDraws()[0].pixels.data(), keptBefore);
  }
  // Read or not, the kept pixels give back the scene as drawn this frame.
  ASSERT_EQ(device_->KeptUnderDraws().size(), 1u);
  // Guards against saving a read wrongly: stale pixels laid back over the frame would not match
  // the scene just drawn.
  EXPECT_EQ(TakeAway(Screen(), device_->KeptUnderDraws()), scene);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdlKeptReadTest,
    ::testing::Values(KeptCase{"the same", {}, false},
                      KeptCase{"cursor moved", {.cursor = {15, 10, 0}}, true},
                      KeptCase{"picture moved under the cursor", {.picture = {5, 4, 0}}, true},
                      KeptCase{"picture tinted", {.tint = 0x80FFFFFF}, true},
                      KeptCase{"same calls, new pixels", {.repaint = true}, true},
                      KeptCase{"picture gone", {.clearOnly = true}, true}),
    [](const ::testing::TestParamInfo<KeptCase>& param) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "cursor moved" becomes
      // "cursor_moved". The cast is needed because isalnum is undefined for negative char values.
      for (const char* c = param.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST_F(SdlDeviceTest, DrawingAwayFromTheKeptPixelsDoesNotReadThemAgain) {
  auto picture = MakeTexture({20, 20});
  auto cursor = MakeSolid({8, 8}, 0x80FF0000);
  const IntRect area{0, 0, 64, 64};
  Sprite& sprite = device_->GetSprite();
  // Draws one whole frame with the second picture at x = `far`. That picture covers rows 40 to 59
  // and the cursor rows 10 to 17, so they never meet. The ASSERT at the end leaves the lambda
  // only, not the test.
  auto frame = [&](float far) {
    device_->Clear(kBackground);
    sprite.Begin(SpriteMode::Alpha);
    EXPECT_TRUE(sprite.Draw(*picture, nullptr, {4, 4, 0}, 0xFFFFFFFF));
    EXPECT_TRUE(sprite.Draw(*picture, nullptr, {far, 40, 0}, 0xFFFFFFFF));  // never under the cursor
    device_->KeepUnderDraws(&area);
    EXPECT_TRUE(sprite.Draw(*cursor, nullptr, {10, 10, 0}, 0xFFFFFFFF));
    sprite.End();
    ASSERT_TRUE(device_->Present());
  };
  frame(30);
  frame(31);
  const uint64_t reads = device_->KeptReads();
  // Each frame differs from the one before in its far picture, but not beneath the cursor.
  // Treating any changed call as a reason to read would raise the counter eight times here.
  for (float far = 32; far < 40; ++far) frame(far);
  EXPECT_EQ(device_->KeptReads(), reads);
  // A reset forgets what was kept: the next frames read again.
  ASSERT_TRUE(device_->Reset());
  frame(40);
  EXPECT_EQ(device_->KeptReads(), reads + 1);
}

// The vertices lie at 100 to 112, beyond the 64 pixel target, and the transform moves them to 8 to
// 20, under the cursor at 12 to 19. Judging the overlap by the untransformed positions would miss
// the later change of colour.
TEST_F(SdlDeviceTest, TrianglesMovedUnderTheKeptPixelsByTheirTransformAreSeen) {
  auto cursor = MakeSolid({8, 8}, 0x80FF0000);
  const IntRect area{0, 0, 64, 64};
  Sprite& sprite = device_->GetSprite();
  // A square far off the target, brought under the cursor by the transform.
  const uint16_t pattern[6] = {0, 1, 2, 2, 1, 3};
  auto frame = [&](Color color) {
    // The texture coordinates are left out and so are zero; with a null texture, the vertex colour
    // alone makes the picture.
    const TexturedVertex square[4] = {
        {100, 100, 0, color}, {112, 100, 0, color}, {100, 112, 0, color}, {112, 112, 0, color}};
    device_->Clear(kBackground);
    EXPECT_TRUE(device_->DrawIndexedTriangles(nullptr, square, 0, pattern, MatrixTranslation(-92, -92, 0)));
    const std::vector<uint32_t> scene = Screen();
    device_->KeepUnderDraws(&area);
    sprite.Begin(SpriteMode::Alpha);
    EXPECT_TRUE(sprite.Draw(*cursor, nullptr, {12, 12, 0}, 0xFFFFFFFF));
    sprite.End();
    EXPECT_EQ(TakeAway(Screen(), device_->KeptUnderDraws()), scene);
    EXPECT_TRUE(device_->Present());
  };
  for (int i = 0; i < 3; ++i) frame(0xFF00FF00);
  const uint64_t reads = device_->KeptReads();
  frame(0xFF00FF00);
  EXPECT_EQ(device_->KeptReads(), reads);
  // Position, transform and indices repeat, and only the vertex colour differs. That alone has to
  // cause exactly one new read.
  frame(0xFFFFFF00);
  EXPECT_EQ(device_->KeptReads(), reads + 1);
}

TEST_F(SdlDeviceTest, OutlineLightsEachBorderPixelOnce) {
  // Half transparent: a pixel lit twice would come out darker.
  const Color c = 0x80FFFFFF;
  // Five points make four lines, and the last point repeats the first to close the box.
  // Neighbouring lines share their corner pixel, which must still be blended once: 0x80 in red and
  // green, where blending twice would give about 0xC0.
  const ColoredVertex strip[5] = {{10, 12, c}, {30, 12, c}, {30, 20, c}, {10, 20, c}, {10, 12, c}};
  ASSERT_TRUE(device_->DrawPrimitives(PrimitiveType::LineStrip, strip, 4));
  const auto pixels = Screen();
  int wrong = 0;
  for (int32_t y = 0; y < kScreen.height; ++y)
    for (int32_t x = 0; x < kScreen.width; ++x) {
      // Both ends count here, unlike in a filled rectangle: the lines light x = 30 and y = 20
      // themselves.
      const bool inBox = x >= 10 && x <= 30 && y >= 12 && y <= 20;
      const bool border = inBox && (x == 10 || x == 30 || y == 12 || y == 20);
      // Both branches must have the same type, so the plain comparison is wrapped in an
      // AssertionResult. The border allows for blend rounding, while everything else must be the
      // exact background.
      const auto fine = border ? ColorNear(At(pixels, x, y), 0xFF8080FF, 2)
                               : ::testing::AssertionResult(At(pixels, x, y) == kBackground);
      if (!fine && wrong++ < 3) ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << At(pixels, x, y);
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SdlDeviceTest, PrimitiveColoursInterpolate) {
  // The line runs to x = 64, one past the last pixel, so brightness at x is about x / 64 of full:
  // about 8 at x = 2, 128 at x = 32 and 247 at x = 62.
  const ColoredVertex line[2] = {{0, 5, 0xFF000000}, {64, 5, 0xFFFFFFFF}};
  ASSERT_TRUE(device_->DrawPrimitives(PrimitiveType::LineList, line, 1));
  const auto pixels = Screen();
  EXPECT_LT(ColorRed(At(pixels, 2, 5)), 0x20u);
  EXPECT_TRUE(ColorNear(At(pixels, 32, 5), 0xFF808080, 8));
  EXPECT_GT(ColorRed(At(pixels, 62, 5)), 0xE0u);
}

TEST_F(SdlDeviceTest, IndexedTrianglesUseTheBaseVertexAndTheTransform) {
  auto texture = MakeSolid({4, 4}, 0xFFFFFFFF);
  // Two unit quads centred on the origin, as particles lay them out; only
  // the second (base vertex 4) is drawn, tinted green.
  std::vector<TexturedVertex> vertices;
  // Vertices 0 to 3 are red and 4 to 7 green. The indices below run from 0 to 3, so the colour on
  // screen shows whether the base vertex of 4 was added.
  for (Color color : {0xFFFF0000u, 0xFF00FF00u}) {
    vertices.push_back({-0.5f, 0.5f, 0, color, 0, 0});
    vertices.push_back({0.5f, 0.5f, 0, color, 1, 0});
    vertices.push_back({-0.5f, -0.5f, 0, color, 0, 1});
    vertices.push_back({0.5f, -0.5f, 0, color, 1, 1});
  }
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  // Scales first and moves after, so the corners at -0.5 and 0.5 land on 27 and 37. Hence (28, 35)
  // is inside, while row 26 and column 38 are outside.
  const Matrix toPixels = MatrixMultiply(MatrixScaling(10, 10, 1), MatrixTranslation(32, 32, 0));
  ASSERT_TRUE(device_->DrawIndexedTriangles(texture.get(), vertices, 4, indices, toPixels));
  const auto pixels = Screen();
  EXPECT_EQ(At(pixels, 32, 32), 0xFF00FF00u);
  EXPECT_EQ(At(pixels, 28, 35), 0xFF00FF00u);
  EXPECT_EQ(At(pixels, 32, 26), kBackground);
  EXPECT_EQ(At(pixels, 38, 32), kBackground);

  Matrix behind = toPixels;
  // A negative w places the corners behind the viewer. The call still returns true and leaves the
  // screen alone, in contrast to a sprite with w = 0, whose Draw returns false.
  behind.m[3][3] = -1;
  EXPECT_TRUE(device_->DrawIndexedTriangles(texture.get(), vertices, 0, indices, behind));
  EXPECT_EQ(Screen(), pixels) << "triangles behind the viewer are left out";
}

TEST_F(SdlDeviceTest, StretchRectScalesWithoutBlending) {
  auto texture = device_->CreateTexture({2, 2}, Pool::Managed);
  const uint32_t pixels[4] = {0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  ASSERT_TRUE(texture->Upload(texture->Bounds(), pixels, 8));
  // Each texel grows to a 4 x 4 block, so the blocks meet between 11 and 12: (15, 11) shows texel
  // (1, 0) and (11, 15) shows texel (0, 1). The first texel has alpha 0; blending would leave the
  // blue background in its place.
  ASSERT_TRUE(device_->StretchRect(*texture, {0, 0, 2, 2}, {8, 8, 16, 16}, Filter::Point));
  const auto screen = Screen();
  EXPECT_EQ(At(screen, 8, 8), 0x00FF0000u) << "copied, not blended";
  EXPECT_EQ(At(screen, 15, 11), 0xFF00FF00u);
  EXPECT_EQ(At(screen, 11, 15), 0xFF0000FFu);
  EXPECT_EQ(At(screen, 15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(At(screen, 16, 16), kBackground);
}

// The system's reset events reach the device through SDL's queue.
class SdlDeviceLossTest : public SdlDeviceTest {
 protected:
  void SetUp() override {
    // The event subsystem has to be up before events can be pushed, and it is started before the
    // device is made. TearDown undoes this in the opposite order.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SdlDeviceTest::SetUp();
  }
  void TearDown() override {
    // The device is destroyed here, before the event subsystem goes down. Left to the fixture's
    // destructor, it would outlive that subsystem.
    device_.reset();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  void Push(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    // The event is taken out of the queue at once, so the device must have noticed it while it was
    // being pushed. A device that looked for it in the queue later would find nothing.
    SDL_FlushEvent(type);
  }

  // Draws the texture at the origin and reads its first pixel back.
  Color Drawn(const Texture& texture) {
    device_->Clear(kBackground);
    // Opaque mode writes the texel together with its alpha, so a texture whose pixels were dropped
    // reads back as 0 and not as the background.
    device_->GetSprite().Begin(SpriteMode::Opaque);
    EXPECT_TRUE(device_->GetSprite().Draw(texture, nullptr, {0, 0, 0}, 0xFFFFFFFF));
    device_->GetSprite().End();
    return Screen()[0];
  }
};

TEST(SdlWindowDevice, TriesOpenGlFirstUnlessTheRenderDriverHintChoosesAnother) {
  // A driver chosen from outside would decide the answer in place of the hints set below, so the
  // test is skipped. An empty hint counts as no choice, as the table expects.
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) GTEST_SKIP() << "SDL_RENDER_DRIVER is set outside";
  struct Case {
    const char* hint;
    bool openGl;
  } cases[] = {{nullptr, true}, {"", true}, {"opengl", true}, {"software", false}, {"opengles2", false}};
  for (const Case& c : cases) {
    if (c.hint) SDL_SetHint(SDL_HINT_RENDER_DRIVER, c.hint);
    EXPECT_EQ(WindowDeviceTriesOpenGl(), c.openGl) << (c.hint ? c.hint : "no hint");
    // Puts the hint back to its default so that one case can't influence the next, nor the tests
    // that run later.
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
}

TEST_F(SdlDeviceLossTest, TargetsResetNeedsAResetThatDropsDefaultPixels) {
  auto managed = MakeSolid({2, 2}, 0xFF112233);
  auto dropped = device_->CreateTexture({2, 2}, Pool::Default);
  const std::vector<uint32_t> pixels(4, 0xFF445566);
  ASSERT_TRUE(dropped->Upload(dropped->Bounds(), pixels.data(), 8));

  Push(SDL_RENDER_TARGETS_RESET);
  EXPECT_TRUE(device_->NeedsReset());
  // Present must refuse while a reset is pending, and succeed again after Reset, as the last line
  // checks.
  EXPECT_FALSE(device_->Present());
  ASSERT_TRUE(device_->Reset());
  EXPECT_FALSE(device_->NeedsReset());
  EXPECT_EQ(Drawn(*managed), 0xFF112233u);
  // The texture object outlives the reset and can still be drawn, but its Default pool pixels are
  // gone and read as 0, alpha included. The Managed one keeps its colour without a new upload.
  EXPECT_EQ(Drawn(*dropped), 0u);
  EXPECT_TRUE(device_->Present());
}

TEST_F(SdlDeviceLossTest, DeviceResetRebuildsManagedTexturesFromMemory) {
  auto managed = MakeSolid({2, 2}, 0xFF112233);
  auto target = device_->CreateRenderTarget({2, 2});
  Push(SDL_RENDER_DEVICE_RESET);
  ASSERT_TRUE(device_->NeedsReset());
  ASSERT_TRUE(device_->Reset());
  EXPECT_EQ(Drawn(*managed), 0xFF112233u);
  // The target made before the event must be usable again through the same object. It is cleared
  // anew before reading, as nothing here expects its old pixels back; index 3 is the last pixel of
  // the 2 x 2 target.
  ASSERT_TRUE(device_->SetRenderTarget(target.get()));
  device_->Clear(0xFF00FF00);
  EXPECT_EQ(Screen(target.get())[3], 0xFF00FF00u);
}

}  // namespace
}  // namespace platform::gfx
