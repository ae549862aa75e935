/*
 * Fills the table of maker functions through which a panel creates its background label, its
 * tooltip and its controls. One template serves every kind built from the panel alone, while the
 * tooltip has a maker of its own. Makers only construct; the panel then loads the background and
 * the controls from script tables.
 */
#include "qvui/panels/panel_kinds.h"

#include "qvui/controls/button.h"
#include "qvui/controls/check_box.h"
#include "qvui/controls/edit_box.h"
#include "qvui/controls/list_box.h"
#include "qvui/controls/radio_button.h"
#include "qvui/controls/scroll_bar.h"
#include "qvui/controls/slider.h"
#include "qvui/controls/static.h"
#include "qvui/controls/static_var.h"
#include "qvui/controls/tooltip.h"
#include "qvui/manager/manager_impl.h"

namespace UI {

namespace {

template <class Kind>
std::unique_ptr<Control> Make(Panel& panel) {
  return std::make_unique<Kind>(&panel);
}

// The panel's name is read at once, so this must run after AddBackground has set it.
std::unique_ptr<Control> MakeTooltip(Panel& panel) {
  return std::make_unique<Tooltip>(&panel, panel.Name(), panel.Manager().TooltipsPrevented());
}

}  // namespace

PanelKinds StandardPanelKinds() {
  PanelKinds kinds;
  kinds.background = &Make<Static>;
  kinds.tooltip = &MakeTooltip;
  kinds.adders = {
      {"AddStatic", &Make<Static>},       {"AddCheckBox", &Make<CheckBox>},   {"AddListBox", &Make<ListBox>},
      {"AddRadioButton", &Make<RadioButton>}, {"AddButton", &Make<Button>},   {"AddSlider", &Make<Slider>},
      {"AddEditBox", &Make<EditBox>},     {"AddScrollBar", &Make<ScrollBar>}, {"AddVarStatic", &Make<StaticVar>},
  };
  return kinds;
}

}  // namespace UI
