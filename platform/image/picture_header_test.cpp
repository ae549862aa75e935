/*
 * Checks that ReadPictureHeader tells the format and size of whole PNG, JPEG, BMP, GIF and TGA
 * data and refuses cut or foreign bytes. PNG and JPEG inputs come from the encoders, so a failing
 * encoder fails these tests too; the others are put together byte by byte. The run-length test
 * also decodes its stream, which ties the header's lower bound to data the decoder accepts.
 */
#include "platform/image/picture_header.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

#include "platform/image/decode.h"
#include "platform/image/encode.h"
#include "platform/image/test_pictures.h"

namespace platform::image {
namespace {

using testing::MakePicture;

struct HeaderCase {
  const char* name;
  std::string data;
  PictureFormat format;
  int64_t width, height;
};

// EXPECT_TRUE, because ASSERT_TRUE returns without a value and cannot stand in a function that
// returns a string.
std::string Jpeg(int32_t w, int32_t h) {
  std::string out;
  EXPECT_TRUE(EncodeJpeg(MakePicture(w, h, false), 90, out));
  return out;
}

std::string Png(int32_t w, int32_t h) {
  std::string out;
  EXPECT_TRUE(EncodePng(MakePicture(w, h, true), out));
  return out;
}

TEST(PictureHeaderTest, ReadsTheDeclaredSizeOfEachFormat) {
  // Apart from the 1 x 1 GIF the sides differ, so a swapped width and height would show; JPEG
  // stores the height first.
  const HeaderCase cases[] = {
      {"PNG", Png(33, 17), PictureFormat::Png, 33, 17},
      {"JPEG", Jpeg(33, 17), PictureFormat::Jpeg, 33, 17},
      {"BMP", testing::MakeBmp(MakePicture(5, 3, false)), PictureFormat::Bmp, 5, 3},
      {"GIF", testing::TinyGif(), PictureFormat::Gif, 1, 1},
      {"TGA", testing::MakeTga(MakePicture(6, 2, false)), PictureFormat::Tga, 6, 2},
  };
  for (const HeaderCase& c : cases) {
    PictureHeader header;
    ASSERT_TRUE(ReadPictureHeader(c.data, header)) << c.name;
    EXPECT_EQ(header.format, c.format) << c.name;
    EXPECT_EQ(header.width, c.width) << c.name;
    EXPECT_EQ(header.height, c.height) << c.name;
  }
}

TEST(PictureHeaderTest, RefusesCutAndUnknownData) {
  const std::string png = Png(4, 4), jpeg = Jpeg(4, 4), gif = testing::TinyGif();
  const std::string tga = testing::MakeTga(MakePicture(4, 4, false));
  // The s suffix keeps embedded zero bytes. Without it the trailer case would end after 7 bytes
  // and be refused as too short, not for lacking an image.
  const std::string cases[] = {
      "",
      "hello, world: not a picture at all",
      png.substr(0, 20),
      jpeg.substr(0, 20),     // ends before the frame header
      "\xFF\xD8\xFF\xDA"s,    // scan before any frame
      gif.substr(0, 20),      // ends inside the extension
      "GIF89a\x01\x00\x01\x00\x00\x00\x00\x3B"s,  // trailer, no image
      "BM\x10\x00"s,
      tga.substr(0, tga.size() - 1),  // pixels cut short
  };
  for (const std::string& data : cases) {
    PictureHeader header;
    EXPECT_FALSE(ReadPictureHeader(data, header)) << "data of " << data.size() << " bytes";
  }
}

// A run-length TGA whose every packet repeats one pixel 128 times: the least
// data that many pixels can take. One byte less is refused.
TEST(PictureHeaderTest, CompressedTgaMustHoldTheLeastItsSizeTakes) {
  // Writes an 18-byte header, then 4-byte packets: 0xFF repeats the next pixel 128 times, stored
  // blue, green, red. 256 x 4 is 1024 pixels, so 8 packets and 18 + 32 = 50 bytes.
  auto rleTga = [](uint32_t width, uint32_t height, size_t packets) {
    std::string s(2, '\0');
    s.push_back(10);  // run-length true colour
    s.append(9, '\0');
    s += {static_cast<char>(width & 0xFF), static_cast<char>(width >> 8)};
    s += {static_cast<char>(height & 0xFF), static_cast<char>(height >> 8)};
    s += {24, 0};
    for (size_t i = 0; i < packets; ++i) s += "\xFF\x10\x20\x30"s;
    return s;
  };
  PictureHeader header;
  EXPECT_TRUE(ReadPictureHeader(rleTga(256, 4, 8), header));
  EXPECT_EQ(header.width, 256);
  std::string cut = rleTga(256, 4, 8);
  cut.pop_back();
  EXPECT_FALSE(ReadPictureHeader(cut, header));
  // 65535 x 1024 pixels claimed by a few bytes.
  EXPECT_FALSE(ReadPictureHeader(rleTga(65535, 1024, 1), header));

  Picture out;
  ASSERT_TRUE(DecodePicture(rleTga(256, 4, 8), out));
  EXPECT_EQ(out.pixels.at(0), 0xFF302010u) << "the least stream decodes";
  EXPECT_EQ(out.pixels.back(), 0xFF302010u);
}

TEST(PictureHeaderTest, GifReportsItsFirstImageSize) {
  std::string gif = testing::TinyGif();
  // The image descriptor starts at 27; its width is at 32.
  gif[32] = static_cast<char>(0xFF);
  // Low and high byte together give 65535. The reader reports a frame larger than its 1 x 1 screen
  // as it stands.
  gif[33] = static_cast<char>(0xFF);
  PictureHeader header;
  ASSERT_TRUE(ReadPictureHeader(gif, header));
  EXPECT_EQ(header.width, 1);
  EXPECT_EQ(header.frameWidth, 0xFFFF);
}

}  // namespace
}  // namespace platform::image
