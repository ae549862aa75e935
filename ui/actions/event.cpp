/*
 * Translates event numbers to and from the names scripts use. Push finds the one script name of a
 * number, while Load searches a separate key table in which several keys may give the same number.
 * The tables are separate because some events have two keys and some have none. Action has its own
 * vocabulary with some of the same words: "setLocation" is 30 here but 50 there, so a name must go
 * to the Load of the right type.
 */
#include "qvui/actions/event.h"

#include <array>

#include "qvui/internal/name_table.h"

namespace UI::Event {
namespace {

// One row for each enumerator. The five events from ShowObject to DisableObject drop "Object" in
// their script names, which is why kKeys lists them twice: "showObject" and "show" both load as
// 16, and 16 is pushed as "show".
constexpr std::array<names::Entry, 26> kScriptNames{{
    {Default, "default"},
    {DialogLayoutChanged, "dialogLayoutChanged"},
    {ButtonClicked, "buttonClicked"},
    {ComboboxSelectionChanged, "comboboxSelectionChanged"},
    {RadioButtonChanged, "radioButtonChanged"},
    {CheckboxChecked, "checkboxChecked"},
    {CheckboxUnchecked, "checkboxUnchecked"},
    {SliderValueChanged, "sliderValueChanged"},
    {SliderReleased, "sliderReleased"},
    {EditboxString, "editboxString"},
    {EditboxChange, "editboxChange"},
    {ListboxItemDblClick, "listboxItemDblClick"},
    {ListboxSelection, "listboxSelection"},
    {MouseEnter, "mouseEnter"},
    {MouseLeave, "mouseLeave"},
    {MouseSetHot, "mouseSetHot"},
    {ScrollBarValueChanged, "scrollBarValueChanged"},
    {ShowObject, "show"},
    {HideObject, "hide"},
    {LoadObject, "load"},
    {EnableObject, "enable"},
    {DisableObject, "disable"},
    {SetLocation, "setLocation"},
    {ListboxSelectionEnd, "listboxSelectionEnd"},
    {EngineCommand, "engineCommand"},
    {LoadGame, "loadGame"},
}};

// EngineCommand and LoadGame have no key: a script can never claim them.
constexpr std::array<names::Entry, 29> kKeys{{
    {Default, "DEFAULT"},
    {DialogLayoutChanged, "DIALOGLAYOUTCHANGED"},
    {ButtonClicked, "BUTTONCLICKED"},
    {ComboboxSelectionChanged, "COMBOBOXSELECTIONCHANGED"},
    {RadioButtonChanged, "RADIOBUTTONCHANGED"},
    {CheckboxChecked, "CHECKBOXCHECKED"},
    {CheckboxUnchecked, "CHECKBOXUNCHECKED"},
    {SliderValueChanged, "SLIDERVALUECHANGED"},
    {SliderReleased, "SLIDERRELEASED"},
    {EditboxString, "EDITBOXSTRING"},
    {EditboxChange, "EDITBOXCHANGE"},
    {ListboxItemDblClick, "LISTBOXITEMDBLCLICK"},
    {ListboxSelection, "LISTBOXSELECTION"},
    {MouseEnter, "MOUSEENTER"},
    {MouseLeave, "MOUSELEAVE"},
    {MouseSetHot, "MOUSESETHOT"},
    {ScrollBarValueChanged, "SCROLLBARVALUECHANGED"},
    {ShowObject, "SHOWOBJECT"},
    {ShowObject, "SHOW"},
    {HideObject, "HIDEOBJECT"},
    {HideObject, "HIDE"},
    {LoadObject, "LOADOBJECT"},
    {LoadObject, "LOAD"},
    {EnableObject, "ENABLEOBJECT"},
    {EnableObject, "ENABLE"},
    {DisableObject, "DISABLEOBJECT"},
    {DisableObject, "DISABLE"},
    {SetLocation, "SETLOCATION"},
    {ListboxSelectionEnd, "LISTBOXSELECTIONEND"},
}};

}  // namespace

// A number between the ranges, such as 21, has no row and is pushed as nil.
void Push(lua_State* L, const Type& type) { names::PushName(L, kScriptNames, type); }

// The result is written only once a key has matched, so a caller may preset `out` with a fallback.
bool Load(const char* name, Type& out) {
  std::optional<int32_t> number = names::FindNumber(kKeys, name);
  if (!number) return false;
  out = static_cast<Type>(*number);
  return true;
}

}  // namespace UI::Event
