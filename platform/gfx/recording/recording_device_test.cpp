/*
 * Checks that a device which logs its calls instead of showing them keeps enough to assert on
 * later. Each test drives the device as a renderer would, then reads back either the log, through
 * Calls for the overall order and CallsOf for the entries of one kind, or pixels, through
 * ReadPixels and ReadPresentedFrame. State set between draws, such as target, filter and
 * transform, is checked through the entries of the later calls that use it. Rectangles are given
 * as left, top, right, bottom.
 */
#include "platform/gfx/recording/recording_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::gfx::recording {
namespace {

TEST(RecordingDeviceTest, RecordsAFrameInOrderWithWhatEachCallAskedFor) {
  RecordingDevice device;
  auto picture = device.CreateTexture({64, 32}, Pool::Managed);
  auto target = device.CreateRenderTarget({100, 50});
  // Stops the test here if either creation failed, since both pointers are dereferenced below.
  ASSERT_TRUE(picture && target);
  const std::vector<uint32_t> row(10, 0xFF123456);
  // The rectangle is 12 - 2 = 10 pixels wide and 4 - 3 = 1 high, so one row of ten 4-byte pixels
  // fills it and the pitch is 40.
  ASSERT_TRUE(picture->Upload({2, 3, 12, 4}, row.data(), 40));

  ASSERT_TRUE(device.SetRenderTarget(target.get()));
  device.Clear(0xFF000000);
  // Leaves no entry of its own; it shows up as the filter of the sprite draw below.
  device.SetTextureFilter(Filter::Linear);
  Sprite& sprite = device.GetSprite();
  const Matrix transform = MatrixMultiply(MatrixScaling(2, 2, 1), MatrixTranslation(10, 20, 0));
  sprite.SetTransform(transform);
  sprite.Begin(SpriteMode::Alpha);
  const IntRect source{4, 5, 20, 25};
  ASSERT_TRUE(sprite.Draw(*picture, &source, {7, 8, 0}, 0x80FFFFFF));
  sprite.End();
  ASSERT_TRUE(device.SetRenderTarget(nullptr));
  const ColoredVertex line[2] = {{1, 2, 0xFFFF0000}, {30, 2, 0xFF00FF00}};
  ASSERT_TRUE(device.DrawPrimitives(PrimitiveType::LineList, line, 1));
  const TexturedVertex quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                                  {1, 0, 0, 0xFFFFFFFF, 1, 0},
                                  {0, 1, 0, 0xFFFFFFFF, 0, 1},
                                  {1, 1, 0, 0xFFFFFFFF, 1, 1}};
  // Two triangles that share the edge between corners 1 and 2.
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  ASSERT_TRUE(device.DrawIndexedTriangles(picture.get(), quad, 0, indices, transform));
  device.SetVerticalSync(true);
  ASSERT_TRUE(device.Present());

  const auto& calls = device.Calls();
  // Taking each index from a default-made entry keeps the list right if the alternatives of
  // RecordedCall are reordered. The filter, transform and vertical sync calls are absent because
  // they add no entry.
  const std::vector<size_t> kinds = {
      RecordedCall(TextureCreated{}).index(), RecordedCall(TextureCreated{}).index(),
      RecordedCall(TextureUploaded{}).index(), RecordedCall(TargetSet{}).index(),
      RecordedCall(Cleared{}).index(),        RecordedCall(SpriteBegun{}).index(),
      RecordedCall(SpriteDrawn{}).index(),    RecordedCall(SpriteEnded{}).index(),
      RecordedCall(TargetSet{}).index(),      RecordedCall(PrimitivesDrawn{}).index(),
      RecordedCall(TrianglesDrawn{}).index(), RecordedCall(Presented{}).index()};
  // Must be fatal: the loop indexes kinds by the length of calls.
  ASSERT_EQ(calls.size(), kinds.size());
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].index(), kinds[i]) << "call " << i;

  const auto created = device.CallsOf<TextureCreated>();
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_EQ(created[0].size, (Size{64, 32}));
  EXPECT_EQ(created[0].pool, Pool::Managed);
  EXPECT_FALSE(created[0].renderTarget);
  EXPECT_EQ(created[1].pool, Pool::Default);
  EXPECT_TRUE(created[1].renderTarget);
  EXPECT_EQ(device.CallsOf<TextureUploaded>()[0].rect, (IntRect{2, 3, 12, 4}));
  EXPECT_EQ(device.CallsOf<Cleared>()[0].target, target->Id());

  const SpriteDrawn draw = device.CallsOf<SpriteDrawn>()[0];
  EXPECT_EQ(draw.target, target->Id());
  EXPECT_EQ(draw.texture, picture->Id());
  EXPECT_EQ(draw.source, source);
  EXPECT_EQ(draw.position.x, 7);
  EXPECT_EQ(draw.position.y, 8);
  EXPECT_TRUE(MatrixBytesEqual(draw.transform, transform));
  EXPECT_EQ(draw.color, 0x80FFFFFFu);
  EXPECT_EQ(draw.filter, Filter::Linear);
  EXPECT_EQ(draw.mode, SpriteMode::Alpha);

  const PrimitivesDrawn lines = device.CallsOf<PrimitivesDrawn>()[0];
  // Id 0 stands for the back buffer, selected by the null target before this draw.
  EXPECT_EQ(lines.target, 0u);
  EXPECT_EQ(lines.type, PrimitiveType::LineList);
  ASSERT_EQ(lines.vertices.size(), 2u);
  EXPECT_EQ(lines.vertices[1].color, 0xFF00FF00u);

  const TrianglesDrawn triangles = device.CallsOf<TrianglesDrawn>()[0];
  EXPECT_EQ(triangles.texture, picture->Id());
  EXPECT_EQ(triangles.indices, std::vector<uint16_t>(indices, indices + 6));
  EXPECT_EQ(triangles.vertices.size(), 4u);
  EXPECT_TRUE(device.CallsOf<Presented>()[0].verticalSync);
}

TEST(RecordingDeviceTest, SpriteSourceIsCutToTheTextureAndThePositionFollows) {
  RecordingDevice device;
  auto texture = device.CreateTexture({16, 16}, Pool::Managed);
  device.GetSprite().Begin(SpriteMode::Opaque);
  // Overhangs the 16x16 texture by 4 on the left, 2 at the top and 4 on the right. The cut source
  // is 0, 0, 16, 10, and the position moves by what was lost at the left and top: 100 + 4 = 104
  // and 200 + 2 = 202.
  const IntRect beyond{-4, -2, 20, 10};
  ASSERT_TRUE(device.GetSprite().Draw(*texture, &beyond, {100, 200, 0}, 0xFFFFFFFF));
  // Starts at x 16, just past the last column, so nothing is left after the cut: the draw returns
  // false and adds no entry.
  const IntRect outside{16, 0, 20, 4};
  EXPECT_FALSE(device.GetSprite().Draw(*texture, &outside, {}, 0xFFFFFFFF));

  const auto draws = device.CallsOf<SpriteDrawn>();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].source, (IntRect{0, 0, 16, 10}));
  EXPECT_EQ(draws[0].position.x, 104);
  EXPECT_EQ(draws[0].position.y, 202);
}

TEST(RecordingDeviceTest, KeepsThePixelsThatNeedNoDrawing) {
  RecordingDevice device({4, 2});
  auto texture = device.CreateTexture({3, 2}, Pool::Default);
  auto target = device.CreateRenderTarget({2, 2});
  const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(texture->Upload(texture->Bounds(), pixels, 12));

  std::vector<uint32_t> read;
  // Takes columns 1 and 2 of both rows; from rows 1, 2, 3 and 4, 5, 6 that gives 2, 3, 5, 6,
  // packed without gaps.
  ASSERT_TRUE(device.ReadPixels(texture.get(), {1, 0, 3, 2}, read));
  EXPECT_EQ(read, (std::vector<uint32_t>{2, 3, 5, 6}));

  device.SetRenderTarget(target.get());
  device.Clear(0xFF00FF00);
  device.SetRenderTarget(nullptr);
  // Clears the back buffer in another colour, so the read below would show it if a clear reached
  // more than the current target.
  device.Clear(0xFF0000FF);
  ASSERT_TRUE(device.ReadPixels(target.get(), target->Bounds(), read));
  EXPECT_EQ(read, std::vector<uint32_t>(4, 0xFF00FF00));

  Size size;
  // The back buffer is already blue here, but nothing has been presented yet.
  ASSERT_TRUE(device.ReadPresentedFrame(read, size));
  EXPECT_EQ(read, std::vector<uint32_t>(8, 0xFF000000)) << "black before the first present";
  ASSERT_TRUE(device.Present());
  // Drawn after the present, so the presented frame must stay blue rather than turn white.
  device.Clear(0xFFFFFFFF);
  ASSERT_TRUE(device.ReadPresentedFrame(read, size));
  EXPECT_EQ(size, (Size{4, 2}));
  EXPECT_EQ(read, std::vector<uint32_t>(8, 0xFF0000FF));
}

TEST(RecordingDeviceTest, TheSpriteLeavesTheTargetsAlphaInEitherMode) {
  RecordingDevice device;
  auto picture = device.CreateTexture({4, 4}, Pool::Managed);
  ASSERT_TRUE(picture);
  Sprite& sprite = device.GetSprite();
  for (SpriteMode mode : {SpriteMode::Opaque, SpriteMode::Alpha}) {
    sprite.Begin(mode);
    ASSERT_TRUE(sprite.Draw(*picture, nullptr, {0, 0, 0}, 0x80FFFFFF));
  }
  const auto drawn = device.CallsOf<SpriteDrawn>();
  ASSERT_EQ(drawn.size(), 2u);
  // The mode is streamed as a number so that a failure tells which pass of the loop it came from.
  for (const SpriteDrawn& draw : drawn) EXPECT_FALSE(draw.writesAlpha) << static_cast<int>(draw.mode);
}

}  // namespace
}  // namespace platform::gfx::recording
