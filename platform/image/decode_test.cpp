/*
 * Checks DecodePicture and the two encoders on pictures built in memory and on a few stored
 * damaged files. Lossless formats are compared pixel by pixel, JPEG within a tolerance, and
 * corrupt data is expected to leave an empty picture and a reason. WriteGif builds its GIFs
 * through giflib, so that interlacing and the transparent colour can be switched on separately.
 * PNGs that could keep the decoder busy are decoded in a forked child, so that a hang fails one
 * case and does not stop the test program.
 */
#include "platform/image/decode.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace std::string_literals;

#include <gif_lib.h>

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

// A GIF of `indices` (width x height) over a four-colour table, written by
// giflib, interlaced or not, with colour 3 transparent when asked.
std::string WriteGif(int width, int height, const std::vector<GifPixelType>& indices, bool interlaced,
                     bool transparent) {
  std::string bytes;
  // giflib passes each piece of output to this callback, which appends it to the string given to
  // EGifOpen. Returning fewer bytes than count would be a write error.
  auto write = [](GifFileType* file, const GifByteType* data, int count) {
    static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(data), count);
    return count;
  };
  int error = 0;
  GifFileType* file = EGifOpen(&bytes, write, &error);
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // Selects GIF89, the version that has graphic control blocks. It must come before the screen
  // description, because that call writes the version into the file.
  EGifSetGifVersion(file, true);
  EGifPutScreenDesc(file, width, height, 2, 0, map);
  if (transparent) {
    // A control block applies to the image after it, so it is written before the image
    // description.
    GraphicsControlBlock control{};
    control.TransparentColor = 3;
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, block);
  }
  EGifPutImageDesc(file, 0, 0, width, height, interlaced, nullptr);
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  auto putRow = [&](int y) {
    std::copy_n(&indices[static_cast<size_t>(y) * width], width, row.begin());
    EGifPutLine(file, row.data(), width);
  };
  if (interlaced) {
    // EGifPutLine writes rows in the order it gets them, so the four interlace passes are made
    // here. Of 11 rows, the first pass writes 0 and 8, the second 4, the third 2, 6 and 10, and
    // the last the odd ones.
    for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
      for (int y = start; y < height; y += step) putRow(y);
  } else {
    for (int y = 0; y < height; ++y) putRow(y);
  }
  EGifCloseFile(file, &error);
  GifFreeMapObject(map);
  return bytes;
}

TEST(DecodeTest, GifRowsAndColoursWithOrWithoutInterlacing) {
  const int width = 3, height = 11;
  std::vector<GifPixelType> indices;
  for (int i = 0; i < width * height; ++i) indices.push_back(static_cast<GifPixelType>((i / width + i) % 4));
  const uint32_t argb[4] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (bool interlaced : {false, true})
    for (bool transparent : {false, true}) {
      SCOPED_TRACE(std::string(interlaced ? "interlaced" : "plain") + (transparent ? ", colour 3 transparent" : ""));
      Picture out;
      std::string error;
      ASSERT_TRUE(DecodePicture(WriteGif(width, height, indices, interlaced, transparent), out, &error)) << error;
      ASSERT_EQ(out.width, width);
      ASSERT_EQ(out.height, height);
      EXPECT_EQ(out.hasAlpha, transparent);
      for (size_t i = 0; i < indices.size(); ++i) {
        uint32_t expected = argb[indices[i]];
        if (transparent && indices[i] == 3) expected &= 0x00FFFFFF;
        ASSERT_EQ(out.pixels[i], expected) << "pixel " << i;
      }
    }
}

TEST(DecodeTest, CutGifFailsAtEveryLength) {
  std::vector<GifPixelType> indices(16 * 16);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<GifPixelType>(i * 7 % 4);
  // The whole file has to decode first; otherwise the failures below would prove nothing about
  // cutting it.
  const std::string whole = WriteGif(16, 16, indices, true, true);
  Picture out;
  ASSERT_TRUE(DecodePicture(whole, out));
  // Everything from the image data on: the trailer (last byte) is not needed.
  for (size_t length = 30; length + 2 < whole.size(); ++length)
    EXPECT_FALSE(DecodePicture(whole.substr(0, length), out)) << "cut at " << length;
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
    // The comparison covers whole words, so alpha has to survive as well as the colours.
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
  // A JPEG file starts with this start-of-image marker.
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  Picture back;
  ASSERT_TRUE(DecodePicture(jpeg, back));
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 48);
  EXPECT_FALSE(back.hasAlpha);
  // The shifts pick blue, green and red in turn, so the wanted values are 0xCC = 204, 0x66 = 102
  // and 0x33 = 51. JPEG is lossy, hence a tolerance of 4 and not equality.
  for (int shift : {0, 8, 16}) {
    const int got = static_cast<int>((back.pixels[100] >> shift) & 0xFF);
    const int want = static_cast<int>((0xFF3366CCu >> shift) & 0xFF);
    EXPECT_NEAR(got, want, 4) << "channel at bit " << shift;
  }
  EXPECT_EQ(back.pixels[100] >> 24, 0xFFu);
}

// The same pixels are encoded twice, so quality alone can account for the difference in length.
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
  // The signature and header chunk, the first 33 bytes, stay whole, so the header can still be
  // read and the failure has to come from the decoder. The last 12 bytes, the end chunk, are kept
  // too.
  for (size_t i = 40; i < broken.size() - 12; ++i) broken[i] = static_cast<char>(broken[i] ^ 0x5A);
  std::string huge = png;  // the same file declaring 100000 x 100000
  // Width and height are big-endian words at offsets 16 and 20 of a PNG; 00 01 86 A0 is 100000.
  // The chunk's checksum is not updated, and the case expects the size to be named as the reason.
  for (int at : {16, 20}) {
    huge[at] = 0;
    huge[at + 1] = 0x01;
    huge[at + 2] = static_cast<char>(0x86);
    huge[at + 3] = static_cast<char>(0xA0);
  }
  std::string hugeGif = testing::TinyGif();
  hugeGif[32] = hugeGif[33] = hugeGif[34] = hugeGif[35] = static_cast<char>(0xFF);  // 65535 x 65535 image
  // A start marker and a frame header declaring 16 x 16 with 3 components, followed by filler
  // where their descriptions belong. The s suffix keeps the zero bytes, at which a plain C string
  // would end.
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
    // A width left over from earlier use shows that a failed decode really clears the picture.
    out.width = 3;
    std::string error;
    EXPECT_FALSE(DecodePicture(c.data, out, &error)) << c.name;
    EXPECT_TRUE(out.IsEmpty() && out.pixels.empty()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// Gives an empty string when the file cannot be opened; the callers' length checks turn that into
// a clear failure.
std::string ReadHostile(const char* name) {
  std::ifstream in(std::string(QV_SOURCE_DIR "/fuzz/hostile/") + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Damaged pictures that once made the decoder loop for ever, printing
// warnings. Each is decoded in a child that an alarm ends after a few
// seconds; the child reports through its exit code, its stderr goes to a file.
TEST(DecodeTest, DamagedPicturesFailQuietlyWithoutHanging) {
  std::string chunkPastEnd = ReadHostile("chunk-past-end.png");
  ASSERT_EQ(chunkPastEnd.size(), 49u);
  const std::string flagged = ReadHostile("png-loop-271.bin");
  ASSERT_EQ(flagged.size(), 271u);
  std::string png;
  ASSERT_TRUE(EncodePng(MakePicture(16, 16, false), png));
  std::string ancillaryPastEnd = png.substr(0, 33);  // signature and header chunk
  // The chunk declares 0x1000 = 4096 bytes of text, and the data ends long before that.
  ancillaryPastEnd += "\x00\x00\x10\x00tEXt"s + "Comment\0short";
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"ChunkPastEnd", chunkPastEnd},
      {"ReferenceBitmapPng", flagged.substr(1)},
      {"TextChunkPastEnd", ancillaryPastEnd},
      {"NoEndAfterHeader", png.substr(0, 33)},
  };
  for (const auto& c : cases) {
    // mkstemp replaces the X characters in place, so this has to be a writable array, filled anew
    // for each case.
    char errPath[] = "/tmp/qv-decode-stderr-XXXXXX";
    const int errFile = mkstemp(errPath);
    ASSERT_GE(errFile, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Redirected before decoding, so that whatever the decoding libraries print to stderr lands
      // in the file, which the parent expects to be empty.
      dup2(errFile, STDERR_FILENO);
      // The default action of the alarm signal ends the process, so the parent's waitpid returns
      // even when decoding never does.
      alarm(5);
      Picture out;
      std::string error;
      const bool decoded = DecodePicture(c.data, out, &error);
      // _exit leaves without running the exit handlers and stream flushes the child inherited from
      // the test program. Code 0 needs all three: a failure, an empty picture and a reason that
      // mentions decoding.
      _exit(!decoded && out.IsEmpty() && error.find("decode") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::ifstream written(errPath);
    std::stringstream errText;
    errText << written.rdbuf();
    close(errFile);
    unlink(errPath);
    // A child ended by the alarm has not exited by itself, so a hang is reported here with the
    // signal's number.
    EXPECT_TRUE(WIFEXITED(status)) << c.name << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << c.name << ": decoded, or failed without a reason";
    EXPECT_EQ(errText.str(), "") << c.name;
  }
}

TEST(EncodeTest, RefusesInconsistentPictures) {
  Picture short_ = MakePicture(4, 4, false);
  // Leaves 15 pixels for a 4 x 4 picture that needs 16.
  short_.pixels.pop_back();
  Picture empty;
  // The old contents show that a refused call empties the output too.
  std::string out = "old", error;
  EXPECT_FALSE(EncodePng(short_, out, &error));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(EncodeJpeg(empty, 90, out));
}

}  // namespace
}  // namespace platform::image
