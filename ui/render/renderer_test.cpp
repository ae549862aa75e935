/*
 * Tests the resource cache and the renderer together on a recording device, with fonts that note
 * what they draw and a loader that serves pictures by name. The cache tests cover shared and
 * scaled font faces, warnings that are given once, and texture counts through device loss and a
 * full release. The renderer tests open a panel with BeginDialog, draw, and then read the recorded
 * calls for position, colour, mode and vertices. Most expectations follow from the panel's corner
 * and scroll, which are added to the coordinates before a draw.
 */
#include "qvui/render/renderer.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/testing/recording_sprite_backend.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/text/dx_font.h"

namespace {

using platform::IntRect;
using platform::gfx::recording::PrimitivesDrawn;
using platform::gfx::recording::RecordingDevice;
using platform::gfx::recording::SpriteDrawn;

// Pictures by name, 0 to 255 pixels on a side; counts every load.
class TestLoader final : public Render::TextureLoader {
 public:
  explicit TestLoader(platform::gfx::Device& device) : device_(device) {}
  std::map<std::string, platform::gfx::Size> pictures;
  int loads = 0;

  // An unknown name gives null and leaves `info` untouched, but still counts as a load, so the
  // tests can tell a repeated attempt from a remembered failure.
  std::shared_ptr<const platform::gfx::Texture> Load(const char* name, Render::ImageInfo* info) override {
    ++loads;
    auto found = pictures.find(name);
    if (found == pictures.end()) return nullptr;
    info->width = found->second.width;
    info->height = found->second.height;
    return std::shared_ptr<const platform::gfx::Texture>(
        device_.CreateTexture(found->second, platform::gfx::Pool::Managed));
  }

 private:
  platform::gfx::Device& device_;
};

// The order of the members matters: the sprite and the loader refer to the device, and the
// renderer, which is handed all of them, comes last and so is destroyed first.
struct Fixture {
  platform::text::fixed::FixedFontSystem fonts;
  RecordingDevice device;
  UITesting::DeviceSpriteBackend sprite{device};
  TestLoader loader{device};
  DXRenderer renderer{fonts};

  Fixture() { loader.pictures = {{"PANEL", {64, 32}}, {"ICON", {16, 16}}}; }
  // Kept out of the constructor so that a test can add fonts before there is a device, and can
  // make the device again after destroying it.
  void MakeDevice() { renderer.OnCreateDevice(sprite, &loader); }
};

TEST(DXResourceCacheTest, FontsOfOneFaceHeightAndWeightShareTheirFaces) {
  struct Font {
    int32_t id;
    const char* face;
    int32_t height, weight;
  };
  struct Case {
    const char* name;
    Font second;
    bool shared;
  };
  // The first font is Sans, 16 pixels, weight 400. Each case after the first changes one part of
  // that, which is enough to stop the sharing.
  const Case cases[] = {
      {"same face in another case", {2, "sans", 16, 400}, true},
      {"other height", {2, "Sans", 17, 400}, false},
      {"other weight", {2, "Sans", 16, 700}, false},
      {"other face", {2, "Serif", 16, 400}, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.MakeDevice();
    f.renderer.AddFont(1, "Body", "Sans", 16, 400, true);
    f.renderer.AddFont(c.second.id, "Other", c.second.face, c.second.height, c.second.weight, true);
    const FontEntry* first = f.renderer.GetFont(1);
    const FontEntry* second = f.renderer.GetFont(2);
    ASSERT_TRUE(first->regular && first->bold && second->regular && second->bold) << c.name;
    EXPECT_EQ(first->regular == second->regular, c.shared) << c.name;
    EXPECT_EQ(first->bold == second->bold, c.shared) << c.name;
    // A font has a regular and a bold face, so a shared pair opens 2 faces and two separate pairs
    // open 4.
    EXPECT_EQ(f.fonts.opened, c.shared ? 2 : 4) << c.name;
  }
}

TEST(DXResourceCacheTest, ResizingOneOfTwoSharingFontsGivesItFacesOfItsOwn) {
  Fixture f;
  f.MakeDevice();
  f.renderer.AddFont(1, "Body", "Sans", 16, 400, true);
  f.renderer.AddFont(2, "Caption", "Sans", 16, 400, true);
  ASSERT_EQ(f.renderer.GetFont(1)->regular, f.renderer.GetFont(2)->regular);
  // Resizing the shared face in place would change both fonts. Font 2 gets 16 * 1.5 = 24 pixels,
  // while font 1 keeps its face of 16. The name is found in another case.
  EXPECT_TRUE(f.renderer.SetFontSize(1.5f, "CAPTION"));
  EXPECT_EQ(f.renderer.GetFontHeight(2), 24);
  EXPECT_EQ(f.renderer.GetD3DXFont(2, false)->Height(), 24);
  EXPECT_EQ(f.renderer.GetD3DXFont(1, false)->Height(), 16);
  EXPECT_EQ(f.renderer.FontScale(), 1.0f);  // a named font leaves the global scale
}

TEST(DXResourceCacheTest, ScalesScalableFontsAndThoseAddedAfterwards) {
  struct Case {
    const char* name;
    float scale;
    bool scalable;
    int32_t expectedBefore, expectedAfter;  // a font there before, one added after
  };
  // Heights start at 16: times 1.25 is 20, times 0.9 is 14.4 and is cut to 14, and times -2 is
  // -32. The huge product does not fit an int and ends at its largest value.
  const Case cases[] = {
      {"scalable at 1.25", 1.25f, true, 20, 20},
      {"scalable at 0.9 truncates", 0.9f, true, 14, 14},
      {"fixed stays", 1.25f, false, 16, 16},
      {"a huge scale stays inside an int", 1e12f, true, INT32_MAX, INT32_MAX},
      {"a negative scale", -2.0f, true, -32, -32},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.MakeDevice();
    f.renderer.AddFont(1, "Body", "Sans", 16, 400, c.scalable);
    // With an empty name the scale is stored for the whole cache even when the only font there is
    // fixed; the result is then false because no font changed.
    EXPECT_EQ(f.renderer.SetFontSize(c.scale, ""), c.scalable) << c.name;
    EXPECT_EQ(f.renderer.FontScale(), c.scale) << c.name;
    // Added after the scale was set, so its height has to come from the stored scale and not from
    // the call above.
    f.renderer.AddFont(2, "Late", "Serif", 16, 400, c.scalable);
    EXPECT_EQ(f.renderer.GetFontHeight(1), c.expectedBefore) << c.name;
    EXPECT_EQ(f.renderer.GetFontHeight(2), c.expectedAfter) << c.name;
    const platform::text::Font* face = f.renderer.GetD3DXFont(2, true);
    // Faces only for heights a font can have.
    ASSERT_EQ(face != nullptr, c.expectedAfter > 0) << c.name;
    if (face) {
      EXPECT_EQ(face->Height(), c.expectedAfter) << c.name;
    }
  }
}

TEST(DXResourceCacheTest, FindsFontsByNameInAnyCaseAndAnswersNothingForUnknownOnes) {
  Fixture f;
  f.renderer.AddFont(3, "UIFont", "Sans", 12, 400, false);
  // This name differs from the first just in case. The lookup must settle on one of them, and it
  // answers id 3, the one added first.
  f.renderer.AddFont(5, "uifont", "Serif", 14, 400, false);
  ASSERT_NE(f.renderer.FindFontByName("UIFONT"), nullptr);
  EXPECT_EQ(f.renderer.FindFontByName("UIFONT")->id, 3);
  EXPECT_EQ(f.renderer.FindFontByName("Other"), nullptr);
  EXPECT_EQ(f.renderer.GetFontHeight(4), 0);
  EXPECT_EQ(f.renderer.GetD3DXFont(3, false), nullptr);  // no device yet: no faces
  // Set before the device is made, because the fonts get their faces at that point: font 5 finds
  // no Serif and stays without one, while font 3 gets its face.
  f.fonts.missingFamilies = {"Serif"};
  f.MakeDevice();
  EXPECT_NE(f.renderer.GetD3DXFont(3, false), nullptr);
  EXPECT_EQ(f.renderer.GetD3DXFont(5, false), nullptr);
}

// Kept outside the tests because the reporter is a free function with no state of its own. The
// cases that use it clear it first.
std::vector<std::string> g_warnings;
void KeepWarning(const char*, const char* message) { g_warnings.push_back(message); }

// Faces are made again at every size change and device creation: each
// trouble is said once (the game's reporter puts every warning on stderr
// too), and text goes on in the next best face where there is one.
TEST(DXResourceCacheTest, FacesThatCannotBeOpenedAreReportedOnceAndTheNextBestFaceIsUsed) {
  const std::string brokenRegular =
      "The font face \"Sans Regular\" (file Sans.ttf) cannot be opened: damaged. Fonts that ask for it use the next "
      "best face instead.";
  const std::string brokenBold =
      "The font face \"Sans Bold\" (file Sans.ttf) cannot be opened: damaged. Fonts that ask for it use the next best "
      "face instead.";
  const std::string faceless = "No face of the font family \"Sans\" can be opened: text in its fonts is not drawn.";
  struct Case {
    const char* what;
    std::set<std::string> missing;
    std::vector<std::string> warnings;
    const char* drawnIn;  // null: nothing drawn
  };
  // With a fallback, the regular and the bold face are each reported. Without one, the regular
  // face's failure is followed by the warning for the whole family, and the bold face is not
  // reported by itself.
  const Case cases[] = {
      {"a fallback face", {}, {brokenRegular, brokenBold}, "Fallback"},
      {"no face at all", {"Fallback"}, {brokenRegular, faceless}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.fonts.brokenFamilies = {"Sans"};
    f.fonts.missingFamilies = c.missing;
    g_warnings.clear();
    Lua::SetReporters(nullptr, &KeepWarning);
    f.MakeDevice();
    f.renderer.AddFont(1, "Body", "Sans", 16, 400, true);
    // The same family in another case and at another height, which must not bring the warnings a
    // second time.
    f.renderer.AddFont(2, "Caption", "sans", 12, 400, true);
    // The size change, the loss of the device and the new device each lead to faces being asked
    // for again, so a warning that is not remembered would show up twice.
    f.renderer.SetFontSize(1.5f, "");
    f.renderer.OnDestroyDevice();
    f.MakeDevice();
    // Taken back before the checks: a failed ASSERT leaves the test at once and would otherwise
    // leave the reporter in place for later tests.
    Lua::SetReporters(nullptr, nullptr);
    EXPECT_EQ(g_warnings, c.warnings);
    platform::text::Font* body = f.renderer.GetD3DXFont(1, false);
    ASSERT_EQ(body != nullptr, c.drawnIn != nullptr);
    // Without a face there is nothing to draw, and the warnings were already compared.
    if (!body) continue;
    DXResource element(&f.renderer);
    element.font = 1;
    f.fonts.drawn.clear();
    f.renderer.BeginDialog(0, {}, {0, 0, 400, 300}, 0);
    EXPECT_TRUE(f.renderer.DrawString({}, "Lamp", element, {10, 20, 200, 60}, false));
    f.renderer.EndDialog();
    ASSERT_EQ(f.fonts.drawn.size(), 1u);
    EXPECT_EQ(f.fonts.drawn[0].family, c.drawnIn);
  }
}

// A font never gets faces below one pixel. When the scale takes it there
// (a settings file's "1" for a thousandth), the warning says the scale is
// the cause, once, instead of blaming faces that were never asked for.
TEST(DXResourceCacheTest, AFontBelowOnePixelIsNotDrawnAndTheWarningNamesTheCause) {
  // 16 * 0.001 is 0.016 and is cut to 0, so there is no face. 16 * 0.1 is 1.6 and is cut to 1,
  // which is still a height a face can have, so that case expects no warning. A font declared 0
  // pixels high gets a text of its own, since the scale is not to blame.
  const struct {
    const char* what;
    float scale;
    int32_t height;
    bool scalable;
    const char* warning;
  } cases[] = {
      {"a thousandth of 16 pixels", 0.001f, 16, true,
       "The font \"Body\" (16 pixels high) is scaled to 0 pixels: the font scale is too small, and text in this "
       "font is not drawn."},
      {"a negative scale", -2.0f, 16, true,
       "The font \"Body\" (16 pixels high) is scaled to -32 pixels: the font scale is too small, and text in this "
       "font is not drawn."},
      {"declared 0 pixels high", 1.0f, 0, false,
       "The font \"Body\" is declared 0 pixels high: text in this font is not drawn."},
      {"a tenth of 16 pixels", 0.1f, 16, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    g_warnings.clear();
    Lua::SetReporters(nullptr, &KeepWarning);
    f.MakeDevice();
    // Set before the font is added, so the font is scaled as it enters and the unscaled height
    // never gets a face.
    f.renderer.SetFontSize(c.scale, "");
    f.renderer.AddFont(1, "Body", "Sans", c.height, 400, c.scalable);
    f.renderer.OnDestroyDevice();
    f.MakeDevice();  // the faces are made again: the warning is not
    Lua::SetReporters(nullptr, nullptr);
    EXPECT_EQ(g_warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    EXPECT_EQ(f.renderer.GetD3DXFont(1, false) != nullptr, c.warning == nullptr);
    if (c.warning) {
      EXPECT_LT(f.renderer.GetFontHeight(1), 1);
    }
  }
}

TEST(DXResourceCacheTest, TexturesAreSharedByNameAndSurviveADeviceLossWithTheirCounts) {
  Fixture f;
  f.MakeDevice();
  TextureEntry* first = f.renderer.AddTexture("PANEL");
  TextureEntry* again = f.renderer.AddTexture("PANEL");
  TextureEntry* missing = f.renderer.AddTexture("NOSUCH");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  // One load for PANEL, whose second use finds the entry, and one failed attempt for NOSUCH.
  EXPECT_EQ(f.loader.loads, 2);
  EXPECT_EQ(first->info.width, 64);
  ASSERT_NE(missing, nullptr);  // entered all the same, without a texture
  EXPECT_EQ(missing->texture, nullptr);
  EXPECT_EQ(f.renderer.AddTexture(""), nullptr);

  // The device goes and comes back: same entries, same counts, textures again.
  f.renderer.OnLostDevice();
  f.renderer.OnDestroyDevice();
  // The pointer is still valid here: the entry stays while its texture goes, which is what lets
  // elements keep their pointers through a change of device.
  EXPECT_EQ(first->texture, nullptr);
  EXPECT_EQ(f.renderer.TextureUseCount("PANEL"), 2u);
  f.MakeDevice();
  EXPECT_NE(first->texture, nullptr);
  EXPECT_EQ(first->info.height, 32);

  struct Step {
    const char* name;
    bool expected;
    uint32_t countAfter;
  };
  // The count starts at 2. An empty name is answered with true but counts nothing. After the
  // second real release the entry is gone, so a third is refused, as is a name that was never
  // entered.
  const Step steps[] = {
      {"PANEL", true, 1}, {"", true, 1}, {"PANEL", true, 0}, {"PANEL", false, 0}, {"OTHER", false, 0}};
  for (const Step& step : steps) {
    EXPECT_EQ(f.renderer.ReleaseTexture(step.name), step.expected) << step.name;
    EXPECT_EQ(f.renderer.TextureUseCount("PANEL"), step.countAfter) << step.name;
  }
  // PANEL has no entry any more. NOSUCH still has one, and reloading it succeeds as a request
  // although the loader finds no picture for it.
  EXPECT_FALSE(f.renderer.ReloadTexture("PANEL"));
  EXPECT_TRUE(f.renderer.ReloadTexture("NOSUCH"));
}

// The UI made again (a new game, a loaded one, another player) releases every
// picture while the old panels may still be waiting to be deleted: the new
// panels that ask for the same picture get it loaded again, not the empty
// entry the old ones still hold.
TEST(DXResourceCacheTest, APictureAskedForAgainAfterReleaseAllIsLoadedAgainWhileAnOldUseLingers) {
  Fixture f;
  f.MakeDevice();
  TextureEntry* old = f.renderer.AddTexture("PANEL");
  f.renderer.AddTexture("NOSUCH");
  // Empties the entry but does not remove it, because the use taken above was never given back.
  f.renderer.ReleaseAll();
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->texture, nullptr);
  TextureEntry* fresh = f.renderer.AddTexture("PANEL");
  ASSERT_EQ(fresh, old);
  EXPECT_NE(fresh->texture, nullptr);
  EXPECT_EQ(fresh->info.width, 64);
  // One use from before the release and one from after it. Had the count been reset, the old
  // holder's release would take away the new holder's use.
  EXPECT_EQ(f.renderer.TextureUseCount("PANEL"), 2u);
  // Asked for once more: loaded once, not again at every use; a picture
  // that is not there is asked of the loader once after the release too.
  const int loads = f.loader.loads;
  f.renderer.AddTexture("PANEL");
  f.renderer.AddTexture("NOSUCH");
  f.renderer.AddTexture("NOSUCH");
  // PANEL was loaded by the call before, so the one extra load is the single attempt for NOSUCH;
  // its second use does not try again.
  EXPECT_EQ(f.loader.loads, loads + 1);
}

TEST(DXResourceCacheTest, AnElementGivenItsOwnPictureNameAgainLoadsThePictureAgain) {
  Fixture f;
  f.MakeDevice();
  DXResource element(&f.renderer);
  element.SetImage("ICON");
  const int loads = f.loader.loads;
  // The picture behind the name changed (a saved game's thumbnail, say).
  f.loader.pictures["ICON"] = {32, 24};
  // The name is unchanged, so SetImage asks for a reload and does not swap uses. The entry, and
  // with it the element's pointer, stays the same while its size goes from 16 x 16 to 32 x 24.
  element.SetImage("ICON");
  EXPECT_EQ(f.loader.loads, loads + 1);
  ASSERT_NE(element.texture, nullptr);
  EXPECT_EQ(element.texture->info.width, 32);
  EXPECT_EQ(element.texture->info.height, 24);
  EXPECT_EQ(f.renderer.TextureUseCount("ICON"), 1u) << "still one use";
  element.SetImage("");
  EXPECT_EQ(f.loader.loads, loads + 1) << "an empty name changes nothing";
  EXPECT_EQ(element.image, "ICON");
}

TEST(DXResourceCacheTest, ElementsKeepTheirTexturesThroughDeviceRecreation) {
  Fixture f;
  f.MakeDevice();
  DXResource element(&f.renderer);
  element.SetImage("ICON");
  {
    // The copy takes a use of its own and gives it back at the end of this block, so the count
    // goes from 1 to 2 and back to 1.
    DXResource copy(element);
    EXPECT_EQ(f.renderer.TextureUseCount("ICON"), 2u);
  }
  EXPECT_EQ(f.renderer.TextureUseCount("ICON"), 1u);
  // The element is not told about the change of device. It draws again afterwards because the
  // cache puts a new texture into the entry it points to.
  f.renderer.OnDestroyDevice();
  f.MakeDevice();
  ASSERT_NE(element.texture, nullptr);
  f.renderer.BeginDialog(0, {}, {0, 0, 800, 600}, 0);
  EXPECT_TRUE(f.renderer.DrawSprite({0, 0, 16, 16}, {}, element));
  f.renderer.EndDialog();
  // ICON's last use is given up and PANEL gets its first.
  element.SetImage("PANEL");
  EXPECT_EQ(f.renderer.TextureUseCount("ICON"), 0u);
  EXPECT_EQ(f.renderer.TextureUseCount("PANEL"), 1u);
}

TEST(DXRendererTest, DrawsOnlyWhatLiesWhollyInsideTheClipRectangle) {
  struct Case {
    const char* name;
    IntRect rect;  // in panel coordinates; the panel is (100, 50) - (300, 150), scrolled by 10
    bool clipping;
    bool expected;
  };
  // Placing adds 100 to x and 50 - 10 = 40 to y. The first case becomes (100, 50) - (300, 150),
  // exactly the clip, and is drawn. A right edge of 201 becomes 301 and a top of 9 becomes 49,
  // each one pixel outside.
  const Case cases[] = {
      {"inside", {0, 10, 200, 110}, true, true},
      {"crossing the right edge", {10, 20, 201, 40}, true, false},
      {"crossing the top once scrolled", {10, 9, 20, 40}, true, false},
      {"outside", {300, 300, 310, 310}, true, false},
      {"crossing with clipping off", {10, 20, 201, 40}, false, true},
      {"empty", {10, 20, 10, 40}, true, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.MakeDevice();
    DXResource element(&f.renderer);
    element.SetImage("ICON");
    // The background has no alpha, so the panel is not filled and the primitives counted below
    // come from DrawRect alone.
    f.renderer.BeginDialog(10, {}, {100, 50, 300, 150}, 0);
    f.renderer.SetClipping(c.clipping);
    EXPECT_EQ(f.renderer.DrawSprite(c.rect, {}, element), c.expected) << c.name;
    EXPECT_EQ(f.device.CallsOf<SpriteDrawn>().size(), c.expected ? 1u : 0u) << c.name;
    // The case without width is meant for the picture: DrawSprite refuses an empty rectangle,
    // while DrawRect makes no such test.
    if (c.rect.Width() != 0) {
      EXPECT_EQ(f.renderer.DrawRect(c.rect, {}, 0xFF00FF00, false), c.expected) << c.name;
      EXPECT_EQ(f.device.CallsOf<PrimitivesDrawn>().size(), c.expected ? 1u : 0u) << c.name;
    }
    f.renderer.EndDialog();
  }
}

TEST(DXRendererTest, ScalesTheWholeTextureWhenTheSourceIsEmptyAndTintsByTheCurrentColour) {
  Fixture f;
  f.MakeDevice();
  DXResource element(&f.renderer);
  element.SetImage("PANEL");  // 64 x 32
  element.imageColors.SetCurrent(UI::ColorValue::FromArgb(0x80FF8000));
  f.renderer.BeginDialog(0, {}, {100, 50, 400, 350}, 0);
  // The source is still empty, so the whole 64 x 32 texture is used: 128 / 64 = 2 across and 16 /
  // 32 = 0.5 down.
  ASSERT_TRUE(f.renderer.DrawSprite({0, 0, 128, 16}, {}, element));
  element.source = {0, 0, 32, 32};
  // Now half the texture is shown, 32 x 32 scaled to 64 x 64, which gives 2 both ways.
  ASSERT_TRUE(f.renderer.DrawSprite({0, 0, 64, 64}, {}, element));
  f.renderer.EndDialog();
  const auto drawn = f.device.CallsOf<SpriteDrawn>();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].source, (IntRect{0, 0, 64, 32}));
  EXPECT_EQ(drawn[0].color, 0x80FF8000u);
  EXPECT_EQ(drawn[0].mode, platform::gfx::SpriteMode::Alpha);
  // The corner lands on the panel's corner: position times the scale.
  struct Expect {
    float scaleX, scaleY;
  };
  const Expect expected[] = {{2.0f, 0.5f}, {2.0f, 2.0f}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(drawn[i].transform.m[0][0], expected[i].scaleX) << i;
    EXPECT_FLOAT_EQ(drawn[i].transform.m[1][1], expected[i].scaleY) << i;
    EXPECT_FLOAT_EQ(drawn[i].position.x * expected[i].scaleX, 100.0f) << i;
    EXPECT_FLOAT_EQ(drawn[i].position.y * expected[i].scaleY, 50.0f) << i;
  }
}

TEST(DXRendererTest, APanelRestoresTheSpriteModeItFound) {
  struct Case {
    const char* name;
    bool begun;
    platform::gfx::SpriteMode mode;
  };
  const Case cases[] = {{"opaque", true, platform::gfx::SpriteMode::Opaque},
                        {"alpha", true, platform::gfx::SpriteMode::Alpha},
                        {"not begun", false, platform::gfx::SpriteMode::Opaque}};
  for (const Case& c : cases) {
    Fixture f;
    f.MakeDevice();
    if (c.begun) f.sprite.Begin(c.mode);
    // The background is half transparent, so it is drawn. The panel is 100 wide and the transform
    // doubles it, which puts the fill's far corner, vertex 2, at x = 200.
    f.renderer.BeginDialog(0, platform::MatrixScaling(2, 2, 1), {0, 0, 100, 100}, 0x80000000);
    EXPECT_EQ(f.sprite.Mode(), platform::gfx::SpriteMode::Alpha) << c.name;
    // The background filled the panel through the transform.
    const auto fill = f.device.CallsOf<PrimitivesDrawn>();
    ASSERT_EQ(fill.size(), 1u) << c.name;
    EXPECT_EQ(fill[0].vertices[2].x, 200.0f) << c.name;
    // Leaves a transform behind on purpose, so the check for identity at the end shows that
    // EndDialog reset it.
    f.sprite.SetTransform(platform::MatrixScaling(3, 3, 1));
    f.renderer.EndDialog();
    EXPECT_EQ(f.sprite.IsBegun(), c.begun) << c.name;
    // The mode is compared just when the sprite had been begun, since EndDialog ends it otherwise
    // and has no mode to bring back.
    if (c.begun) {
      EXPECT_EQ(f.sprite.Mode(), c.mode) << c.name;
    }
    EXPECT_TRUE(platform::MatrixBytesEqual(f.sprite.GetTransform(), platform::Matrix{})) << c.name;
  }
}

TEST(DXRendererTest, ShadowsAreTheTextInBlackOnePixelDownAndRight) {
  struct Case {
    const char* name;
    bool laidOut;  // DrawText of a laid-out block, else DrawString
    bool shadow;
  };
  const Case cases[] = {{"string", false, false}, {"string with shadow", false, true},
                        {"text", true, false},    {"text with shadow", true, true}};
  for (const Case& c : cases) {
    Fixture f;
    f.MakeDevice();
    f.renderer.AddFont(1, "Body", "Sans", 16, 400, false);
    DXResource element(&f.renderer);
    element.font = 1;
    element.fontColors.SetCurrent(UI::ColorValue::FromArgb(0x80FFFF00));
    f.renderer.BeginDialog(0, {}, {100, 50, 400, 350}, 0);
    DXFont text(f.renderer);
    text.SetPart(&element, {0, 0, 300, 300});
    text.SetText("Lamp", true);
    // In the panel at (100, 50) without scroll, the text's corner lands on (110, 70) and the
    // shadow's on (111, 71).
    const IntRect at{10, 20, 200, 60};
    // The string is longer than the laid-out text but is cut to 4 characters, so both ways of
    // drawing must show the same "Lamp".
    if (c.laidOut)
      EXPECT_TRUE(f.renderer.DrawText({}, text, element, at, c.shadow)) << c.name;
    else
      EXPECT_TRUE(f.renderer.DrawString({}, "Lamp room", element, at, c.shadow, 4)) << c.name;
    f.renderer.EndDialog();
    const auto& drawn = f.fonts.drawn;
    ASSERT_EQ(drawn.size(), c.shadow ? 2u : 1u) << c.name;
    // The shadow is drawn first so that the text covers it. Without a shadow there is one draw,
    // and front and back are the same.
    const auto& shadow = drawn.front();
    const auto& face = drawn.back();
    EXPECT_EQ(face.text, "Lamp") << c.name;
    EXPECT_EQ(face.x, 110) << c.name;
    EXPECT_EQ(face.y, 70) << c.name;
    EXPECT_EQ(face.color, 0x80FFFF00u) << c.name;
    if (!c.shadow) continue;
    EXPECT_EQ(shadow.x, 111) << c.name;
    EXPECT_EQ(shadow.y, 71) << c.name;
    // Black with the alpha of the text colour, 0x80, so a faded text has an equally faded shadow.
    EXPECT_EQ(shadow.color, 0x80000000u) << c.name;
  }
}

TEST(DXRendererTest, RectanglesGoThroughTheTransformRoundedToPixels) {
  struct Case {
    const char* name;
    platform::Matrix transform;
    bool outline;
    std::vector<std::pair<float, float>> expected;
  };
  // (10, 20) - (30, 40) in a panel at (100, 50): (110, 70) - (130, 90).
  const Case cases[] = {
      {"filled, scaled", platform::MatrixScaling(2, 2, 1), false, {{220, 140}, {260, 140}, {260, 180}, {220, 180}}},
      {"filled, rounded", platform::MatrixTranslation(0.5f, 0.4f, 0), false,
       {{111, 70}, {131, 70}, {131, 90}, {111, 90}}},
      {"outlined: the last column and row are inside", {}, true,
       {{110, 70}, {129, 70}, {129, 89}, {110, 89}, {110, 70}}},
  };
  // Moving by (0.5, 0.4) gives 110.5, which rounds to 111, and 70.4, which rounds to 70. The
  // outline ends at 130 - 1 = 129 and 90 - 1 = 89.
  for (const Case& c : cases) {
    Fixture f;
    f.MakeDevice();
    f.renderer.BeginDialog(0, {}, {100, 50, 300, 150}, 0);
    f.renderer.SetClipping(false);
    EXPECT_TRUE(f.renderer.DrawRect({10, 20, 30, 40}, c.transform, 0x80102030, c.outline)) << c.name;
    f.renderer.EndDialog();
    const auto drawn = f.device.CallsOf<PrimitivesDrawn>();
    ASSERT_EQ(drawn.size(), 1u) << c.name;
    EXPECT_EQ(drawn[0].type, c.outline ? platform::gfx::PrimitiveType::LineStrip
                                       : platform::gfx::PrimitiveType::TriangleFan)
        << c.name;
    // A filled rectangle has 4 corners; an outline has 5 vertices because it returns to its first
    // corner.
    ASSERT_EQ(drawn[0].vertices.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(drawn[0].vertices[i].x, c.expected[i].first) << c.name << " vertex " << i;
      EXPECT_EQ(drawn[0].vertices[i].y, c.expected[i].second) << c.name << " vertex " << i;
      EXPECT_EQ(drawn[0].vertices[i].color, 0x80102030u) << c.name;
    }
  }
}

}  // namespace
