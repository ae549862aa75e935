#pragma once
// The renderer a control of a dialog draws with: its host's resource cache,
// which in the program is the UI renderer. Null when there is none (tests
// without a device), and then a control only updates its state.

#include "qvui/dialog/dialog.h"
#include "qvui/dialog/dialog_host.h"
#include "qvui/render/renderer.h"

namespace UI {

inline DXRenderer* RendererOf(const QVDialog* dialog) {
  DialogHost* host = dialog ? dialog->Host() : nullptr;
  return host ? dynamic_cast<DXRenderer*>(host->Resources()) : nullptr;
}

}  // namespace UI
