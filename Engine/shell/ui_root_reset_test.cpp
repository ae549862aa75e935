/*
 * Gives one application several screen sizes in turn and checks, after each device reset, where
 * the UI root's transform sends two opposite corners of the design space.
 */
#include <gtest/gtest.h>

#include "base/design_size.h"
#include "platform/math/vector_transform.h"
#include "shell/engine_app.h"

namespace {

// After a device reset the UI root, and only it, maps the design space onto
// the renderer's game rectangle of the moment.
TEST(UIRootReset, AResetMapsTheUIRootOntoTheGameRect) {
  CEngineApp app;
  app.CreateManagers();
  // The expected image keeps a 4:3 shape in the middle of the screen: 1920x1080 leaves 1440x1080
  // with 240 at each side, and 1280x1024 leaves 1280x960 with 32 above and below.
  struct Case {
    platform::IntRect screen;
    platform::Vec2 origin, farCorner;
  } cases[] = {
      {{0, 0, 1920, 1080}, {240, 0}, {1680, 1080}},
      {{0, 0, 1280, 1024}, {0, 32}, {1280, 992}},
      {{0, 0, 1600, 1200}, {0, 0}, {1600, 1200}},
  };
  // All sizes go through the same application, so each reset must replace the last transform, not
  // add to it. The game rectangle is set first because the reset reads it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.right);
    platform::IntRect fullScreen = c.screen;
    app.d3d9->SetGameRect(false, {}, fullScreen);
    ASSERT_TRUE(app.uiManager->OnResetDevice());
    const platform::Matrix& ui = app.stack->GetUIRoot().GetTransform();
    const platform::Vec2 origin = platform::Vec2TransformCoord({0, 0}, ui);
    const platform::Vec2 farCorner =
        platform::Vec2TransformCoord({float(kDesignSize.width), float(kDesignSize.height)}, ui);
    EXPECT_FLOAT_EQ(origin.x, c.origin.x);
    EXPECT_FLOAT_EQ(origin.y, c.origin.y);
    EXPECT_FLOAT_EQ(farCorner.x, c.farCorner.x);
    EXPECT_FLOAT_EQ(farCorner.y, c.farCorner.y);
    EXPECT_TRUE(platform::MatrixBytesEqual(app.stack->GetViewportRoot().GetTransform(), platform::MatrixIdentity()))
        << "the scenes keep viewport space";
  }
}

}  // namespace
