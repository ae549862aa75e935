/*
 * Follows one dialog host across the creation of the managers: before it, the host refuses or
 * answers null, and after it, the host gives the UI manager's renderer and tracks Shift.
 */
#include "shell/app_dialog_host.h"

#include <gtest/gtest.h>

#include "platform/window/virtual_keys.h"
#include "qvui/render/renderer.h"
#include "shell/engine_app.h"

namespace {

TEST(AppDialogHostTest, AnswersFromTheApplicationsWindowInputAndUIManager) {
  CEngineApp app;
  AppDialogHost host(app);
  // Before the managers exist: no capture, no Shift, no resources.
  EXPECT_FALSE(host.CaptureMouse(true));
  EXPECT_FALSE(host.ShiftHeld());
  EXPECT_EQ(host.Resources(), nullptr);

  app.CreateManagers();
  EXPECT_EQ(host.Resources(), &app.uiManager->Renderer());
  EXPECT_FALSE(host.CaptureMouse(true)) << "no window yet";
  struct Step {
    bool down;
    uint32_t key;
    bool shift;
  };
  // The A key goes first to show that an ordinary key does not count as Shift.
  const Step steps[] = {{true, 'A', false}, {true, platform::vk::kShift, true}, {false, platform::vk::kShift, false}};
  for (const Step& s : steps) {
    if (s.down)
      app.input->OnKeyDown(s.key, 1, 0);
    else
      app.input->OnKeyUp(s.key, 1, 0);
    EXPECT_EQ(host.ShiftHeld(), s.shift) << s.key;
  }
}

}  // namespace
