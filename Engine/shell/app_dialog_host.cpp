/*
 * Answers the dialogs from the application's managers, looked up at each call, so the host can be
 * made before they are. While the manager or window is absent, the answers are false or null.
 */
#include "shell/app_dialog_host.h"

#include "platform/window/virtual_keys.h"
#include "qvui/render/renderer.h"
#include "shell/engine_app.h"
#include "shell/main_window.h"

bool AppDialogHost::CaptureMouse(bool capture) {
  if (!app_.mainFrame || !app_.mainFrame->HasWindow()) return false;
  return app_.mainFrame->Window().CaptureMouse(capture);
}

bool AppDialogHost::ShiftHeld() const { return app_.input && app_.input->IsKeyHeld(platform::vk::kShift); }

bool AppDialogHost::ControlHeld() const { return app_.input && app_.input->IsKeyHeld(platform::vk::kControl); }

DXResourceCache* AppDialogHost::Resources() { return app_.uiManager ? &app_.uiManager->Renderer() : nullptr; }
