#pragma once
// The keyboard focus of the whole program: at most one control holds it. It
// exists while at least one dialog holds a reference. While a control drags
// with the mouse the focus also holds the mouse capture of the control's
// dialog's host, so that the button's release reaches the control wherever
// it happens.

namespace UI {

class ControlBase;
class DialogHost;

class QVFocus {
 public:
  QVFocus() = default;
  QVFocus(const QVFocus&) = delete;
  QVFocus& operator=(const QVFocus&) = delete;
  virtual ~QVFocus();

  // Null: false. Otherwise the old focus goes, the control gets it.
  virtual bool SetFocus(ControlBase* control);
  // The focused control loses the focus; any capture ends. True.
  virtual bool ClearFocus();
  // A drag starts: a new capture for the control (which gets the focus).
  // False, leaving the control focused, when the host refused the capture.
  virtual bool CaptureMouse(ControlBase* control);
  // A drag ends: the capture ends when a control is focused. True.
  virtual bool ReleaseMouse();
  // Focuses the control when it is not focused and takes the capture of its
  // dialog's host when none is held. True when a capture is held.
  virtual bool Hook(ControlBase* control);
  // Ends the capture. True.
  virtual bool Unhook();

  ControlBase* Focused() const { return focused_; }
  bool IsCapturing() const { return captureHost_ != nullptr; }

  // The reference count of the dialogs: the first acquire creates the
  // instance, the last release deletes it.
  static QVFocus* Acquire();
  static void Release();
  static QVFocus* Instance();
  // Null when there is no instance.
  static ControlBase* GetFocusedControl();
  // Nothing when there is no instance or no control.
  static void SetFocusTo(ControlBase* control);
  static void ClearFocusStatic();

 private:
  ControlBase* focused_ = nullptr;
  DialogHost* captureHost_ = nullptr;  // whose capture is held
};

}  // namespace UI
