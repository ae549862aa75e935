#include "platform/text/ttf/ttf_font_system.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/gfx/sdl/sdl_device.h"

namespace platform::text::ttf {
namespace {

using gfx::recording::RecordingDevice;

// Hands the glyph quads to the device's sprite.
struct SpriteSink final : GlyphSink {
  gfx::Sprite& sprite;
  explicit SpriteSink(gfx::Sprite& s) : sprite(s) {}
  bool DrawGlyph(const gfx::Texture& atlas, const IntRect& source, const Vec3& position, gfx::Color color) override {
    return sprite.Draw(atlas, &source, position, color);
  }
};

TEST(TtfFontSystemTest, ARealFaceHasTheCellHeightAskedForAndMeasuresWhatItDraws) {
  TtfFontSystem system;
  RecordingDevice device;
  auto font = system.Open("DejaVu Sans", 16, 400, &device);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Height(), 16);

  const IntRect line = font->Measure("Hello", {0, 0, 400, 100}, kWordBreak);
  EXPECT_EQ(line.Height(), 16);
  EXPECT_GT(line.Width(), 5 * 4);
  EXPECT_LT(line.Width(), 5 * 16);
  EXPECT_EQ(line.Width(), font->LineWidth("Hello"));
  // Wider letters measure wider; a wrapped text takes two cells.
  EXPECT_GT(font->LineWidth("WWW"), font->LineWidth("iii"));
  EXPECT_EQ(font->Measure("Hello world", {0, 0, line.Width() + 4, 0}, kWordBreak).Height(), 32);

  device.GetSprite().Begin(gfx::SpriteMode::Alpha);
  SpriteSink sink(device.GetSprite());
  ASSERT_TRUE(font->Draw(sink, "Hello", {10, 20, 400, 100}, 0, 0xFF00FF00));
  auto drawn = device.CallsOf<gfx::recording::SpriteDrawn>();
  ASSERT_EQ(drawn.size(), 5u);
  std::set<uint32_t> atlases;
  float lastX = 0;
  for (const auto& glyph : drawn) {
    atlases.insert(glyph.texture);
    EXPECT_EQ(glyph.color, 0xFF00FF00u);
    EXPECT_GE(glyph.position.y, 20.0f);
    EXPECT_GT(glyph.position.x, lastX);
    lastX = glyph.position.x;
  }
  EXPECT_EQ(atlases.size(), 1u);
  EXPECT_LT(drawn.back().position.x, 10.0f + line.Width());
  // "l" twice is one glyph in the atlas.
  EXPECT_EQ(drawn[2].source, drawn[3].source);
  // One upload per distinct glyph.
  const size_t uploads = device.CallsOf<gfx::recording::TextureUploaded>().size();
  EXPECT_EQ(uploads, 4u);

  // The same text again renders no glyph: only quads.
  device.ClearCalls();
  ASSERT_TRUE(font->Draw(sink, "Hello", {10, 20, 400, 100}, 0, 0xFF00FF00));
  EXPECT_EQ(device.CallsOf<gfx::recording::SpriteDrawn>().size(), 5u);
  EXPECT_TRUE(device.CallsOf<gfx::recording::TextureUploaded>().empty());
  EXPECT_TRUE(device.CallsOf<gfx::recording::TextureCreated>().empty());
}

TEST(TtfFontSystemTest, BoldIsWiderAndGlyphsOutsideTheRectangleAreCut) {
  TtfFontSystem system;
  RecordingDevice device;
  auto regular = system.Open("DejaVu Sans", 20, 400, &device);
  auto bold = system.Open("DejaVu Sans", 20, 700, &device);
  ASSERT_TRUE(regular && bold);
  EXPECT_GT(bold->LineWidth("Lantern keeper"), regular->LineWidth("Lantern keeper"));

  device.GetSprite().Begin(gfx::SpriteMode::Alpha);
  SpriteSink sink(device.GetSprite());
  const int32_t half = regular->LineWidth("Lantern") / 2;
  regular->Draw(sink, "Lantern", {0, 0, half, 20}, 0, 0xFFFFFFFF);
  for (const auto& glyph : device.CallsOf<gfx::recording::SpriteDrawn>())
    EXPECT_LE(glyph.position.x + glyph.source.Width(), static_cast<float>(half));
}

TEST(TtfFontSystemTest, WithoutADeviceAFontMeasuresButDoesNotDraw) {
  TtfFontSystem system;
  auto font = system.Open("DejaVu Sans", 16, 400, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_GT(font->LineWidth("abc"), 0);
  RecordingDevice device;
  SpriteSink sink(device.GetSprite());
  EXPECT_FALSE(font->Draw(sink, "abc", {0, 0, 100, 20}, 0, 0xFFFFFFFF));
}

// Changing a texture that queued drawings use makes a renderer finish them
// first: a line's new glyphs reach the atlas before any of its quads.
TEST(TtfFontSystemTest, ALinesNewGlyphsAreUploadedBeforeItsFirstQuad) {
  TtfFontSystem system;
  RecordingDevice device;
  auto font = system.Open("DejaVu Sans", 16, 400, &device);
  ASSERT_NE(font, nullptr);
  device.GetSprite().Begin(gfx::SpriteMode::Alpha);
  SpriteSink sink(device.GetSprite());
  const struct {
    const char* text;
    size_t newGlyphs;
  } lines[] = {{"Hello", 4}, {"Help!", 2}, {"Hello", 0}};
  for (const auto& line : lines) {
    device.ClearCalls();
    ASSERT_TRUE(font->Draw(sink, line.text, {0, 0, 400, 40}, 0, 0xFFFFFFFF));
    size_t uploads = 0;
    bool quadSeen = false;
    for (const auto& call : device.Calls()) {
      if (std::holds_alternative<gfx::recording::SpriteDrawn>(call)) quadSeen = true;
      if (std::holds_alternative<gfx::recording::TextureUploaded>(call)) {
        ++uploads;
        EXPECT_FALSE(quadSeen) << line.text;
      }
    }
    EXPECT_EQ(uploads, line.newGlyphs) << line.text;
    EXPECT_EQ(device.CallsOf<gfx::recording::SpriteDrawn>().size(), 5u) << line.text;
  }
}

TEST(TtfFontSystemTest, AdvancesAreTheSameWhicheverCharacterIsAskedFirst) {
  TtfFontSystem system;
  auto upward = system.Open("DejaVu Sans", 18, 400, nullptr);
  auto downward = system.Open("DejaVu Sans", 18, 400, nullptr);
  ASSERT_TRUE(upward && downward);
  std::vector<int32_t> up(256), down(256);
  for (int c = 0; c < 256; ++c) up[c] = upward->Advance(static_cast<unsigned char>(c));
  for (int c = 255; c >= 0; --c) down[c] = downward->Advance(static_cast<unsigned char>(c));
  EXPECT_EQ(up, down);
  EXPECT_GT(up[' '], 0);
  EXPECT_EQ(down['\t'], 4 * down[' ']);  // asked before the space
  EXPECT_EQ(up['\r'] + up['\n'], 0);
  EXPECT_GT(up['W'], up['i']);
  // Measuring and drawing see the same advances as Advance.
  EXPECT_EQ(upward->LineWidth("a\tb"), up['a'] + up['\t'] + up['b']);
}

TEST(TtfFontSystemTest, FontFilesAreAddedOnlyWhenTheyHoldAFaceAndHeightsAreBounded) {
  TtfFontSystem system;
  EXPECT_TRUE(system.AddFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
  EXPECT_FALSE(system.AddFontFile("/nonexistent/font.ttf"));
  for (int32_t height : {0, -5, 513, 1 << 30}) EXPECT_EQ(system.Open("DejaVu Sans", height, 400, nullptr), nullptr);
  EXPECT_NE(system.Open("DejaVu Sans", 512, 400, nullptr), nullptr);
}

TEST(TtfFontSystemTest, DrawsThroughTheSdlBackendInsideWhatItMeasured) {
  std::string error;
  auto device = gfx::CreateHeadlessDevice({200, 60}, &error);
  ASSERT_NE(device, nullptr) << error;
  TtfFontSystem system;
  auto font = system.Open("DejaVu Sans", 20, 700, device.get());
  ASSERT_NE(font, nullptr);
  const IntRect box{10, 10, 190, 50};
  const IntRect measured = font->Measure("Lamp 42", box, kAlignCenter);
  EXPECT_EQ(measured.Height(), 20);

  device->Clear(0xFF000000);
  gfx::Sprite& sprite = device->GetSprite();
  sprite.Begin(gfx::SpriteMode::Alpha);
  SpriteSink sink(sprite);
  ASSERT_TRUE(font->Draw(sink, "Lamp 42", box, kAlignCenter, 0xFFFFFF00));
  sprite.End();
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(device->ReadPixels(nullptr, {0, 0, 200, 60}, pixels));
  int lit = 0, outside = 0, blue = 0;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      const uint32_t p = pixels[size_t(y) * 200 + size_t(x)];
      if (gfx::ColorRed(p) < 128) continue;
      ++lit;
      if (gfx::ColorBlue(p) > 64) ++blue;
      // A glyph may reach a pixel past its advance.
      if (x < measured.left - 1 || x > measured.right || y < measured.top || y >= measured.bottom) ++outside;
    }
  EXPECT_GT(lit, 60);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(blue, 0);  // drawn in the colour asked for
}

}  // namespace
// A fontconfig configuration of the test's own: the fonts of one folder
// (none, or copies of system fonts), named by FONTCONFIG_FILE while the font
// systems made meanwhile load it.
class OwnFontConfig {
 public:
  OwnFontConfig() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(fonts);
    const char* previous = std::getenv("FONTCONFIG_FILE");
    if (previous) previous_ = previous;
    const std::string file = (dir / "fonts.conf").string();
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n  <dir>"
                        << fonts.string() << "</dir>\n  <cachedir>" << (dir / "cache").string()
                        << "</cachedir>\n</fontconfig>\n";
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
  }
  ~OwnFontConfig() {
    if (previous_) setenv("FONTCONFIG_FILE", previous_->c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove_all(dir);
  }

  // A copy of a system font in the folder; its path.
  std::string Add(const char* systemFile) {
    const std::filesystem::path copy = fonts / std::filesystem::path(systemFile).filename();
    std::filesystem::copy_file(systemFile, copy);
    return copy.string();
  }

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv_fontconfig_" + std::to_string(::getpid()));
  const std::filesystem::path fonts = dir / "fonts";

 private:
  std::optional<std::string> previous_;
};

constexpr char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

TEST(TtfFontSystemTest, WithoutAnyFontNothingOpensAndNoFaceFailed) {
  OwnFontConfig config;
  TtfFontSystem system;
  std::vector<FaceFailure> failures;
  EXPECT_EQ(system.Open("DejaVu Sans", 16, 400, nullptr, &failures), nullptr);
  EXPECT_TRUE(failures.empty());
}

// A face fontconfig indexed whose file was cut short since: it is passed
// over, named with its file, for the next best face, if there is one.
TEST(TtfFontSystemTest, AFaceThatCannotBeOpenedIsPassedOverForTheNextBest) {
  for (bool withSerif : {false, true}) {
    SCOPED_TRACE(withSerif ? "a second font" : "the only font");
    OwnFontConfig config;
    const std::string sans = config.Add(kSans);
    if (withSerif) config.Add(kSerif);
    TtfFontSystem system;
    std::vector<FaceFailure> failures;
    const auto before = system.Open("DejaVu Sans", 16, 400, nullptr, &failures);
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(failures.empty());
    std::filesystem::resize_file(sans, 64);

    const auto after = system.Open("DejaVu Sans", 16, 400, nullptr, &failures);
    EXPECT_EQ(after != nullptr, withSerif);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].face, "DejaVu Sans");
    EXPECT_EQ(failures[0].file, sans);
    EXPECT_FALSE(failures[0].reason.empty());
    // The serif face measures otherwise than the sans one did.
    if (after) {
      EXPECT_NE(after->LineWidth("Lantern keeper"), before->LineWidth("Lantern keeper"));
    }
  }
}

TEST(TtfFontSystemTest, AFontFileOpensByItsPathAndADamagedOneSaysWhy) {
  TtfFontSystem system;
  std::string error;
  auto font = system.OpenFile(kSans, 16, 400, nullptr, error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(font->Height(), 16);
  EXPECT_GT(font->LineWidth("abc"), 0);
  OwnFontConfig scratch;
  const std::string cut = scratch.Add(kSerif);
  std::filesystem::resize_file(cut, 64);
  EXPECT_EQ(system.OpenFile(cut, 16, 400, nullptr, error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace platform::text::ttf

namespace platform::text::ttf {
namespace {

// A font keeps the bytes its face was opened from: the file cut or rewritten
// afterwards changes none of the glyphs it has not drawn yet.
TEST(TtfFontSystemTest, AFontFileCutAfterItOpenedChangesNoGlyphOfItsFonts) {
  std::string printable;
  for (int c = 32; c < 256; ++c) printable += char(c);
  TtfFontSystem system;
  std::string error;
  const auto original = system.OpenFile(kSerif, 16, 400, nullptr, error);
  ASSERT_NE(original, nullptr) << error;

  OwnFontConfig scratch;
  const std::string copy = scratch.Add(kSerif);
  const auto first = system.OpenFile(copy, 16, 400, nullptr, error);
  ASSERT_NE(first, nullptr) << error;
  std::filesystem::resize_file(copy, 64);

  EXPECT_EQ(first->LineWidth(printable), original->LineWidth(printable));
  EXPECT_EQ(system.OpenFile(copy, 16, 400, nullptr, error), nullptr);
}

}  // namespace
// A glyph's quad covers its ink (and a transparent texel around it), not the
// whole cell SDL_ttf renders it in; what lands is what the whole cells give,
// each placed at its pen position with its left side bearing.
TEST(TtfFontSystemTest, GlyphQuadsCoverTheirInkAndDrawWhatTheWholeCellsDraw) {
  constexpr int32_t kHeight = 20, kWidth = 160, kRows = 30;
  constexpr int32_t kLeft = 5, kTop = 4;
  const std::string text = "Hg-_'.|jW";
  std::string error;
  auto device = gfx::CreateHeadlessDevice({kWidth, kRows}, &error);
  ASSERT_NE(device, nullptr) << error;
  TtfFontSystem system;
  auto font = system.OpenFile(kSans, kHeight, 400, device.get(), error);
  ASSERT_NE(font, nullptr) << error;

  std::vector<Font::PlacedGlyph> quads;
  ASSERT_TRUE(font->LineGlyphs(text, quads));
  ASSERT_EQ(quads.size(), text.size());
  for (size_t i = 0; i < quads.size(); ++i) {
    SCOPED_TRACE(text.substr(i, 1));
    EXPECT_LT(quads[i].source.Height(), kHeight) << "the whole cell";
  }
  // A hyphen's ink is in the middle of the line, a low line's at its foot,
  // an apostrophe's at its top.
  EXPECT_GT(quads[2].y, kHeight / 3);
  EXPECT_GT(quads[3].y, quads[2].y);
  EXPECT_LT(quads[4].y, kHeight / 4);

  device->Clear(0xFF000000);
  gfx::Sprite& sprite = device->GetSprite();
  sprite.Begin(gfx::SpriteMode::Alpha);
  SpriteSink sink(sprite);
  ASSERT_TRUE(font->Draw(sink, text, {kLeft, kTop, kWidth, kRows}, 0, 0xFFFFFFFF));
  sprite.End();
  std::vector<uint32_t> drawn;
  ASSERT_TRUE(device->ReadPixels(nullptr, {0, 0, kWidth, kRows}, drawn));

  // The same face at the same size, each glyph's whole cell blended in place.
  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font* face = TTF_OpenFont(kSans, kHeight);
  ASSERT_NE(face, nullptr);
  int size = std::max(1, kHeight * kHeight / TTF_FontHeight(face));
  TTF_SetFontSize(face, size);
  while (TTF_FontHeight(face) > kHeight && size > 1) TTF_SetFontSize(face, --size);
  SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kRows, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(expected, nullptr, 0xFF000000);
  int pen = kLeft;
  for (char c : text) {
    int minx, maxx, miny, maxy, advance;
    ASSERT_EQ(TTF_GlyphMetrics32(face, static_cast<unsigned char>(c), &minx, &maxx, &miny, &maxy, &advance), 0);
    SDL_Surface* cell = TTF_RenderGlyph32_Blended(face, static_cast<unsigned char>(c), SDL_Color{255, 255, 255, 255});
    ASSERT_NE(cell, nullptr);
    SDL_Rect at{pen + std::min(minx, 0), kTop, cell->w, cell->h};
    SDL_BlitSurface(cell, nullptr, expected, &at);
    SDL_FreeSurface(cell);
    pen += advance;
  }
  TTF_CloseFont(face);
  TTF_Quit();
  int lit = 0;
  for (int32_t y = 0; y < kRows; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t want =
          static_cast<const uint32_t*>(expected->pixels)[static_cast<size_t>(y) * (expected->pitch / 4) + x];
      const uint32_t got = drawn[static_cast<size_t>(y) * kWidth + x];
      if (gfx::ColorRed(want) > 0) ++lit;
      for (int shift : {0, 8, 16})
        ASSERT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1)
            << x << ", " << y << ": " << std::hex << got << " instead of " << want;
    }
  SDL_FreeSurface(expected);
  EXPECT_GT(lit, 100);
}

}  // namespace platform::text::ttf
