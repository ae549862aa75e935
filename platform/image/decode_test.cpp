#include "platform/image/decode.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

#include "platform/image/encode.h"
#include "platform/image/test_pictures.h"

namespace platform::image {
namespace {

using testing::MakePicture;

TEST(DecodeTest, DecodesEachFormatIntoArgb) {
  const Picture opaque = MakePicture(7, 5, false);
  std::string png;
  ASSERT_TRUE(EncodePng(opaque, png));
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {{"PNG", png}, {"BMP", testing::MakeBmp(opaque)}, {"TGA", testing::MakeTga(opaque)}};
  for (const Case& c : cases) {
    Picture out;
    std::string error;
    ASSERT_TRUE(DecodePicture(c.data, out, &error)) << c.name << ": " << error;
    EXPECT_EQ(out.width, 7) << c.name;
    EXPECT_EQ(out.height, 5) << c.name;
    EXPECT_FALSE(out.hasAlpha) << c.name;
    EXPECT_EQ(out.pixels, opaque.pixels) << c.name;
  }
}

TEST(DecodeTest, TransparentGifColourHasAlpha) {
  Picture out;
  std::string error;
  ASSERT_TRUE(DecodePicture(testing::TinyGif(), out, &error)) << error;
  EXPECT_EQ(out.width, 1);
  EXPECT_TRUE(out.hasAlpha);
  EXPECT_EQ(out.pixels.at(0) >> 24, 0u);
}

TEST(DecodeTest, PngRoundTripIsLossless) {
  for (bool alpha : {true, false}) {
    const Picture picture = MakePicture(40, 30, alpha);
    std::string png;
    ASSERT_TRUE(EncodePng(picture, png));
    Picture back;
    ASSERT_TRUE(DecodePicture(png, back));
    EXPECT_EQ(back.width, 40);
    EXPECT_EQ(back.height, 30);
    EXPECT_EQ(back.hasAlpha, alpha);
    EXPECT_EQ(back.pixels, picture.pixels) << (alpha ? "with alpha" : "opaque");
  }
}

TEST(DecodeTest, JpegDecodesWithItsSizeAndNearTheColours) {
  Picture flat;
  flat.width = 64;
  flat.height = 48;
  flat.pixels.assign(64 * 48, 0xFF3366CC);
  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(flat, kScreenshotJpegQuality, jpeg));
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  Picture back;
  ASSERT_TRUE(DecodePicture(jpeg, back));
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 48);
  EXPECT_FALSE(back.hasAlpha);
  for (int shift : {0, 8, 16}) {
    const int got = static_cast<int>((back.pixels[100] >> shift) & 0xFF);
    const int want = static_cast<int>((0xFF3366CCu >> shift) & 0xFF);
    EXPECT_NEAR(got, want, 4) << "channel at bit " << shift;
  }
  EXPECT_EQ(back.pixels[100] >> 24, 0xFFu);
}

TEST(DecodeTest, JpegQualityShowsInTheSize) {
  const Picture busy = MakePicture(64, 64, false);
  std::string low, high;
  ASSERT_TRUE(EncodeJpeg(busy, 10, low));
  ASSERT_TRUE(EncodeJpeg(busy, 90, high));
  EXPECT_LT(low.size(), high.size());
}

TEST(DecodeTest, RefusesCorruptDataWithAReason) {
  std::string png;
  ASSERT_TRUE(EncodePng(MakePicture(16, 16, true), png));
  std::string broken = png;
  for (size_t i = 40; i < broken.size() - 12; ++i) broken[i] = static_cast<char>(broken[i] ^ 0x5A);
  std::string huge = png;  // the same file declaring 100000 x 100000
  for (int at : {16, 20}) {
    huge[at] = 0;
    huge[at + 1] = 0x01;
    huge[at + 2] = static_cast<char>(0x86);
    huge[at + 3] = static_cast<char>(0xA0);
  }
  std::string hugeGif = testing::TinyGif();
  hugeGif[32] = hugeGif[33] = hugeGif[34] = hugeGif[35] = static_cast<char>(0xFF);  // 65535 x 65535 image
  std::string jpegGarbage = "\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03"s;
  jpegGarbage.append(40, '\x7F');

  const struct {
    const char* name;
    std::string data;
    const char* reason;
  } cases[] = {
      {"Empty", "", "known format"},
      {"Text", "just some text, nothing else", "known format"},
      {"CutPng", png.substr(0, png.size() / 2), "decode"},
      {"ScrambledPng", broken, "decode"},
      {"HugePng", huge, "100000 x 100000"},
      {"HugeGifImage", hugeGif, "65535 x 65535"},
      {"GarbageJpeg", jpegGarbage, "decode"},
  };
  for (const auto& c : cases) {
    Picture out;
    out.width = 3;
    std::string error;
    EXPECT_FALSE(DecodePicture(c.data, out, &error)) << c.name;
    EXPECT_TRUE(out.IsEmpty() && out.pixels.empty()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(EncodeTest, RefusesInconsistentPictures) {
  Picture short_ = MakePicture(4, 4, false);
  short_.pixels.pop_back();
  Picture empty;
  std::string out = "old", error;
  EXPECT_FALSE(EncodePng(short_, out, &error));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(EncodeJpeg(empty, 90, out));
}

}  // namespace
}  // namespace platform::image
