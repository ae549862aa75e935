#pragma once
// What a dialog needs from the program around it: the program fills this in
// (the main window for capture and keys, the resource cache for controls'
// elements, the clipboard); tests give a fake.

class DXResourceCache;

namespace platform {
class Clipboard;
}

namespace UI {

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // While captured, a drag's button release reaches the game's window (and so
  // the dialogs) even when it happens outside it. False when refused.
  virtual bool CaptureMouse(bool capture) = 0;
  // Whether a Shift key is held now (Shift+Tab cycles the focus backward).
  virtual bool ShiftHeld() const = 0;
  // Whether a Ctrl key is held now (word moves, copy with Ctrl+Insert).
  virtual bool ControlHeld() const { return false; }
  // Where controls load their pictures, fonts and colour sets; null: none.
  virtual DXResourceCache* Resources() = 0;
  // The desktop's clipboard for copy and paste; null: none.
  virtual platform::Clipboard* GetClipboard() { return nullptr; }
};

}  // namespace UI
