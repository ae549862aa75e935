// Overlays in a running scene, drawn on the recording device: one placement
// or a table of them, the colour and the transform, the picture shared
// through the surface cache, the creation errors and what drawing does with
// a table a script spoiled.
#include "scene/objects/overlay_ar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/image/test_pictures.h"
#include "qvui/values/lua_rect.h"
#include "render/d3d9.h"
#include "render/surface.h"
#include "render_fixture.h"
#include "scene/ar_factory.h"
#include "scene_fixture.h"

namespace {

using platform::IntRect;
using platform::gfx::SpriteMode;
using platform::gfx::recording::RecordingDevice;
using platform::gfx::recording::SpriteDrawn;
using platform::gfx::recording::TextureCreated;
using platform::image::testing::MakePicture;

// Only to reach RenderFixture's packing of picture files.
struct Pictures : RenderFixture {
  using RenderFixture::PictureFile;
};

// Each test writes a scene script, runs it for a frame and compares the sprite draws the recording
// device noted with what the script asked for. Overlays, renderer and surface cache are the real
// ones, so cache counts and texture ids can be checked beside the draws. The order of the members
// matters: they are destroyed from last to first, so the cache goes before the renderer it belongs
// to.
class OverlayTest : public SceneFixture {
 protected:
  OverlayTest() {
    // "WIDE" is 40 x 20 in the main tree and in "OTHER", where "ONLYOTHER"
    // lives too; "GLASS" has alpha.
    Pack("CIFTREE", {Pictures::PictureFile("WIDE", MakePicture(40, 20, false)),
                     Pictures::PictureFile("TALL", MakePicture(10, 30, false)),
                     Pictures::PictureFile("GLASS", MakePicture(16, 16, true))});
    Pack("OTHER", {Pictures::PictureFile("WIDE", MakePicture(40, 20, false)),
                   Pictures::PictureFile("ONLYOTHER", MakePicture(8, 8, false))});
    // The factory hands the device over to the renderer but keeps a plain pointer in `device`,
    // taken before ownership moves. That pointer is good only as long as the renderer keeps this
    // device.
    renderer.Init(
        [this](std::string*) {
          auto made = std::make_unique<RecordingDevice>();
          device = made.get();
          return made;
        },
        true, cache);
    // Surfaces() is read after Init, when the device exists, and before Start creates the first
    // overlay that needs a picture.
    surfaceContext = renderer.Surfaces();
  }
  // The scenes, and the pictures their objects hold, go before the renderer.
  ~OverlayTest() override { stack.reset(); }

  // The checks stand in a void function because ASSERT_* returns from the function it is in, which
  // a constructor does not allow. A failure here ends this call only; the constructor goes on.
  void Pack(const std::string& tree, const std::vector<cifpack::PackedFile>& files) {
    const std::string path = (temp / (tree + ".DAT")).string();
    std::string error;
    ASSERT_TRUE(cifpack::WriteTree(path, files, error)) << error;
    ASSERT_TRUE(cif.LoadTree(path, true));
  }

  // Runs a scene of the Summary and `body` for one frame.
  void Start(const std::string& body) {
    WriteScene("s1", "summary = AR:Summary{ env = 'x' }\n" + body);
    Begin("MainStream", "s1");
    Frame();
  }

  // The sprite draws of one frame's drawing.
  std::vector<SpriteDrawn> Draw() {
    // What earlier frames and script runs recorded is dropped first, so the result holds the draws
    // of this RenderAll alone.
    device->ClearCalls();
    stack->RenderAll();
    return device->CallsOf<SpriteDrawn>();
  }

  // The object behind a script global. The handle is popped again, so the Lua stack ends as it
  // began, and the reference holds only while the scene keeps the object. A global of another kind
  // throws, which fails the test instead of going on with a null.
  OverlayAR& Overlay(const std::string& global) {
    lua_State* L = State();
    lua_getglobal(L, global.c_str());
    auto* overlay = dynamic_cast<OverlayAR*>(AR::FromHandle(L, -1));
    lua_pop(L, 1);
    if (!overlay) throw std::runtime_error(global + " is no overlay");
    return *overlay;
  }

  // Answers 0 when the overlay has no surface or the surface no texture, so the comparison with a
  // draw's texture needs no null checks of its own.
  uint32_t TextureOf(const OverlayAR& overlay) {
    return overlay.GetSurface() && overlay.GetSurface()->GetTexture() ? overlay.GetSurface()->GetTexture()->Id() : 0;
  }

  // Where draws put the picture's corner (z is always 0).
  using Place = std::pair<float, float>;
  static Place At(int32_t x, int32_t y) { return {float(x), float(y)}; }
  static Place PlaceOf(const SpriteDrawn& draw) { return {draw.position.x, draw.position.y}; }
  // Keeps the order of the draws. A test that draws from a table with named keys has to sort the
  // result before comparing.
  static std::vector<Place> Positions(const std::vector<SpriteDrawn>& draws) {
    std::vector<Place> positions;
    for (const SpriteDrawn& draw : draws) positions.push_back(PlaceOf(draw));
    return positions;
  }

  // Device objects leave the renderer's list when they go: it goes last.
  D3D9 renderer;
  D3D9::SurfaceCache cache;
  RecordingDevice* device = nullptr;
};

// The source is 10 x 5 and so is the placement, as the size rule asks. The draw is expected to
// carry the untouched corner (100, 50) and, apart from it, the combined world matrix.
TEST_F(OverlayTest, DrawsItsSourceOnceAtOnScreenThroughItsWorldTransform) {
  Start(R"(
    lamp = AR:Overlay{ ovl = "wide", source = Rect:New(2, 3, 12, 8), onScreen = Rect:New(100, 50, 110, 55),
                       transform = Matrix:Scaling(2, 2, 1) })");
  // The scene's own transform lies above the overlay's.
  Current().SetTransform(platform::MatrixTranslation(7, 9, 0));

  const std::vector<SpriteDrawn> draws = Draw();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].texture, TextureOf(Overlay("lamp")));
  EXPECT_EQ(draws[0].source, (IntRect{2, 3, 12, 8}));
  EXPECT_EQ(PlaceOf(draws[0]), At(100, 50));
  // The overlay's scaling applies first and the scene's translation after it: the corner (100, 50)
  // becomes (200, 100) and then (207, 109). The other order would scale the translation too and
  // give (214, 118).
  const platform::Matrix world =
      platform::MatrixMultiply(platform::MatrixScaling(2, 2, 1), platform::MatrixTranslation(7, 9, 0));
  // The comparison is byte for byte with no tolerance, so the expected matrix is built by the same
  // multiplication instead of being written out as numbers.
  EXPECT_TRUE(platform::MatrixBytesEqual(draws[0].transform, world));
  EXPECT_EQ(draws[0].color, 0xFFFFFFFFu);
  // Opaque needs both halves: "WIDE" was packed without alpha, and the default colour has the
  // alpha 0xFF.
  EXPECT_EQ(draws[0].mode, SpriteMode::Opaque);

  // Not drawn while inactive; done objects neither.
  Run("MainStream", "lamp.active = false");
  EXPECT_TRUE(Draw().empty());
}

// One overlay moves from the table form to a single Rect and back, so each assignment has to
// switch the form as well as the value.
TEST_F(OverlayTest, DrawsAtEveryRectOfAnOnScreenTable) {
  Start(R"(
    places = { Rect:New(0, 0, 10, 5), Rect:New(20, 0, 30, 5), north = Rect:New(0, 40, 10, 45) }
    lamp = AR:Overlay{ ovl = "wide", source = Rect:New(0, 0, 10, 5), onScreen = places })");
  EXPECT_EQ(Eval("MainStream", "lamp.onScreen == places"), "true") << "the table itself is kept";
  // Lua promises no order for walking a table with a named key such as `north`, so the places are
  // sorted. Pairs compare by x and then by y, which puts (0, 40) before (20, 0).
  std::vector<Place> positions = Positions(Draw());
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions, (std::vector{At(0, 0), At(0, 40), At(20, 0)}));

  // The table is read when drawing: a change in place shows.
  Run("MainStream", "places[4] = Rect:New(5, 5, 15, 10)");
  EXPECT_EQ(Draw().size(), 4u);
  // An empty table is a valid set of placements. It draws nothing and does not fall back to an
  // earlier placement.
  Run("MainStream", "lamp.onScreen = {}");
  EXPECT_TRUE(Draw().empty());
  Run("MainStream", "lamp.onScreen = Rect:New(60, 60, 70, 65)");
  EXPECT_EQ(Positions(Draw()), std::vector{At(60, 60)});
  EXPECT_EQ(Eval("MainStream", "tostring(lamp.onScreen)"), "(60,60,70,65) - 10x5");
  // `places` still holds the Rect added in place above, so it yields four draws, not the three it
  // was created with.
  Run("MainStream", "lamp.onScreen = places");
  EXPECT_EQ(Draw().size(), 4u);

  // Without its script table ("Clean") the table form draws nothing.
  Run("MainStream", "lamp:Clean()");
  EXPECT_TRUE(Draw().empty());
}

// Covers two moments: a bad value present when "onScreen" is assigned raises a script error, while
// one that arrives later is met by the drawing, which has to go on without raising.
TEST_F(OverlayTest, ANonRectInTheTableIsRefusedWhenSetAndSkippedOnceWhenDrawn) {
  Start(R"(
    places = { Rect:New(0, 0, 10, 5) }
    lamp = AR:Overlay{ ovl = "wide", source = Rect:New(0, 0, 10, 5), onScreen = Rect:New(1, 1, 11, 6) })");
  const std::string refused = Run("MainStream", "lamp.onScreen = { Rect:New(0, 0, 10, 5), 'north' }");
  EXPECT_NE(refused.find("onScreen[2]: QV.Rect expected, got string"), std::string::npos) << refused;
  // The first value of the refused table was a proper Rect, yet nothing of that table is used. The
  // table is taken whole or not at all.
  EXPECT_EQ(Positions(Draw()), std::vector{At(1, 1)}) << "the single placement stays";
  EXPECT_NE(Run("MainStream", "AR:Overlay{ ovl = 'wide', source = Rect:New(0, 0, 1, 1), onScreen = { 5 } }")
                .find("QV.Rect expected, got number"),
            std::string::npos);

  // Spoiled after it was set: the rest is drawn, one warning in all, no script error.
  Run("MainStream", "lamp.onScreen = places places[2] = 'north' places[3] = Rect:New(30, 0, 40, 5)");
  // Of the three values, places[1] and places[3] are Rects, so two draws remain. The second frame
  // is there to show that the warning does not come once per frame.
  EXPECT_EQ(Draw().size(), 2u);
  EXPECT_EQ(Draw().size(), 2u);
  EXPECT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
  EXPECT_NE(warnings.All().find("Overlay wide skips a value of its onScreen table that is a string, not a QV.Rect"),
            std::string::npos)
      << warnings.All();
  // Setting "onScreen" again reports anew.
  Run("MainStream", "lamp.onScreen = { Rect:New(0, 0, 10, 5) } lamp.onScreen[2] = false");
  // The value `false` stays in the table as an entry, where nil would have removed the key and
  // left the drawing nothing to skip.
  Draw();
  EXPECT_EQ(warnings.Warnings().size(), 2u) << warnings.All();
}

// Changing the fields of a Rect inside the table does not pass through the overlay's setter, so
// its checks cannot see the change. Only the drawing can notice it.
TEST_F(OverlayTest, APlacementWidenedBeyondReachAfterItWasSetIsSkippedWhenDrawn) {
  Start(R"(
    places = { Rect:New(0, 0, 10, 5), Rect:New(30, 0, 40, 5) }
    lamp = AR:Overlay{ ovl = "wide", source = Rect:New(0, 0, 10, 5), onScreen = places })");
  ASSERT_EQ(Draw().size(), 2u);
  // Each edge fits in 32 bits, but the width is 2000000000 - (-2000000000) = 4000000000, more than
  // the 2147483647 a signed 32-bit integer holds. Such a Rect has to be dropped before its size is
  // computed.
  Run("MainStream", "places[1].left = -2000000000 places[1].right = 2000000000");
  EXPECT_EQ(Positions(Draw()), std::vector{At(30, 0)});
  EXPECT_EQ(Draw().size(), 1u);
  EXPECT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
  EXPECT_NE(warnings.All().find("Overlay wide skips a value of its onScreen table that is a QV.Rect beyond the reach "
                                "of drawing (-1000000 to 1000000)"),
            std::string::npos)
      << warnings.All();
}

// The mode is Alpha when either the picture or the colour is translucent. The top byte of the
// colour is its alpha: 0xFF804020 tints but stays Opaque, 0x80FFFFFF turns the opaque "wide" to
// Alpha, and "glass" is Alpha even under the default colour.
TEST_F(OverlayTest, ATranslucentColourDrawsInAlphaMode) {
  const struct {
    const char* picture;
    const char* color;  // nil: the default
    uint32_t drawn;
    SpriteMode mode;
  } cases[] = {
      {"wide", "nil", 0xFFFFFFFF, SpriteMode::Opaque},
      {"wide", "Color:New(0xFF804020)", 0xFF804020, SpriteMode::Opaque},
      {"wide", "Color:New(0x80FFFFFF)", 0x80FFFFFF, SpriteMode::Alpha},
      {"glass", "nil", 0xFFFFFFFF, SpriteMode::Alpha},
  };
  Start("");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.color);
    // The lamp of the case before is made inactive first, because the scene would go on drawing it
    // after the global is overwritten. That keeps each case at one draw.
    ASSERT_EQ(Run("MainStream", std::string("if lamp then lamp.active = false end lamp = AR:Overlay{ ovl = '") +
                                    c.picture + "', source = Rect:New(0, 0, 4, 4), onScreen = Rect:New(0, 0, 4, 4), "
                                    "modColor = " + c.color + " }"),
              "");
    Frame();
    const std::vector<SpriteDrawn> draws = Draw();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].color, c.drawn);
    EXPECT_EQ(draws[0].mode, c.mode);
  }
  // Set later, the same.
  Run("MainStream", "lamp.modColor = Color:New(0x80FFFFFF)");
  // `lamp` is the "glass" overlay of the last case by now, which draws in Alpha mode whatever its
  // colour. Only the colour can tell that the assignment took effect.
  EXPECT_EQ(Draw().at(0).color, 0x80FFFFFFu);
}

// Follows the use counts of the shared pictures through renames: each overlay holds one use of its
// picture, and a change has to take the new use and give back the old one.
TEST_F(OverlayTest, ChangingThePictureKeepsTheCacheCountsRight) {
  Start(R"(
    lamp = AR:Overlay{ ovl = "wide", source = Rect:New(0, 0, 4, 4), onScreen = Rect:New(0, 0, 4, 4) }
    bell = AR:Overlay{ ovl = "WIDE", source = Rect:New(0, 0, 4, 4), onScreen = Rect:New(0, 0, 4, 4) })");
  // The reference is used across all the script runs below, since the scene keeps the object, but
  // not after stack.reset() has destroyed it.
  OverlayAR& lamp = Overlay("lamp");
  // The scripts wrote "wide" and "WIDE". Both lead to one cache entry, so letter case does not
  // load a picture twice.
  EXPECT_EQ(cache.UseCount("WIDE"), 2u) << "shared by name";
  const Surface* wide = lamp.GetSurface();

  Run("MainStream", "lamp.ovl = 'tall'");
  EXPECT_EQ(cache.UseCount("WIDE"), 1u);
  EXPECT_EQ(cache.UseCount("TALL"), 1u);
  EXPECT_EQ(Draw().at(0).texture, TextureOf(lamp));

  // The same name again: the picture is never given back in between, so not reloaded.
  const Surface* tall = lamp.GetSurface();
  // Texture creations recorded so far are dropped, so any found below would come from assigning
  // the same name again.
  device->ClearCalls();
  Run("MainStream", "lamp.ovl = 'TALL'");
  EXPECT_EQ(lamp.GetSurface(), tall);
  EXPECT_EQ(cache.UseCount("TALL"), 1u);
  EXPECT_TRUE(device->CallsOf<TextureCreated>().empty());
  Run("MainStream", "bell.ovl = 'WIDE'");
  // Here `bell` is the only user of "WIDE". Giving the picture back before taking it again would
  // have let the count fall to 0 on the way.
  EXPECT_EQ(cache.UseCount("WIDE"), 1u);
  EXPECT_EQ(Overlay("bell").GetSurface(), wide);

  // A tree alone changes nothing; the next picture comes from it.
  Run("MainStream", "lamp.tree = 'OTHER'");
  EXPECT_EQ(lamp.GetSurface(), tall);
  EXPECT_EQ(Eval("MainStream", "lamp.tree .. ' ' .. lamp.ovl"), "OTHER TALL");
  Run("MainStream", "lamp.ovl = 'OnlyOther'");
  // `lamp` was the last user of "TALL", so its count goes from 1 to 0 with the change.
  EXPECT_EQ(cache.UseCount("TALL"), 0u);
  ASSERT_NE(lamp.GetSurface(), nullptr);
  // "ONLYOTHER" is packed 8 pixels wide and in the second tree only, so this width shows that the
  // changed `tree` was used.
  EXPECT_EQ(lamp.GetSurface()->Width(), 8) << "loaded from OTHER";

  // The scene's end gives every picture back.
  stack.reset();
  EXPECT_TRUE(cache.Empty()) << cache.Names().size();
}

// Each case spoils or leaves out one field of a creation that would otherwise succeed, and each
// has to end in a script error without leaving a picture or an object behind.
TEST_F(OverlayTest, CreationErrorsNameWhatIsWrongAndGiveThePictureBack) {
  Start("");
  // Both fragments end in a comma so that more fields can follow. Where none does, the trailing
  // comma is still valid in a Lua table.
  const std::string source = "source = Rect:New(0, 0, 4, 4), ";
  const std::string onScreen = "onScreen = Rect:New(0, 0, 4, 4), ";
  const struct {
    std::string fields;
    const char* error;
  } cases[] = {
      {onScreen + "ovl = 'wide'", "QV.Rect expected, got nil"},
      {"source = 5, " + onScreen + "ovl = 'wide'", "QV.Rect expected, got number"},
      {source + "ovl = 'wide'", "QV.Rect expected, got nil"},
      {source + onScreen, "OverlayAR must be created with a ovl parameter"},
      {source + onScreen + "ovl = 7", "OverlayAR must be created with a ovl parameter"},
      {source + onScreen + "ovl = 'wide', transform = Rect:New(0, 0, 1, 1)", "QV.Matrix expected"},
      {source + onScreen + "ovl = 'wide', modColor = 0xFFFFFFFF", "QV.Color expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string error = Run("MainStream", "AR:Overlay{ " + c.fields + " }");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Checked inside the loop so that a picture kept by one case is reported under that case and
    // not under a later one.
    EXPECT_TRUE(cache.Empty()) << "the half-made overlay gave its picture back";
  }
  // The Summary is the one object left in the two lists together; none of the seven refused
  // creations stayed in the scene.
  EXPECT_EQ(Current().GetObjects().ListA().size() + Current().GetObjects().ListB().size(), 1u);
}

TEST_F(OverlayTest, FieldsReadBackAndSetWithTheirTypesChecked) {
  Start(R"(
    lamp = AR:Overlay{ ovl = "wide", tree = "CIFTREE", source = Rect:New(1, 2, 5, 6),
                       onScreen = Rect:New(9, 9, 13, 13), transform = Matrix:Translation(3, 4, 0),
                       modColor = Color:New(0x80102030), z = 2 })");
  // Values are compared as text, the form Eval gives. A Rect prints its edges and size, so
  // (1,2,5,6) reads 4x4, and the translation sits in row 4 of the matrix.
  const struct {
    const char* expression;
    const char* value;
  } reads[] = {
      {"lamp.ovl", "wide"},
      {"lamp.tree", "CIFTREE"},
      {"tostring(lamp.source)", "(1,2,5,6) - 4x4"},
      {"tostring(lamp.onScreen)", "(9,9,13,13) - 4x4"},
      {"lamp.transform[4].x .. ',' .. lamp.transform[4].y", "3,4"},
      {"lamp.modColor == Color:New(0x80102030)", "true"},
      {"lamp.z", "2"},
  };
  for (const auto& r : reads) EXPECT_EQ(Eval("MainStream", r.expression), r.value) << r.expression;

  // Strings are checked strictly: Lua would convert the number 4 to a string, yet `tree` refuses
  // it.
  const struct {
    const char* code;
    const char* error;
  } writes[] = {
      {"lamp.source = {}", "QV.Rect expected, got table"},
      {"lamp.onScreen = 3", "QV.Rect expected, got number"},
      {"lamp.ovl = nil", "string expected, got nil"},
      {"lamp.tree = 4", "string expected, got number"},
      {"lamp.transform = 1", "QV.Matrix expected"},
      {"lamp.modColor = 'red'", "QV.Color expected"},
      {"lamp:Reset()", "Cannot reset AR"},
      {"lamp:Restart()", "Cannot reset AR"},
  };
  for (const auto& w : writes) {
    const std::string error = Run("MainStream", w.code);
    EXPECT_NE(error.find(w.error), std::string::npos) << w.code << ": " << error;
  }
  // Keys that are not the overlay's own go to its script table.
  Run("MainStream", "lamp.keeper = 'Ada' lamp.source = Rect:New(0, 0, 2, 2)");
  EXPECT_EQ(Eval("MainStream", "lamp.keeper .. tostring(lamp.source)"), "Ada(0,0,2,2) - 2x2");
  // Read from the C++ object as well, to show that the assignment changed the overlay and not just
  // a value in its script table.
  EXPECT_EQ(Overlay("lamp").Source(), (IntRect{0, 0, 2, 2}));
}

// The widths agree at 100 and the heights differ, 50 against 60. Creation and the first frame
// pass, as the sizes are compared only when the picture is drawn.
TEST_F(OverlayTest, SourceAndPlacementOfDifferentSizesStopTheProgramAtTheFirstDraw) {
  Start(R"(lamp = AR:Overlay{ ovl = "wide", source = Rect:New(0, 0, 100, 50), onScreen = Rect:New(0, 0, 100, 60) })");
  EXPECT_FATAL(Draw(), "Surface::Render",
               "In surface WIDE, source and dest rectangles are not the same size\r\n"
               "source: (0, 0, 100, 50) - 100x50\r\ndest: (0, 0, 100, 60) - 100x60");
}

// What the "Draw" object uses: the overlay behind a handle and its picture
// drawn with other placements.
int DrawOverlayAt(lua_State* L) {
  // The handle is checked before anything is drawn, so a wrong first argument ends the call with
  // its error and no sprite.
  const OverlayAR* overlay = OverlayAR::Check(L, 1);
  OverlayAR::RenderAt(*overlay, Lua::CheckRectValue(L, 2), Lua::CheckRectValue(L, 3), platform::MatrixIdentity(),
                      0x40FFFFFF);
  return 0;
}

TEST_F(OverlayTest, OthersDrawAnOverlaysPictureWithTheirOwnPlacements) {
  Start(R"(lamp = AR:Overlay{ ovl = "wide", source = Rect:New(0, 0, 4, 4), onScreen = Rect:New(0, 0, 4, 4) })");
  // Registered after Start, because the function goes into the Lua state of the running scene.
  lua_register(State(), "DrawOverlayAt", &DrawOverlayAt);
  // Draw() is not used here: the sprite is drawn while the script runs, so the recording is
  // cleared by hand. It also keeps the lamp's own placement out of the result.
  device->ClearCalls();
  ASSERT_EQ(Run("MainStream", "DrawOverlayAt(lamp, Rect:New(10, 0, 30, 10), Rect:New(200, 100, 220, 110))"), "");
  const std::vector<SpriteDrawn> draws = device->CallsOf<SpriteDrawn>();
  ASSERT_EQ(draws.size(), 1u);
  // Source and destination are both 20 x 10, (10..30, 0..10) and (200..220, 100..110), so the size
  // rule also holds for placements given by the caller.
  EXPECT_EQ(draws[0].source, (IntRect{10, 0, 30, 10}));
  EXPECT_EQ(PlaceOf(draws[0]), At(200, 100));
  // "WIDE" is opaque; it is the alpha 0x40 of the caller's colour that selects this mode.
  EXPECT_EQ(draws[0].mode, SpriteMode::Alpha);

  // Another scene object, the Scene global and a plain number are all refused with the error that
  // names the expected type.
  for (const char* other : {"summary", "Scene", "5"}) {
    const std::string error =
        Run("MainStream", std::string("DrawOverlayAt(") + other + ", Rect:New(0, 0, 1, 1), Rect:New(0, 0, 1, 1))");
    EXPECT_NE(error.find("QV.Overlay expected"), std::string::npos) << other << ": " << error;
  }
}

// A picture that is not there: the warning says where it was looked for and
// which scene line asked for it, whichever kind of object and way asked.
TEST_F(OverlayTest, AMissingPictureNamesWhereItWasLookedForAndTheLineThatAskedForIt) {
  Start("a = AR:Overlay{ ovl = 'ShopFront', source = Rect:New(0, 0, 4, 4), onScreen = Rect:New(0, 0, 4, 4) }\n"
        "b = AR:Overlay{ ovl = 'wide', source = Rect:New(0, 0, 4, 4), onScreen = Rect:New(0, 0, 4, 4) }\n"
        "b.ovl = 'ShopBack'\n"
        "c = AR:AnimOverlay{ ovl = 'ShopSign', onScreen = Rect:New(0, 0, 4, 4),\n"
        "                    sources = { Rect:New(0, 0, 4, 4) } }\n");
  struct Case {
    const char* picture;  // as the script names it
    const char* key;      // as the archive is searched for it
    int line;             // of s1, whose first line is the Summary
  } cases[] = {{"ShopFront", "SHOPFRONT", 2}, {"ShopBack", "SHOPBACK", 4}, {"ShopSign", "SHOPSIGN", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    const std::string name = c.picture, key = c.key;
    const auto& all = warnings.Warnings();
    // The warnings are searched by picture name and not by position, so the order in which the
    // pictures were asked for does not matter.
    auto found = std::find_if(all.begin(), all.end(), [&](const std::string& text) {
      return text.find("could not extract file " + name) != std::string::npos;
    });
    // ASSERT and not EXPECT, since the checks below read through the iterator.
    ASSERT_NE(found, all.end()) << warnings.All();
    EXPECT_NE(found->find("Could not find file " + key + " (looked in the tree CIFTREE ("), std::string::npos)
        << *found;
    EXPECT_NE(found->find("CIFTREE.DAT)"), std::string::npos) << "the tree's file: " << *found;
    EXPECT_NE(found->find("; asked for by scene s1 at "), std::string::npos) << *found;
    EXPECT_NE(found->find("s1.lua:" + std::to_string(c.line)), std::string::npos) << *found;
  }
}

}  // namespace
