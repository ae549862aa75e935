#pragma once
// What a dialog needs from the program around it: the program fills this in
// (the main window for capture and keys, the resource cache for controls'
// elements); tests give a fake.

class DXResourceCache;

namespace UI {

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // While captured, a drag's button release reaches the game's window (and so
  // the dialogs) even when it happens outside it. False when refused.
  virtual bool CaptureMouse(bool capture) = 0;
  // Whether a Shift key is held now (Shift+Tab cycles the focus backward).
  virtual bool ShiftHeld() const = 0;
  // Where controls load their pictures, fonts and colour sets; null: none.
  virtual DXResourceCache* Resources() = 0;
};

}  // namespace UI
