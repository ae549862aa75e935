// The cursor as the software renderer draws it: the picture's active point
// lands on the mouse pixel, over everything the scene stack drew before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cursor_fixture.h"
#include "platform/image/test_pictures.h"

namespace {

using platform::IntRect;
using platform::image::testing::MakePicture;

class CursorPixels : public CursorFixture {
 protected:
  void DrawFrame() {
    renderer.Device()->Clear(0xFF000000);
    renderer.BeginSpriteAlpha();
    stack->RenderAll();
    renderer.Sprite()->End();
  }
};

TEST_F(CursorPixels, TheActivePointLandsOnTheMousePixel) {
  // Regular picture (16, 0, 32, 12) with its active point at (5, 7); hot
  // picture (0, 12, 10, 20) with (9, 0).
  const Picture sheet = MakePicture(40, 20, false);
  PackTree({PictureFile("SHEET", sheet)});
  viewport.SetScreenRect({0, 0, 800, 600});
  InitSoftware();
  Boot(
      "CursorInit:Create{ ovl = 'Sheet', default = 'pin', rightNode = 'pin', leftNode = 'pin', uturnNode = 'pin',"
      "  pin = { regSrc = Rect:New(16, 0, 32, 12), regActivePt = Point:New(5, 7),"
      "          hotSrc = Rect:New(0, 12, 10, 20), hotActivePt = Point:New(9, 0) } }",
      "");

  struct Case {
    platform::IntPoint mouse;
    bool hot;
    IntRect source;
    platform::IntPoint active;
  } cases[] = {
      {{100, 60}, false, {16, 0, 32, 12}, {5, 7}},
      {{431, 299}, true, {0, 12, 10, 20}, {9, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hot ? "hot" : "regular");
    FrameAt(c.mouse);
    if (c.hot) {
      ASSERT_TRUE(cursor.SetCursor({true, "PIN"}));
    }
    DrawFrame();
    const uint32_t mousePixel = Read({c.mouse.x, c.mouse.y, c.mouse.x + 1, c.mouse.y + 1}).at(0);
    EXPECT_EQ(mousePixel, sheet.pixels[size_t(c.source.top + c.active.y) * sheet.width + c.source.left + c.active.x]);
    const IntRect drawn{c.mouse.x - c.active.x, c.mouse.y - c.active.y, c.mouse.x - c.active.x + c.source.Width(),
                        c.mouse.y - c.active.y + c.source.Height()};
    EXPECT_EQ(cursor.CursorRect(), drawn);
    EXPECT_EQ(Read(drawn), Part(sheet, c.source));
    EXPECT_EQ(Read({drawn.left - 1, drawn.top, drawn.left, drawn.top + 1}), std::vector<uint32_t>{0xFF000000});
  }
  EXPECT_TRUE(cursor.ImagesLoaded());
  ASSERT_NE(cursor.SceneCursors().at("PIN").surface, nullptr);
  EXPECT_EQ(cache.UseCount("SHEET"), 1u);  // one picture per entry

  // Given back at exit; a frame after that fetches it again.
  cursor.ReleaseImages();
  EXPECT_FALSE(cursor.ImagesLoaded());
  EXPECT_EQ(cache.UseCount("SHEET"), 0u);
  FrameAt({100, 60});
  DrawFrame();
  EXPECT_EQ(Read({100, 60, 101, 61}).at(0), sheet.pixels[7 * sheet.width + 21]);
  cursor.ReleaseImages();
}

TEST_F(CursorPixels, APictureRectangleBeyondTheSheetDrawsOnlyWhatLiesInIt) {
  const Picture sheet = MakePicture(8, 8, false);
  PackTree({PictureFile("SHEET", sheet)});
  viewport.SetScreenRect({0, 0, 800, 600});
  InitSoftware();
  // The regular picture reaches 4 pixels beyond the sheet on every side; the
  // hot one, with its active point, lies beyond any screen.
  Boot(
      "CursorInit:Create{ ovl = 'Sheet', default = 'big', rightNode = 'big', leftNode = 'big', uturnNode = 'big',"
      "  big = { regSrc = Rect:New(-4, -4, 12, 12), regActivePt = Point:New(0, 0),"
      "          hotSrc = Rect:New(-2000000000, 0, 2000000000, 8), hotActivePt = Point:New(-2147483647, 0) } }",
      "");
  FrameAt({50, 50});
  DrawFrame();
  EXPECT_EQ(Read({54, 54, 62, 62}), sheet.pixels);
  for (const IntRect& around : {IntRect{50, 50, 66, 54}, IntRect{50, 62, 66, 66}, IntRect{50, 54, 54, 62}})
    EXPECT_EQ(Read(around), std::vector<uint32_t>(size_t(around.Width()) * around.Height(), 0xFF000000));

  ASSERT_TRUE(cursor.SetCursor({true, "BIG"}));
  DrawFrame();
  EXPECT_EQ(Read({0, 0, 800, 600}), std::vector<uint32_t>(800 * 600, 0xFF000000));
  cursor.ReleaseImages();
}

}  // namespace
