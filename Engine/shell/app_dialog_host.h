#pragma once
// What the UI's dialogs take from the application: the main window's mouse
// capture for drags, the held Shift and Ctrl keys from the input state, the
// UI manager's renderer for the controls' pictures and fonts, and the
// desktop's clipboard.

#include "platform/os/clipboard.h"
#include "qvui/dialog/dialog_host.h"

class CEngineApp;

class AppDialogHost final : public UI::DialogHost {
 public:
  explicit AppDialogHost(CEngineApp& app) : app_(app) {}

  // False without a window.
  bool CaptureMouse(bool capture) override;
  bool ShiftHeld() const override;
  bool ControlHeld() const override;
  // Null without a UI manager.
  DXResourceCache* Resources() override;
  platform::Clipboard* GetClipboard() override { return &clipboard_; }

 private:
  CEngineApp& app_;
  platform::SdlClipboard clipboard_;
};
