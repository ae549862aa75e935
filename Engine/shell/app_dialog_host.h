#pragma once
// What the UI's dialogs take from the application: the main window's mouse
// capture for drags, the held Shift key from the input state, and the UI
// manager's renderer for the controls' pictures and fonts.

#include "qvui/dialog/dialog_host.h"

class CEngineApp;

class AppDialogHost final : public UI::DialogHost {
 public:
  explicit AppDialogHost(CEngineApp& app) : app_(app) {}

  // False without a window.
  bool CaptureMouse(bool capture) override;
  bool ShiftHeld() const override;
  // Null without a UI manager.
  DXResourceCache* Resources() override;

 private:
  CEngineApp& app_;
};
