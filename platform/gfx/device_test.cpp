// The rules every backend shares, checked on the recording device.
#include "platform/gfx/device.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/gfx/recording/recording_device.h"

namespace platform::gfx {
namespace {

using recording::RecordingDevice;

// One row of the table below. `limit` is applied first, then a texture of `size` is asked for.
// `pool` goes to CreateTexture only when `renderTarget` is false, but the count of backend
// creations reads it in every row, so a render-target row must not say Scratch.
struct SizeCase {
  const char* name;
  Size limit;  // given to SetMaxTextureSize
  Pool pool;
  bool renderTarget;
  Size size;
  bool accepted;
};

// Failures name the case rather than dump its bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class TextureSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TextureSizeTest, FollowsTheLimitInForce) {
  const SizeCase& c = GetParam();
  // The hardware maximum has unequal sides, so a mix-up of width and height would show: 4096 by
  // 2048 must be accepted, 4096 by 2049 refused.
  RecordingDevice device(RecordingDevice::kDefaultBackBuffer, {4096, 2048});
  device.SetMaxTextureSize(c.limit);
  std::string error;
  auto texture = c.renderTarget ? device.CreateRenderTarget(c.size, &error) : device.CreateTexture(c.size, c.pool, &error);
  EXPECT_EQ(texture != nullptr, c.accepted) << error;
  // A refusal has to leave a reason in `error`, and a success has to leave it empty.
  EXPECT_EQ(error.empty(), c.accepted);
  // Refused sizes reach no backend.
  EXPECT_EQ(device.CallsOf<recording::TextureCreated>().size(), c.accepted && c.pool != Pool::Scratch ? 1u : 0u);
}

// Each row crosses one rule. In ScratchAreaTooLarge both sides equal kLargestSide, but 16384 *
// 16384 is 2^28 pixels, above kLargestArea (2^26). ScratchSideTooLarge has a tiny area, so only
// its side of 16385 can refuse it. A limit of {0, 0} leaves the hardware's in force. The lambda
// makes the row's name part of the test's name, so names must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, TextureSizeTest,
    ::testing::Values(SizeCase{"AtTheLimit", {256, 256}, Pool::Managed, false, {256, 256}, true},
                      SizeCase{"WiderThanTheLimit", {256, 256}, Pool::Managed, false, {257, 256}, false},
                      SizeCase{"TallerThanTheLimit", {256, 256}, Pool::Default, false, {16, 257}, false},
                      SizeCase{"TargetAboveTheLimit", {256, 256}, Pool::Default, true, {300, 10}, false},
                      SizeCase{"ScratchIgnoresTheLimit", {256, 256}, Pool::Scratch, false, {600, 300}, true},
                      SizeCase{"ZeroRestoresTheHardware", {0, 0}, Pool::Managed, false, {4096, 2048}, true},
                      SizeCase{"AboveTheHardwareMeansIt", {8192, 8192}, Pool::Managed, false, {4096, 2049}, false},
                      SizeCase{"EmptySide", {0, 0}, Pool::Managed, false, {0, 5}, false},
                      SizeCase{"NegativeSide", {0, 0}, Pool::Scratch, false, {-1, 5}, false},
                      SizeCase{"ScratchAreaTooLarge", {0, 0}, Pool::Scratch, false, {16384, 16384}, false},
                      SizeCase{"ScratchSideTooLarge", {0, 0}, Pool::Scratch, false, {16385, 1}, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DeviceTest, MaxTextureSizeReportsTheLimitInForce) {
  RecordingDevice device(RecordingDevice::kDefaultBackBuffer, {4096, 2048});
  EXPECT_EQ(device.MaxTextureSize(), (Size{4096, 2048}));
  // Each side is judged by itself: 256 is below 4096 and stays, while 99999 exceeds 2048 and
  // becomes 2048.
  device.SetMaxTextureSize({256, 99999});
  EXPECT_EQ(device.MaxTextureSize(), (Size{256, 2048}));
  EXPECT_EQ(device.HardwareMaxTextureSize(), (Size{4096, 2048}));
}

TEST(DeviceTest, FailedCreationGivesNullAndAReason) {
  RecordingDevice device;
  // The forced failure lasts for one creation, so the second one below succeeds. That one also
  // passes no error string, which callers may leave out.
  device.FailNextCreation();
  std::string error;
  EXPECT_EQ(device.CreateTexture({8, 8}, Pool::Managed, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_NE(device.CreateTexture({8, 8}, Pool::Managed), nullptr);
}

TEST(DeviceTest, LockWritesIntoTheCurrentPixelsAndUnlockSendsTheRectangle) {
  RecordingDevice device;
  auto texture = device.CreateTexture({4, 3}, Pool::Managed);
  const std::vector<uint32_t> all(12, 7);
  // Pitches are in bytes: a row of 4 pixels at 4 bytes each is 16. The 12 values fill all 3 rows.
  ASSERT_TRUE(texture->Upload(texture->Bounds(), all.data(), 16));

  // Right and bottom are exclusive, so this locks columns 1..2 of rows 1..2. The pitch is still
  // that of the whole texture's row, not of the 2 locked columns, and bits[0] is pixel (1, 1).
  const Texture::LockedRect lock = texture->Lock({1, 1, 3, 3});
  ASSERT_NE(lock.bits, nullptr);
  EXPECT_EQ(lock.pitch, 16);
  EXPECT_EQ(lock.bits[0], 7u) << "a lock shows what the texture holds";
  lock.bits[1] = 42;                   // (2, 1)
  lock.bits[lock.pitch / 4] = 43;      // (1, 2)
  EXPECT_EQ(texture->Lock({0, 0, 1, 1}).bits, nullptr) << "one lock at a time";
  EXPECT_FALSE(texture->Upload({0, 0, 1, 1}, all.data(), 4)) << "no upload while locked";
  ASSERT_TRUE(texture->Unlock());
  // The first Unlock ended the lock, so there is nothing left to unlock.
  EXPECT_FALSE(texture->Unlock());

  // Pixels are stored row by row, at y * width + x: (2, 1) is index 6 and (1, 2) is index 9.
  EXPECT_EQ(texture->Pixels()[1 * 4 + 2], 42u);
  EXPECT_EQ(texture->Pixels()[2 * 4 + 1], 43u);
  // The last upload recorded is the one Unlock sent, and it covers the locked rectangle rather
  // than the whole texture.
  EXPECT_EQ(device.CallsOf<recording::TextureUploaded>().back().rect, (IntRect{1, 1, 3, 3}));
}

TEST(DeviceTest, LocksAndUploadsRefuseWhatTheyCannotDo) {
  RecordingDevice device;
  auto texture = device.CreateTexture({4, 4}, Pool::Managed);
  auto target = device.CreateRenderTarget({4, 4});
  const std::vector<uint32_t> pixels(16, 1);
  // A render target has no memory pixels to lock or upload into, which is also why Pixels() is
  // null for it.
  EXPECT_EQ(target->Lock({0, 0, 1, 1}).bits, nullptr);
  EXPECT_FALSE(target->Upload({0, 0, 1, 1}, pixels.data(), 4));
  EXPECT_EQ(target->Pixels(), nullptr);
  EXPECT_EQ(texture->Lock({2, 2, 5, 3}).bits, nullptr) << "beyond the right edge";
  EXPECT_EQ(texture->Lock({2, 2, 2, 3}).bits, nullptr) << "empty";
  // A row of 4 pixels needs 16 bytes, and the pitch gives 8.
  EXPECT_FALSE(texture->Upload({0, 0, 4, 4}, pixels.data(), 8)) << "pitch shorter than a row";
  EXPECT_FALSE(texture->Upload({-1, 0, 1, 1}, pixels.data(), 16));
}

TEST(DeviceTest, ScratchTexturesAreMemoryOnly) {
  RecordingDevice device;
  auto scratch = device.CreateTexture({600, 300}, Pool::Scratch);
  ASSERT_TRUE(scratch);
  const uint32_t pixel = 0xFF102030;
  // The bottom right pixel of the texture, the furthest one an upload can reach.
  ASSERT_TRUE(scratch->Upload({599, 299, 600, 300}, &pixel, 4));
  std::vector<uint32_t> read;
  ASSERT_TRUE(device.ReadPixels(scratch.get(), {599, 299, 600, 300}, read));
  EXPECT_EQ(read, std::vector<uint32_t>{pixel});

  device.GetSprite().Begin(SpriteMode::Opaque);
  EXPECT_FALSE(device.GetSprite().Draw(*scratch, nullptr, {}, 0xFFFFFFFF));
  EXPECT_TRUE(device.Calls().size() == 1) << "only the sprite's begin reached the backend";
}

TEST(DeviceTest, ResetDropsDefaultPoolPixelsAndKeepsTheOthers) {
  RecordingDevice device;
  auto managed = device.CreateTexture({2, 1}, Pool::Managed);
  auto dropped = device.CreateTexture({2, 1}, Pool::Default);
  auto scratch = device.CreateTexture({2, 1}, Pool::Scratch);
  auto target = device.CreateRenderTarget({2, 1});
  const uint32_t pixels[2] = {0xFF0000FF, 0xFF00FF00};
  // The render target is missing here because it refuses uploads; the Clear below gives it its
  // contents. All four textures must hold something other than 0 before the loss, or the zeros
  // read afterwards would prove nothing.
  for (Texture* t : {managed.get(), dropped.get(), scratch.get()}) ASSERT_TRUE(t->Upload(t->Bounds(), pixels, 8));
  device.SetRenderTarget(target.get());
  device.Clear(0xFFFFFFFF);

  EXPECT_FALSE(device.NeedsReset());
  device.SimulateLoss();
  EXPECT_TRUE(device.NeedsReset());
  EXPECT_FALSE(device.Present()) << "nothing is shown while lost";
  EXPECT_TRUE(device.CallsOf<recording::Presented>().empty());
  ASSERT_TRUE(device.Reset());
  EXPECT_FALSE(device.NeedsReset());
  EXPECT_EQ(device.RenderTarget(), nullptr) << "drawing goes to the back buffer after a reset";

  std::vector<uint32_t> read;
  const std::vector<uint32_t> kept(pixels, pixels + 2), zero(2, 0);
  ASSERT_TRUE(device.ReadPixels(managed.get(), managed->Bounds(), read));
  EXPECT_EQ(read, kept);
  ASSERT_TRUE(device.ReadPixels(scratch.get(), scratch->Bounds(), read));
  EXPECT_EQ(read, kept);
  ASSERT_TRUE(device.ReadPixels(dropped.get(), dropped->Bounds(), read));
  EXPECT_EQ(read, zero);
  ASSERT_TRUE(device.ReadPixels(target.get(), target->Bounds(), read));
  EXPECT_EQ(read, zero);
  EXPECT_TRUE(device.Present());
}

TEST(DeviceTest, ResetAdoptsTheWindowsNewSize) {
  RecordingDevice device({800, 600});
  device.SetWindowSize({1920, 1080});
  EXPECT_EQ(device.BackBufferSize(), (Size{800, 600}));
  ASSERT_TRUE(device.Reset());
  EXPECT_EQ(device.BackBufferSize(), (Size{1920, 1080}));
  std::vector<uint32_t> read;
  // The last pixel of the new size, which lies outside the old 800 by 600 back buffer.
  EXPECT_TRUE(device.ReadPixels(nullptr, {1919, 1079, 1920, 1080}, read));
}

TEST(DeviceTest, DestroyingTheCurrentTargetFallsBackToTheBackBuffer) {
  RecordingDevice device;
  auto target = device.CreateRenderTarget({8, 8});
  ASSERT_TRUE(device.SetRenderTarget(target.get()));
  // Taken now, since the texture is gone by the time the recorded calls are compared.
  const uint32_t id = target->Id();
  target.reset();
  EXPECT_EQ(device.RenderTarget(), nullptr);
  const auto& calls = device.Calls();
  ASSERT_GE(calls.size(), 2u);
  // The order matters: the backend is sent to the back buffer (target 0) before the texture is
  // destroyed, so it never destroys the target it is drawing into. The size check above keeps the
  // index from wrapping below 0.
  EXPECT_EQ(std::get<recording::TargetSet>(calls[calls.size() - 2]).target, 0u);
  EXPECT_EQ(std::get<recording::TextureDestroyed>(calls.back()).texture, id);
}

TEST(DeviceTest, SetRenderTargetTakesOnlyItsOwnTargets) {
  RecordingDevice device, other;
  auto texture = device.CreateTexture({8, 8}, Pool::Default);
  auto foreign = other.CreateRenderTarget({8, 8});
  EXPECT_FALSE(device.SetRenderTarget(texture.get()));
  EXPECT_FALSE(device.SetRenderTarget(foreign.get()));
  EXPECT_EQ(device.RenderTarget(), nullptr);
}

TEST(DeviceTest, TexturesOutlivingTheDeviceKeepTheirPixels) {
  // Declared outside the block so that the device is destroyed first and the texture lives on
  // without it.
  std::unique_ptr<Texture> texture;
  {
    RecordingDevice device;
    texture = device.CreateTexture({2, 2}, Pool::Managed);
  }
  const uint32_t pixel = 5;
  EXPECT_TRUE(texture->Upload({1, 1, 2, 2}, &pixel, 4));
  // Pixel (1, 1) of a texture 2 wide is index 1 * 2 + 1 = 3.
  EXPECT_EQ(texture->Pixels()[3], 5u);
}

TEST(DeviceTest, DrawsRefuseWhatCannotBeDrawn) {
  RecordingDevice device, other;
  auto texture = device.CreateTexture({8, 8}, Pool::Managed);
  auto target = device.CreateRenderTarget({8, 8});
  auto foreign = other.CreateTexture({8, 8}, Pool::Managed);
  Sprite& sprite = device.GetSprite();
  sprite.Begin(SpriteMode::Alpha);
  device.SetRenderTarget(target.get());
  EXPECT_FALSE(sprite.Draw(*target, nullptr, {}, 0xFFFFFFFF)) << "into itself";
  EXPECT_FALSE(sprite.Draw(*foreign, nullptr, {}, 0xFFFFFFFF));
  EXPECT_FALSE(device.StretchRect(*target, {0, 0, 8, 8}, {0, 0, 8, 8}, Filter::Point));
  EXPECT_FALSE(device.StretchRect(*texture, {0, 0, 9, 8}, {0, 0, 8, 8}, Filter::Point));
  EXPECT_FALSE(device.StretchRect(*texture, {0, 0, 8, 8}, {0, 0, 0, 8}, Filter::Point));

  // Four vertices are exactly enough for a fan of 2 triangles (2 + 2) or a strip of 3 lines (3 +
  // 1), but not for 2 separate triangles (6) or a strip of 4 lines (5).
  const ColoredVertex v[4] = {};
  EXPECT_FALSE(device.DrawPrimitives(PrimitiveType::TriangleList, v, 2)) << "needs 6 vertices";
  EXPECT_FALSE(device.DrawPrimitives(PrimitiveType::LineStrip, v, 4)) << "needs 5 vertices";
  EXPECT_TRUE(device.DrawPrimitives(PrimitiveType::TriangleFan, v, 2));
  EXPECT_TRUE(device.DrawPrimitives(PrimitiveType::LineStrip, v, 3));
  EXPECT_FALSE(device.DrawPrimitives(PrimitiveType::LineList, v, -1));

  const TexturedVertex tv[4] = {};
  // `fits` reaches index 3, the last of the 4 vertices, so a base vertex of 1 already pushes it to
  // 4. Both indices of `partial` are in range; it is refused because 2 is not a multiple of 3.
  const uint16_t fits[3] = {0, 1, 3}, past[3] = {0, 1, 4}, partial[2] = {0, 1};
  EXPECT_TRUE(device.DrawIndexedTriangles(texture.get(), tv, 0, fits, Matrix{}));
  EXPECT_FALSE(device.DrawIndexedTriangles(texture.get(), tv, 1, fits, Matrix{})) << "base vertex pushes past";
  EXPECT_FALSE(device.DrawIndexedTriangles(texture.get(), tv, 0, past, Matrix{}));
  EXPECT_FALSE(device.DrawIndexedTriangles(texture.get(), tv, -1, fits, Matrix{}));
  EXPECT_FALSE(device.DrawIndexedTriangles(texture.get(), tv, 0, partial, Matrix{}));
  EXPECT_FALSE(device.DrawIndexedTriangles(foreign.get(), tv, 0, fits, Matrix{}));

  // Refused calls never reach the backend: the counts match the two primitive draws and the one
  // triangle draw accepted above.
  EXPECT_EQ(device.CallsOf<recording::SpriteDrawn>().size(), 0u);
  EXPECT_EQ(device.CallsOf<recording::PrimitivesDrawn>().size(), 2u);
  EXPECT_EQ(device.CallsOf<recording::TrianglesDrawn>().size(), 1u);
  EXPECT_EQ(device.CallsOf<recording::RectStretched>().size(), 0u);
}

TEST(DeviceTest, ReadPixelsRefusesRectanglesOutside) {
  RecordingDevice device({10, 10});
  auto texture = device.CreateTexture({4, 4}, Pool::Managed);
  std::vector<uint32_t> read;
  EXPECT_FALSE(device.ReadPixels(nullptr, {0, 0, 11, 10}, read));
  EXPECT_FALSE(device.ReadPixels(texture.get(), {3, 3, 5, 4}, read));
  EXPECT_FALSE(device.ReadPixels(texture.get(), {1, 1, 1, 2}, read));
  // Right and bottom may equal the texture's size, because they are exclusive: this reads the
  // single pixel (3, 3).
  EXPECT_TRUE(device.ReadPixels(texture.get(), {3, 3, 4, 4}, read));
}

}  // namespace
}  // namespace platform::gfx
