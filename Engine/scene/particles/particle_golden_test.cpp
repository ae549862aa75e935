// The drawing of particles on the SDL renderer without a window: a 2x2
// picture of four colours on one half-transparent particle, compared pixel by
// pixel with the picture it must give (upright, unmirrored, blended over
// the background by the particle's alpha).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/sdl/sdl_device.h"
#include "scene/particles/particle_emitter.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Size;

constexpr Size kScreen{32, 32};
constexpr Color kBackground = 0xFF000080;
// Top-left, top-right, bottom-left, bottom-right.
constexpr Color kTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
constexpr uint32_t kAlpha = 0x80;

Color Blend(Color source) {
  Color out = 0xFF000000;
  for (int shift : {16, 8, 0}) {
    const double s = (source >> shift) & 0xFF, d = (kBackground >> shift) & 0xFF;
    const double a = kAlpha / 255.0;
    out |= static_cast<Color>(s * a + d * (1 - a) + 0.5) << shift;
  }
  return out;
}

bool Near(Color a, Color b) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
  return true;
}

class ParticleGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    device = platform::gfx::CreateHeadlessDevice(kScreen, &error);
    ASSERT_TRUE(device) << error;
    texture = device->CreateTexture({2, 2}, platform::gfx::Pool::Managed);
    ASSERT_TRUE(texture);
    ASSERT_TRUE(texture->Upload(texture->Bounds(), kTexels, 8));
    device->Clear(kBackground);
  }

  // One particle of 16 x 16 pixels centred at (x, y) of the emitter's space.
  void DrawOne(ParticleEmitter& emitter, float x, float y, const platform::Matrix& view) {
    emitter.Emit(1);
    emitter.Floats("pX")[0] = x;
    emitter.Floats("pY")[0] = y;
    emitter.Matrices("sizeMat")[0] = platform::MatrixScaling(2, 2, 1);
    emitter.Matrices("scaleMat")[0] = platform::MatrixScaling(8, 8, 1);
    emitter.Colors("color")[0] = (kAlpha << 24) | 0xFFFFFF;
    emitter.Simulate(1.0 / 30 + 1e-7);  // moves nothing; builds the quad
    ASSERT_EQ(emitter.Draw(*device, texture.get(), view), 1);
  }

  void ExpectGolden() {
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(device->ReadPixels(nullptr, {0, 0, kScreen.width, kScreen.height}, pixels));
    int wrong = 0;
    for (int32_t y = 0; y < kScreen.height; ++y)
      for (int32_t x = 0; x < kScreen.width; ++x) {
        Color expected = kBackground;
        if (x >= 8 && x < 24 && y >= 8 && y < 24) expected = Blend(kTexels[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)]);
        const Color got = pixels[static_cast<size_t>(y * kScreen.width + x)];
        if (!Near(got, expected) && wrong++ < 8)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got << " instead of " << expected;
      }
    EXPECT_EQ(wrong, 0);
  }

  std::unique_ptr<platform::gfx::Device> device;
  std::unique_ptr<platform::gfx::Texture> texture;
};

TEST_F(ParticleGoldenTest, PixelSpaceShowsThePictureUprightAndBlended) {
  ParticleEmitter emitter{10.0f, 2, 2, 0.0};
  DrawOne(emitter, 16, 16, platform::Matrix{});
  ExpectGolden();
}

TEST_F(ParticleGoldenTest, SpaceWithYUpShowsThePictureUprightAndBlended) {
  ParticleEmitter emitter{10.0f, 2, 2, 0.0};
  emitter.SetYDown(false);
  // y up from the bottom edge: the particle at (16, 16) lands on the same pixels.
  const platform::Matrix view = platform::MatrixMultiply(platform::MatrixScaling(1, -1, 1),
                                                         platform::MatrixTranslation(0, kScreen.height, 0));
  DrawOne(emitter, 16, 16, view);
  ExpectGolden();
}

}  // namespace
