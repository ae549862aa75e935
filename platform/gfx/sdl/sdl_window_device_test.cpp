// The device in a real window with SDL's OpenGL renderer. Runs where there is
// an X display and SDL_VIDEODRIVER=x11 (ctest starts it under Xvfb), and on
// SDL's offscreen driver (ctest runs it there too); skipped elsewhere.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/sdl/sdl_device.h"
#include "platform/window/window.h"

namespace platform::gfx {
namespace {

constexpr Size kWindow{64, 48};

class SdlWindowDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool x11 = std::getenv("DISPLAY") && driver && std::strcmp(driver, "x11") == 0;
    if (!x11 && !(driver && std::strcmp(driver, "offscreen") == 0))
      GTEST_SKIP() << "needs an X display and SDL_VIDEODRIVER=x11, or SDL_VIDEODRIVER=offscreen";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("device test", 0, 0, kWindow.width, kWindow.height, SDL_WINDOW_OPENGL);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    std::string error;
    device_ = CreateWindowDevice(window_, false, &error);
    ASSERT_TRUE(device_) << error;
    if (device_->Description() != "opengl") GTEST_SKIP() << "no OpenGL renderer: " << device_->Description();
  }

  // The video subsystem stays up for the program's life: shutting it down
  // unloads the GL driver, whose allocations would then count as leaks.
  void TearDown() override {
    device_.reset();
    if (window_) SDL_DestroyWindow(window_);
  }

  std::unique_ptr<Texture> MakeSolid(Size size, Color color) {
    auto texture = device_->CreateTexture(size, Pool::Managed);
    const std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height, color);
    EXPECT_TRUE(texture->Upload(texture->Bounds(), pixels.data(), size.width * 4));
    return texture;
  }

  // One frame: the whole window in `background` and a square of `square` at (8, 8).
  void DrawFrame(Color background, Color square) {
    device_->Clear(background);
    auto texture = MakeSolid({16, 16}, square);
    device_->GetSprite().Begin(SpriteMode::Opaque);
    ASSERT_TRUE(device_->GetSprite().Draw(*texture, nullptr, {8, 8, 0}, 0xFFFFFFFF));
    device_->GetSprite().End();
  }

  static uint32_t At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
    return pixels[static_cast<size_t>(y) * kWindow.width + x];
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Device> device_;
};

TEST_F(SdlWindowDeviceTest, PresentedFrameIsReadableUntilTheNextDraws) {
  std::vector<uint32_t> frame;
  Size size;
  ASSERT_TRUE(device_->ReadPresentedFrame(frame, size));
  EXPECT_EQ(frame, std::vector<uint32_t>(size_t(kWindow.width) * kWindow.height, 0xFF000000u))
      << "black before the first present";

  struct Case {
    int32_t x, y;
    Color shown;
  } cases[] = {{0, 0, 0xFF102030}, {8, 8, 0xFFC08040}, {23, 23, 0xFFC08040}, {24, 24, 0xFF102030}, {63, 47, 0xFF102030}};
  DrawFrame(0xFF102030, 0xFFC08040);
  ASSERT_TRUE(device_->Present());
  // Twice: a read leaves the frame as it was.
  for (int read = 0; read < 2; ++read) {
    ASSERT_TRUE(device_->ReadPresentedFrame(frame, size));
    ASSERT_EQ(size, kWindow);
    std::vector<uint32_t> back;
    ASSERT_TRUE(device_->ReadPixels(nullptr, {0, 0, kWindow.width, kWindow.height}, back));
    for (const Case& c : cases) {
      EXPECT_EQ(At(frame, c.x, c.y), c.shown) << c.x << ", " << c.y;
      EXPECT_EQ(At(back, c.x, c.y), c.shown) << "nothing drawn since: the back buffer is the frame shown";
    }
  }

  // The next frame draws: its pixels are what the back buffer holds, and the
  // presented frame is either still the one shown or not given at all.
  DrawFrame(0xFF405060, 0xFF00FF00);
  std::vector<uint32_t> back;
  ASSERT_TRUE(device_->ReadPixels(nullptr, {0, 0, kWindow.width, kWindow.height}, back));
  EXPECT_EQ(At(back, 0, 0), 0xFF405060u);
  EXPECT_EQ(At(back, 8, 8), 0xFF00FF00u);
  if (device_->ReadPresentedFrame(frame, size)) {
    for (const Case& c : cases) EXPECT_EQ(At(frame, c.x, c.y), c.shown) << c.x << ", " << c.y;
  }
}

// The game's window, made for the renderer that draws into it: OpenGL from
// the start, so SDL need not make it again, and drawn into at once.
TEST_F(SdlWindowDeviceTest, AWindowMadeForOpenGlTakesTheOpenGlRendererAsItIs) {
  ASSERT_TRUE(WindowDeviceTriesOpenGl());
  std::string error;
  auto window = Window::Create("made for OpenGL", false, {0, 0, kWindow.width, kWindow.height}, &error, true);
  ASSERT_TRUE(window) << error;
  EXPECT_NE(SDL_GetWindowFlags(window->SdlWindow()) & SDL_WINDOW_OPENGL, 0u);
  auto device = CreateWindowDevice(window->SdlWindow(), false, &error);
  ASSERT_TRUE(device) << error;
  EXPECT_EQ(device->Description(), "opengl");
  device->Clear(0xFF204060);
  ASSERT_TRUE(device->Present());
  std::vector<uint32_t> frame;
  Size size;
  ASSERT_TRUE(device->ReadPresentedFrame(frame, size));
  ASSERT_EQ(size, kWindow);
  EXPECT_EQ(frame.front(), 0xFF204060u);
  EXPECT_EQ(frame.back(), 0xFF204060u);
}

TEST_F(SdlWindowDeviceTest, ClipKeepsClearAndSpritesInsideAndGoesWithTheTarget) {
  device_->Clear(0xFF000000);
  const IntRect clip{4, 4, 20, 12};
  device_->SetClipRect(&clip);
  device_->Clear(0xFFFFFFFF);
  auto texture = MakeSolid({32, 32}, 0xFF0000FF);
  device_->GetSprite().Begin(SpriteMode::Opaque);
  ASSERT_TRUE(device_->GetSprite().Draw(*texture, nullptr, {10, 0, 0}, 0xFFFFFFFF));
  // A render target and back: the clip stays behind.
  auto target = device_->CreateRenderTarget({4, 4});
  ASSERT_TRUE(device_->SetRenderTarget(target.get()));
  ASSERT_TRUE(device_->SetRenderTarget(nullptr));
  EXPECT_EQ(device_->ClipRect(), nullptr);
  ASSERT_TRUE(device_->GetSprite().Draw(*texture, nullptr, {40, 30, 0}, 0xFFFFFFFF));
  device_->GetSprite().End();

  std::vector<uint32_t> pixels;
  ASSERT_TRUE(device_->ReadPixels(nullptr, {0, 0, kWindow.width, kWindow.height}, pixels));
  struct Case {
    int32_t x, y;
    Color expected;
  } cases[] = {{3, 4, 0xFF000000},  {4, 4, 0xFFFFFFFF},  {9, 11, 0xFFFFFFFF}, {10, 4, 0xFF0000FF},
               {19, 11, 0xFF0000FF}, {20, 11, 0xFF000000}, {19, 12, 0xFF000000}, {30, 20, 0xFF000000},
               {40, 30, 0xFF0000FF}, {63, 47, 0xFF0000FF}};
  for (const Case& c : cases) EXPECT_EQ(At(pixels, c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(SdlWindowDeviceTest, OneTextureDrawnScaledAndTexelForPixelSamplesEachAsItAsks) {
  // A checkerboard of 1-texel squares: nearest and linear sampling differ
  // wherever a draw scales it.
  auto texture = device_->CreateTexture({8, 8}, Pool::Managed);
  std::vector<uint32_t> texels;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) texels.push_back((x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  ASSERT_TRUE(texture->Upload(texture->Bounds(), texels.data(), 32));
  device_->SetTextureFilter(Filter::Linear);
  Sprite& sprite = device_->GetSprite();
  const Matrix twice = MatrixScaling(2.5f, 2.5f, 1);
  auto scaled = [&](float x) {
    sprite.SetTransform(MatrixMultiply(twice, MatrixTranslation(x, 2, 0)));
    ASSERT_TRUE(sprite.Draw(*texture, nullptr, {0, 0, 0}, 0xFFFFFFFF));
  };
  auto read = [&] {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(device_->ReadPixels(nullptr, {0, 0, kWindow.width, kWindow.height}, pixels));
    return pixels;
  };

  // Each way alone.
  device_->Clear(0xFF000080);
  sprite.Begin(SpriteMode::Opaque);
  scaled(2);
  scaled(42);
  sprite.End();
  const std::vector<uint32_t> scaledAlone = read();
  device_->Clear(0xFF000080);
  sprite.Begin(SpriteMode::Opaque);
  sprite.SetTransform(MatrixIdentity());
  ASSERT_TRUE(sprite.Draw(*texture, nullptr, {26, 30, 0}, 0xFFFFFFFF));
  sprite.End();
  const std::vector<uint32_t> plainAlone = read();

  // Interleaved in one frame: scaled, texel for pixel, scaled again.
  device_->Clear(0xFF000080);
  sprite.Begin(SpriteMode::Opaque);
  scaled(2);
  sprite.SetTransform(MatrixIdentity());
  ASSERT_TRUE(sprite.Draw(*texture, nullptr, {26, 30, 0}, 0xFFFFFFFF));
  scaled(42);
  sprite.End();
  sprite.SetTransform(MatrixIdentity());
  const std::vector<uint32_t> mixed = read();
  int wrong = 0;
  for (int32_t y = 0; y < kWindow.height; ++y)
    for (int32_t x = 0; x < kWindow.width; ++x) {
      const bool plain = x >= 26 && x < 34 && y >= 30 && y < 38;
      const uint32_t expected = At(plain ? plainAlone : scaledAlone, x, y);
      if (At(mixed, x, y) != expected && wrong++ < 5)
        ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex << At(mixed, x, y) << " instead of " << expected;
    }
  EXPECT_EQ(wrong, 0);
  // The plain draw put each texel on one pixel.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(At(mixed, 26 + x, 30 + y), texels[size_t(y) * 8 + x]) << x << ", " << y;
}

// A half-transparent 2x2 picture of four colours (top-left, top-right,
// bottom-left, bottom-right) over `background`, as the device must blend it.
Color BlendHalf(Color texel, Color background) {
  Color out = 0xFF000000;
  for (int shift : {16, 8, 0}) {
    const int s = (texel >> shift) & 0xFF, d = (background >> shift) & 0xFF;
    out |= static_cast<Color>((s * 0x80 + d * 0x7F + 127) / 255) << shift;
  }
  return out;
}

bool Near(Color a, Color b) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
  return true;
}

TEST_F(SdlWindowDeviceTest, IndexedTrianglesLandAsAskedAndLeaveTheRendererAsItWas) {
  constexpr Color kTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  constexpr Color kBackground = 0xFF000080;
  auto picture = device_->CreateTexture({2, 2}, Pool::Managed);
  ASSERT_TRUE(picture->Upload(picture->Bounds(), kTexels, 8));
  auto green = MakeSolid({4, 4}, 0xFF00FF00);
  // Two quads, the second reached through the base vertex: corners 0 and 1
  // at the top, as a space whose y points up gives them, then corners at
  // the bottom first, as a space whose y points down does.
  const Color half = 0x80FFFFFF;
  const TexturedVertex quads[8] = {
      {8, 8, 0, half, 0, 0},   {24, 8, 0, half, 1, 0},  {8, 24, 0, half, 0, 1},  {24, 24, 0, half, 1, 1},
      {30, 24, 0, half, 0, 1}, {46, 24, 0, half, 1, 1}, {30, 8, 0, half, 0, 0},  {46, 8, 0, half, 1, 0},
  };
  const uint16_t pattern[6] = {0, 1, 2, 2, 1, 3};
  auto drawQuads = [&](const Matrix& transform) {
    ASSERT_TRUE(device_->DrawIndexedTriangles(picture.get(), quads, 0, pattern, transform));
    ASSERT_TRUE(device_->DrawIndexedTriangles(picture.get(), quads, 4, pattern, transform));
  };

  device_->Clear(kBackground);
  drawQuads(MatrixIdentity());
  // SDL's own drawing goes on as before: a sprite, untextured triangles.
  device_->GetSprite().Begin(SpriteMode::Opaque);
  ASSERT_TRUE(device_->GetSprite().Draw(*green, nullptr, {52, 8, 0}, 0xFFFFFFFF));
  device_->GetSprite().End();
  const TexturedVertex plain[4] = {{52, 30, 0, 0xFFFF0000}, {60, 30, 0, 0xFFFF0000}, {52, 38, 0, 0xFFFF0000},
                                   {60, 38, 0, 0xFFFF0000}};
  ASSERT_TRUE(device_->DrawIndexedTriangles(nullptr, plain, 0, pattern, MatrixIdentity()));

  std::vector<uint32_t> pixels;
  ASSERT_TRUE(device_->ReadPixels(nullptr, {0, 0, kWindow.width, kWindow.height}, pixels));
  struct Case {
    int32_t x, y;
    Color expected;
  } cases[] = {{8, 8, BlendHalf(kTexels[0], kBackground)},   {23, 8, BlendHalf(kTexels[1], kBackground)},
               {8, 23, BlendHalf(kTexels[2], kBackground)},  {23, 23, BlendHalf(kTexels[3], kBackground)},
               {30, 8, BlendHalf(kTexels[0], kBackground)},  {45, 8, BlendHalf(kTexels[1], kBackground)},
               {30, 23, BlendHalf(kTexels[2], kBackground)}, {45, 23, BlendHalf(kTexels[3], kBackground)},
               {7, 8, kBackground},                          {24, 24, kBackground},
               {52, 8, 0xFF00FF00},                          {55, 11, 0xFF00FF00},
               {56, 8, kBackground},                         {52, 30, 0xFFFF0000},
               {59, 37, 0xFFFF0000},                         {60, 38, kBackground}};
  for (const Case& c : cases)
    EXPECT_TRUE(Near(At(pixels, c.x, c.y), c.expected))
        << c.x << ", " << c.y << ": " << std::hex << At(pixels, c.x, c.y) << " instead of " << c.expected;

  // Into a render target, whose rows SDL's OpenGL renderer keeps the other way up.
  auto target = device_->CreateRenderTarget({kWindow.width, kWindow.height});
  ASSERT_TRUE(device_->SetRenderTarget(target.get()));
  device_->Clear(kBackground);
  drawQuads(MatrixTranslation(0, 10, 0));
  ASSERT_TRUE(device_->SetRenderTarget(nullptr));
  ASSERT_TRUE(device_->ReadPixels(target.get(), {0, 0, kWindow.width, kWindow.height}, pixels));
  for (const Case& c : cases) {
    if (c.x >= 48) continue;
    EXPECT_TRUE(Near(At(pixels, c.x, c.y + 10), c.expected))
        << "target " << c.x << ", " << c.y + 10 << ": " << std::hex << At(pixels, c.x, c.y + 10);
  }
}

TEST_F(SdlWindowDeviceTest, ABatchAfterAClipOrATargetOfItsOwnFollowsIt) {
  // Batches of one texture one after the other share the renderer's state;
  // a clip or a target set between two of them must still take hold.
  constexpr Color kBackground = 0xFF000080, kRed = 0xFFFF0000;
  auto red = MakeSolid({2, 2}, kRed);
  auto target = device_->CreateRenderTarget({kWindow.width, kWindow.height});
  const TexturedVertex quads[8] = {
      {8, 8, 0, 0xFFFFFFFF, 0, 0},  {24, 8, 0, 0xFFFFFFFF, 1, 0},  {8, 24, 0, 0xFFFFFFFF, 0, 1},
      {24, 24, 0, 0xFFFFFFFF, 1, 1}, {30, 8, 0, 0xFFFFFFFF, 0, 0}, {46, 8, 0, 0xFFFFFFFF, 1, 0},
      {30, 24, 0, 0xFFFFFFFF, 0, 1}, {46, 24, 0, 0xFFFFFFFF, 1, 1},
  };
  const uint16_t pattern[6] = {0, 1, 2, 2, 1, 3};
  struct Case {
    const char* between;
    bool intoTarget;  // the second batch lands in the target, not the window
    IntRect clip;     // empty: none
  } cases[] = {{"a clip", false, {30, 8, 38, 24}}, {"a target", true, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    ASSERT_TRUE(device_->SetRenderTarget(target.get()));
    device_->Clear(kBackground);
    ASSERT_TRUE(device_->SetRenderTarget(nullptr));
    device_->Clear(kBackground);
    ASSERT_TRUE(device_->DrawIndexedTriangles(red.get(), quads, 0, pattern, MatrixIdentity()));
    if (c.intoTarget) {
      ASSERT_TRUE(device_->SetRenderTarget(target.get()));
    }
    if (c.clip.Width() > 0) device_->SetClipRect(&c.clip);
    ASSERT_TRUE(device_->DrawIndexedTriangles(red.get(), quads, 4, pattern, MatrixIdentity()));
    device_->SetClipRect(nullptr);
    ASSERT_TRUE(device_->SetRenderTarget(nullptr));

    std::vector<uint32_t> window, inTarget;
    ASSERT_TRUE(device_->ReadPixels(nullptr, {0, 0, kWindow.width, kWindow.height}, window));
    ASSERT_TRUE(device_->ReadPixels(target.get(), {0, 0, kWindow.width, kWindow.height}, inTarget));
    const std::vector<uint32_t>& second = c.intoTarget ? inTarget : window;
    const std::vector<uint32_t>& other = c.intoTarget ? window : inTarget;
    EXPECT_EQ(At(window, 8, 8), kRed) << "the first batch";
    EXPECT_EQ(At(second, 30, 8), kRed);
    EXPECT_EQ(At(second, 37, 23), kRed);
    EXPECT_EQ(At(second, 45, 23), c.clip.Width() > 0 ? kBackground : kRed) << "outside the clip";
    EXPECT_EQ(At(other, 30, 8), kBackground) << "the second batch where it does not belong";
  }
}

TEST_F(SdlWindowDeviceTest, QuadsDrawnTogetherGiveThePixelsOfQuadsDrawnOneByOne) {
  // Glyph-like quads of one picture with half-transparent texels, some
  // overlapping: drawn together they must land as Draw lands each, in order,
  // whatever the device drew with the same picture just before (indexed
  // triangles, which blend, leave the renderer's state for that picture).
  auto picture = device_->CreateTexture({8, 8}, Pool::Managed);
  std::vector<uint32_t> texels;
  for (uint32_t i = 0; i < 64; ++i) texels.push_back((i % 3 ? 0x80000000u : 0xFF000000u) | (i * 0x030507u));
  ASSERT_TRUE(picture->Upload(picture->Bounds(), texels.data(), 32));
  std::vector<SpriteQuad> quads;
  for (int32_t i = 0; i < 40; ++i)
    quads.push_back(
        {{i % 5, i % 3, i % 5 + 3, i % 3 + 5}, {static_cast<float>(i * 3 % 60), static_cast<float>(i % 7 * 6), 0}});
  const TexturedVertex triangle[3] = {
      {0, 0, 0, 0x80FFFFFF, 0, 0}, {30, 0, 0, 0x80FFFFFF, 1, 0}, {0, 30, 0, 0x80FFFFFF, 0, 1}};
  const uint16_t corners[3] = {0, 1, 2};
  Sprite& sprite = device_->GetSprite();
  struct Case {
    const char* what;
    SpriteMode mode;
    Matrix transform;  // a scaled one maps no texel to one pixel
    bool intoTarget;
  } cases[] = {{"alpha", SpriteMode::Alpha, MatrixIdentity(), false},
               {"opaque", SpriteMode::Opaque, MatrixIdentity(), false},
               {"moved", SpriteMode::Alpha, MatrixTranslation(3, 2, 0), false},
               {"scaled", SpriteMode::Alpha, MatrixScaling(1.5f, 1.5f, 1), false},
               {"into a target", SpriteMode::Alpha, MatrixIdentity(), true}};
  auto target = device_->CreateRenderTarget({kWindow.width, kWindow.height});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> frames[2];
    for (int together = 0; together < 2; ++together) {
      if (c.intoTarget) {
        ASSERT_TRUE(device_->SetRenderTarget(target.get()));
      }
      device_->Clear(0xFF204060);
      ASSERT_TRUE(device_->DrawIndexedTriangles(picture.get(), triangle, 0, corners, MatrixIdentity()));
      sprite.SetTransform(c.transform);
      sprite.Begin(c.mode);
      if (together) {
        ASSERT_TRUE(sprite.DrawQuads(*picture, quads, 0xFFFFC0A0));
      } else {
        for (const SpriteQuad& quad : quads)
          ASSERT_TRUE(sprite.Draw(*picture, &quad.source, quad.position, 0xFFFFC0A0));
      }
      sprite.End();
      sprite.SetTransform(MatrixIdentity());
      ASSERT_TRUE(device_->SetRenderTarget(nullptr));
      ASSERT_TRUE(device_->ReadPixels(c.intoTarget ? target.get() : nullptr, {0, 0, kWindow.width, kWindow.height},
                                      frames[together]));
    }
    EXPECT_EQ(frames[1], frames[0]);
  }
}

}  // namespace
}  // namespace platform::gfx
