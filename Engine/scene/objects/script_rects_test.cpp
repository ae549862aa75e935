// Rectangles that scripts give scene objects to draw or emit: one that no
// drawing can use (edges far apart, a width beyond 32 bits) is refused where
// it is given, with a script error naming its field, for every kind that
// takes one; the objects keep what they had.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing_scene_fixture.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/render/renderer.h"
#include "qvui/testing/recording_sprite_backend.h"
#include "scene/objects/draw_script.h"

namespace {

// Edges that are ints, a width that is not.
constexpr const char* kWide = "Rect:New(-2000000000, 0, 2000000000, 10)";
// Edges within reach, a height beyond it.
constexpr const char* kTall = "Rect:New(0, -600000, 10, 600000)";

// Gives each kind of object that takes a rectangle a good one, so that a refused value has
// something to leave untouched. The movie processor and text renderer are added to the host before
// the factory receives it, so scripts can create AR:Movie and AR:Text.
class ScriptRectsTest : public DrawingSceneFixture {
 protected:
  ScriptRectsTest() {
    Pack({Picture("LEAF", 40, 20)});
    MakeMovie("TEN", movie_testing::MovieSpec{});  // 32 x 16
    text.AddFont(4, "Body", "Sans", 16, 400, false);
    text.AddColorSet(4, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    text.OnCreateDevice(textSprite, nullptr);
    Scene::ContextHost host = MakeHost();
    host.movieProcessor = [this] { return &movies; };
    host.textRenderer = [this] { return &text; };
    stack = std::make_unique<Stack>(std::make_unique<Scene::ScriptedContextFactory>(host), &loadSave);
    StartScene(R"(
      ten = Rect:New(0, 0, 10, 10)
      leaf = AR:Overlay{ ovl = 'leaf', source = ten, onScreen = ten }
      note = AR:Text{ onScreen = Rect:New(0, 0, 200, 100), text = 'a', useAutotext = false }
      anim = AR:AnimOverlay{ ovl = 'leaf', sources = { ten }, onScreen = ten }
      movie = AR:Movie{ movie = 'ten', onScreen = Rect:New(0, 0, 32, 16) }
      sparks = AR:Particle{ ovl = 'leaf', frequency = 1, life = 1 })");
  }
  // The scenes reach text through the host's lambda, and this class's members die before those of
  // the base fixture, so the stack has to go first.
  ~ScriptRectsTest() override { stack.reset(); }

  // Declaration order matters here: textSprite is built on textDevice and text on fonts, so each
  // must come after what it uses.
  platform::text::fixed::FixedFontSystem fonts;
  platform::gfx::recording::RecordingDevice textDevice;
  UITesting::DeviceSpriteBackend textSprite{textDevice};
  DXRenderer text{fonts};
  Lua::Draw draw{renderer};
};

TEST_F(ScriptRectsTest, ARectangleNoDrawingCanUseIsRefusedByItsField) {
  struct Case {
    std::string code;  // %R stands for the rectangle
    // The name the error must give; an entry of a list carries its Lua index, counted from 1, so
    // the second of { ten, %R } is onScreen[2].
    const char* field;
  };
  // Each kind is tried where it is created and, for existing objects, where a field is assigned.
  // The constructor makes no movie called 'other', yet the error expected there is still the one
  // about the rectangle.
  const Case cases[] = {
      {"AR:Overlay{ ovl = 'leaf', source = %R, onScreen = ten }", "source"},
      {"AR:Overlay{ ovl = 'leaf', source = ten, onScreen = %R }", "onScreen"},
      {"AR:Overlay{ ovl = 'leaf', source = ten, onScreen = { ten, %R } }", "onScreen[2]"},
      {"leaf.source = %R", "source"},
      {"leaf.onScreen = %R", "onScreen"},
      {"leaf.onScreen = { %R }", "onScreen[1]"},
      {"AR:Text{ onScreen = %R, text = 'a', useAutotext = false }", "onScreen"},
      {"note.onScreen = %R", "onScreen"},
      {"AR:AnimOverlay{ ovl = 'leaf', sources = { ten }, onScreen = %R }", "onScreen"},
      {"AR:AnimOverlay{ ovl = 'leaf', sources = { ten }, onScreen = ten, source = %R }", "source"},
      {"AR:AnimOverlay{ ovl = 'leaf', sources = { ten, %R }, onScreen = ten }", "sources[2]"},
      {"anim.onScreen = %R", "onScreen"},
      {"anim.source = %R", "source"},
      {"anim.sources = { %R }", "sources[1]"},
      {"AR:Movie{ movie = 'other', onScreen = %R }", "onScreen"},
      {"AR:Movie{ movie = 'other', onScreen = Rect:New(0, 0, 32, 16), source = %R }", "source"},
      {"movie.onScreen = %R", "onScreen"},
      {"movie.source = %R", "source"},
      {"summary.onScreen = %R", "onScreen"},
      {"sparks:AddSources('look', { ten, %R })", "sources[2]"},
      {"Draw:OVL{ ar = leaf, onScreen = %R }", "onScreen"},
      {"Draw:OVL{ ar = leaf, source = %R }", "source"},
  };
  // kWide spans 4000000000, more than a 32-bit int holds; kTall has edges at 600000 either way,
  // inside the limit, but a height of 1200000, outside it.
  for (const char* rect : {kWide, kTall}) {
    for (const Case& c : cases) {
      std::string code = c.code;
      // Only the first %R is replaced, so a case holds exactly one; with none, find gives npos and
      // replace throws.
      code.replace(code.find("%R"), 2, rect);
      SCOPED_TRACE(code);
      const std::string error = Run("MainStream", code);
      // The " (" after the name keeps a plain field apart from a list entry: "onScreen (" does not
      // match "onScreen[2] (".
      EXPECT_NE(error.find(std::string(c.field) + " ("), std::string::npos) << error;
      EXPECT_NE(error.find("edges, width and height must lie between -1000000 and 1000000"), std::string::npos)
          << error;
    }
  }
  // What the objects had stays.
  EXPECT_EQ(Eval("MainStream", "tostring(leaf.source) .. tostring(leaf.onScreen) .. tostring(note.onScreen)"),
            "(0,0,10,10) - 10x10(0,0,10,10) - 10x10(0,0,200,100) - 200x100");
  // The count of sources follows the last rectangle without a space, so "10x10" and "1" read as
  // "10x101".
  EXPECT_EQ(Eval("MainStream", "tostring(anim.onScreen) .. tostring(anim.source) .. #anim.sources"),
            "(0,0,10,10) - 10x10(0,0,10,10) - 10x101");
  EXPECT_EQ(Eval("MainStream", "tostring(movie.onScreen) .. tostring(movie.source)"),
            "(0,0,32,16) - 32x16(0,0,32,16) - 32x16");
  // A refused Draw:OVL that drew all the same would push the count above three.
  EXPECT_EQ(DrawCalls<platform::gfx::recording::SpriteDrawn>().size(), 3u) << "overlay, animated overlay, movie";
}

}  // namespace
