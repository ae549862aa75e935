// The global "Draw" on the recording device: the exact vertices and kinds of
// the shapes, an overlay drawn again with its own or given placement, the
// argument errors, and calls outside a drawn frame.
#include "scene/objects/draw_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/errors.h"
#include "drawing_scene_fixture.h"
#include "fatal_trap.h"
#include "render/d3d9_sprite.h"

namespace {

using platform::gfx::ColoredVertex;
using platform::gfx::PrimitiveType;
using platform::gfx::recording::PrimitivesDrawn;
using platform::gfx::recording::SpriteDrawn;

// Starts a scene whose globals the test scripts share. The overlay leaf has a scaling and a
// half-transparent grey of its own, so values taken from it can be told from values given in a
// call. The timer serves as a scene object that is not an overlay.
class DrawTest : public DrawingSceneFixture {
 protected:
  DrawTest() {
    Pack({Picture("LEAF", 40, 20)});
    StartScene(R"(
      red = Color:New(255, 255, 0, 0) green = Color:New(255, 0, 255, 0)
      blue = Color:New(255, 0, 0, 255) grey = Color:New(128, 50, 50, 50)
      leaf = AR:Overlay{ ovl = 'leaf', source = Rect:New(0, 0, 10, 10), onScreen = Rect:New(30, 40, 40, 50),
                         transform = Matrix:Scaling(2, 2, 1), modColor = grey }
      timer = AR:Timer{ duration = 5 })");
  }

  // What `code` draws in the middle of a frame.
  template <class Call>
  std::vector<Call> Drawn(const std::string& code) {
    // Cleared before the frame begins, so only what the code draws is returned.
    device->ClearCalls();
    renderer.BeginSpriteAlpha();
    const std::string error = Run("MainStream", code);
    // The sprite ends before the calls are read and before the error is checked, so a failing
    // script does not leave a frame open for the next one.
    renderer.Sprite()->End();
    EXPECT_EQ(error, "") << code;
    return device->CallsOf<Call>();
  }
  // Runs the code inside a begun frame as Drawn does, but hands the error text back for the test
  // to judge. Run returns the error instead of throwing it, so End is reached either way.
  std::string Error(const std::string& code) {
    renderer.BeginSpriteAlpha();
    std::string error = Run("MainStream", code);
    renderer.Sprite()->End();
    return error;
  }

  // Members are built before the constructor's body, so this exists by the time StartScene runs
  // the script. It is also destroyed before the base fixture, whose renderer it refers to.
  Lua::Draw draw{renderer};
};

// The count is of primitives, not vertices: a rectangle is 2 triangles from 4 vertices.
struct Shape {
  const char* code;
  PrimitiveType type;
  int32_t count;
  std::vector<ColoredVertex> vertices;
};

TEST_F(DrawTest, ShapesAreDrawnWithTheirCornersColours) {
  // Packed as alpha, red, green, blue, in the order Color:New takes them: grey is 128, 50, 50, 50,
  // which gives 0x80 and three times 0x32.
  constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0x80323232;
  // The Tri case gives two colours for three corners, so the third goes back to the first colour,
  // red, and not to the one before it. Its middle point is a plain table with x and y, which is
  // accepted like a Point.
  const Shape shapes[] = {
      {"Draw:Rect(Rect:New(10, 20, 30, 40), red)",
       PrimitiveType::TriangleStrip,
       2,
       {{10, 20, kRed}, {30, 20, kRed}, {10, 40, kRed}, {30, 40, kRed}}},
      {"Draw:Rect(Rect:New(10, 20, 30, 40), red, green, blue, grey)",
       PrimitiveType::TriangleStrip,
       2,
       {{10, 20, kRed}, {30, 20, kGreen}, {10, 40, kBlue}, {30, 40, kGrey}}},
      {"Draw:Tri(Point:New(1, 2), { x = 5, y = 6 }, Point:New(9, 2), red, green)",
       PrimitiveType::TriangleList,
       1,
       {{1, 2, kRed}, {5, 6, kGreen}, {9, 2, kRed}}},
      {"Draw:Line(Point:New(0, 0), Point:New(100, 50), grey)",
       PrimitiveType::LineList,
       1,
       {{0, 0, kGrey}, {100, 50, kGrey}}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.code);
    const std::vector<PrimitivesDrawn> drawn = Drawn<PrimitivesDrawn>(shape.code);
    // An ASSERT, since the lines below read the first element.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, shape.type);
    EXPECT_EQ(drawn[0].primitiveCount, shape.count);
    ASSERT_EQ(drawn[0].vertices.size(), shape.vertices.size());
    for (size_t i = 0; i < shape.vertices.size(); ++i) {
      // Exact comparison works here because these small whole coordinates have exact float values.
      EXPECT_EQ(drawn[0].vertices[i].x, shape.vertices[i].x) << i;
      EXPECT_EQ(drawn[0].vertices[i].y, shape.vertices[i].y) << i;
      EXPECT_EQ(drawn[0].vertices[i].color, shape.vertices[i].color) << i;
    }
  }
}

TEST_F(DrawTest, ACircleIsAClosedStripOfNineteenSegmentsOnItsRadius) {
  const std::vector<PrimitivesDrawn> drawn =
      Drawn<PrimitivesDrawn>("Draw:Circle({ center = Point:New(100, 100), radius = 10 }, red)");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].type, PrimitiveType::LineStrip);
  EXPECT_EQ(drawn[0].primitiveCount, 19);
  const std::vector<ColoredVertex>& points = drawn[0].vertices;
  ASSERT_EQ(points.size(), 20u);
  // Cosine and sine of 0 are exactly 1 and 0, so the first point is exactly 100 + 10 across and
  // 100 down.
  EXPECT_EQ(points.front().x, 110.0f);
  EXPECT_EQ(points.front().y, 100.0f);
  // Equal and not merely near: the strip closes only if its last point is the first one again.
  EXPECT_EQ(points.back().x, points.front().x);
  EXPECT_EQ(points.back().y, points.front().y);
  for (size_t i = 0; i < points.size(); ++i) {
    // Floats near 100 are about 0.000008 apart, so the tolerance allows for rounding but not for a
    // misplaced point.
    EXPECT_NEAR(std::hypot(points[i].x - 100.0, points[i].y - 100.0), 10.0, 1e-4) << i;
    const double angle = std::atan2(points[i].y - 100.0, points[i].x - 100.0);
    // Folds the angle into the range of atan2, from minus pi to pi. Point 10 lies at about 189.5
    // degrees, which becomes about -170.5.
    const double expected = std::remainder(i * 2 * 3.141592653589793 / 19, 2 * 3.141592653589793);
    // The second folding makes two angles that differ by a full turn count as equal.
    EXPECT_NEAR(std::remainder(angle - expected, 2 * 3.141592653589793), 0.0, 1e-5) << i;
  }
}

TEST_F(DrawTest, AnOverlayIsDrawnWhereItDrawsItselfUnlessTold) {
  // What the scene draws by itself is the measure for the bare OVL call, so the expected placement
  // is not written out again.
  const std::vector<SpriteDrawn> own = DrawCalls<SpriteDrawn>();
  ASSERT_EQ(own.size(), 1u);
  const std::vector<SpriteDrawn> again = Drawn<SpriteDrawn>("Draw:OVL{ ar = leaf }");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].texture, own[0].texture);
  EXPECT_EQ(again[0].source, own[0].source);
  EXPECT_EQ(again[0].position.x, own[0].position.x);
  EXPECT_EQ(again[0].position.y, own[0].position.y);
  EXPECT_EQ(again[0].color, own[0].color);
  EXPECT_TRUE(platform::MatrixBytesEqual(again[0].transform, own[0].transform));

  // A given transform replaces the overlay's own under the scene's.
  Current().SetTransform(platform::MatrixTranslation(7, 9, 0));
  // Source and onScreen are both 20 by 10. Changing just one of them would end in the fatal error
  // for unequal sizes.
  const std::vector<SpriteDrawn> told = Drawn<SpriteDrawn>(
      "Draw:OVL{ ar = leaf, source = Rect:New(10, 0, 30, 10), onScreen = Rect:New(0, 0, 20, 10), "
      "transform = Matrix:Translation(1, 2, 0), modColor = red }");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].source, (platform::IntRect{10, 0, 30, 10}));
  EXPECT_EQ(told[0].position.x, 0.0f);
  EXPECT_EQ(told[0].color, 0xFFFF0000u);
  // The given (1, 2) plus the scene's (7, 9). The overlay's own scaling by 2 must not appear.
  EXPECT_TRUE(platform::MatrixBytesEqual(told[0].transform, platform::MatrixTranslation(8, 11, 0)));
}

TEST_F(DrawTest, ArgumentErrors) {
  struct Case {
    const char* code;
    const char* message;
  };
  // Draw.Line with a dot passes 5 where the Draw object belongs, so the check of self fails.
  // Draw.Square fails as soon as the field is read, without a call.
  const Case cases[] = {
      {"Draw:OVL{}", "Reference to existing overlay AR must be provided (ar field is nil)"},
      {"Draw:OVL{ ar = timer }", "QV.Overlay expected"},
      {"Draw:Circle({ center = Point:New(1, 1) })", "Parameter is not a circle (table with center and radius fields)"},
      {"Draw:Circle({ radius = 4 }, red)", "Parameter is not a circle (table with center and radius fields)"},
      {"Draw:Circle(5, red)", "Parameter is not a circle"},
      {"Draw:Circle({ center = Point:New(1, 1), radius = 4 })", "QV.Color expected"},
      {"Draw:Rect(Rect:New(0, 0, 1, 1))", "QV.Color expected"},
      {"Draw:Line(Point:New(0, 0), 5, red)", ""},
      {"Draw.Line(5, Point:New(0, 0), Point:New(1, 1), red)", "QV.Draw expected"},
      {"local x = Draw.Square", "QV.Draw does not have field 'Square'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Error(c.code);
    EXPECT_NE(error, "");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The fatal errors raised while a test runs, which a script sees only as
// errors of its own.
std::vector<std::string> g_fatals;
// Notes the error and then throws, since a fatal handler must not return. The exception leaves the
// drawing call and reaches the script as an ordinary error, so the list is what shows that it was
// fatal.
[[noreturn]] void NoteFatal(const std::string& module, const std::string& message) {
  g_fatals.push_back(module + ": " + message);
  throw FatalErrorRaised(module, message);
}

TEST_F(DrawTest, AnOverlayDrawnAtAPlacementOfAnotherSizeStopsTheProgram) {
  // The list is global, so entries from earlier work have to go before the count is checked.
  g_fatals.clear();
  ErrorReporting::SetFatalHandlerForTesting(&NoteFatal);
  // The source stays the overlay's own 10 by 10, while the given rectangle is one pixel wider.
  EXPECT_NE(Error("Draw:OVL{ ar = leaf, onScreen = Rect:New(0, 0, 11, 10) }"), "");
  ASSERT_EQ(g_fatals.size(), 1u) << "a fatal error, not a script error";
  EXPECT_EQ(g_fatals[0],
            "Surface::Render: In surface LEAF, source and dest rectangles are not the same size\r\n"
            "source: (0, 0, 10, 10) - 10x10\r\ndest: (0, 0, 11, 10) - 11x10");
  // The same size in another place draws.
  g_fatals.clear();
  // From 5 to 15 is again 10 each way, so only the position differs.
  EXPECT_EQ(Error("Draw:OVL{ ar = leaf, onScreen = Rect:New(5, 5, 15, 15) }"), "");
  EXPECT_TRUE(g_fatals.empty());
}

TEST_F(DrawTest, OutsideADrawnFrameNothingIsDrawnAndTheLogSaysSo) {
  // Removes what was recorded earlier, so that an empty list speaks for this call alone.
  device->ClearCalls();
  // No sprite has begun here, so the call returns without drawing, and the script sees no error.
  EXPECT_EQ(Run("MainStream", "Draw:Line(Point:New(0, 0), Point:New(1, 1), red)"), "");
  EXPECT_TRUE(device->CallsOf<PrimitivesDrawn>().empty());
  EXPECT_NE(DebugLog().find("Draw:Line was called while no frame is drawn"), std::string::npos);
  // Its arguments are still checked.
  EXPECT_NE(Run("MainStream", "Draw:Line(Point:New(0, 0))"), "");
}

}  // namespace
