/*
 * Sends a tiny picture through encoding and decoding to compare size and pixels, then checks that
 * incomplete pictures give nothing.
 */
#include "save/captured_image_png.h"

#include <gtest/gtest.h>

#include "platform/image/decode.h"

namespace {

TEST(CapturedImagePng, KeepsEveryChannelInPlace) {
  // Two pixels whose channels all differ: a swapped pair shows.
  CapturedImage image{2, 1, {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80}};
  std::optional<std::string> png = EncodeCapturedImagePng(image);
  ASSERT_TRUE(png.has_value());
  platform::image::Picture decoded;
  ASSERT_TRUE(platform::image::DecodePicture(*png, decoded));
  ASSERT_EQ(decoded.width, 2);
  ASSERT_EQ(decoded.height, 1);
  // Bytes 40 50 60 80 read as 0x80605040, so partial alpha must survive too.
  EXPECT_EQ(decoded.pixels, (std::vector<uint32_t>{0xFF302010u, 0x80605040u}));
}

TEST(CapturedImagePng, RefusesPicturesThatAreNotWhole) {
  EXPECT_FALSE(EncodeCapturedImagePng(CapturedImage{}).has_value());
  // Two by two pixels need 16 bytes; 12 leaves one pixel missing.
  EXPECT_FALSE(EncodeCapturedImagePng(CapturedImage{2, 2, std::vector<uint8_t>(12)}).has_value());
}

}  // namespace
