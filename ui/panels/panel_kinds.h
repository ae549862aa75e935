#pragma once
// The control kinds of the library's panels: the background label, the
// tooltip, and one adder method per kind of control.

#include "qvui/panels/panel.h"

namespace UI {

PanelKinds StandardPanelKinds();

}  // namespace UI
