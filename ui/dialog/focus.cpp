/*
 * Keeps the program's one focused control and the mouse capture taken for it from its dialog's
 * host. Setting the focus first clears the old one, which also ends a capture, so Hook focuses
 * before it captures. The first Acquire creates the instance and the last Release deletes it,
 * giving back a capture still held.
 */
#include "qvui/dialog/focus.h"

#include "qvui/controls/control_base.h"
#include "qvui/dialog/dialog.h"
#include "qvui/dialog/dialog_host.h"

namespace UI {

namespace {
QVFocus* instance = nullptr;
int references = 0;
}  // namespace

QVFocus::~QVFocus() { Unhook(); }

bool QVFocus::SetFocus(ControlBase* control) {
  if (!control) return false;
  ClearFocus();
  control->OnFocusIn();
  focused_ = control;
  return true;
}

bool QVFocus::ClearFocus() {
  ControlBase* old = focused_;
  // Emptied before the callback, so code that OnFocusOut runs already finds no focused control.
  focused_ = nullptr;
  if (old) old->OnFocusOut();
  Unhook();
  return true;
}

bool QVFocus::CaptureMouse(ControlBase* control) {
  // Ending the old capture first makes Hook ask the new control's own host.
  Unhook();
  if (!Hook(control)) return false;
  control->OnFocusIn();
  return true;
}

bool QVFocus::ReleaseMouse() {
  if (focused_ && captureHost_) Unhook();
  return true;
}

bool QVFocus::Hook(ControlBase* control) {
  if (!control) return false;
  if (control != focused_) SetFocus(control);
  if (!captureHost_) {
    QVDialog* dialog = control->GetDialog();
    DialogHost* host = dialog ? dialog->Host() : nullptr;
    if (host && host->CaptureMouse(true)) captureHost_ = host;
  }
  return captureHost_ != nullptr;
}

bool QVFocus::Unhook() {
  if (captureHost_) captureHost_->CaptureMouse(false);
  captureHost_ = nullptr;
  return true;
}

QVFocus* QVFocus::Acquire() {
  ++references;
  if (!instance) instance = new QVFocus();
  return instance;
}

void QVFocus::Release() {
  if (references <= 0) return;
  if (--references == 0) {
    delete instance;
    instance = nullptr;
  }
}

QVFocus* QVFocus::Instance() { return instance; }

ControlBase* QVFocus::GetFocusedControl() { return instance ? instance->Focused() : nullptr; }

void QVFocus::SetFocusTo(ControlBase* control) {
  if (instance && control) instance->SetFocus(control);
}

void QVFocus::ClearFocusStatic() {
  if (instance) instance->ClearFocus();
}

}  // namespace UI
