/*
 * Fills an action's fields and translates its type to and from script names. Push reads one table
 * by number and Load reads the other by key, so a new type needs a row in both. The two tables
 * differ only in letter case, which lets a script hand back a name it was given.
 */
#include "qvui/actions/action.h"

#include <array>

#include "qvui/internal/name_table.h"

namespace UI {
namespace {

// The array size is written out and must grow with the rows. Numbers 4 and 14 have no row, so Push
// gives nil for them.
constexpr std::array<names::Entry, 22> kScriptNames{{
    {Action::None, "none"},
    {Action::Show, "show"},
    {Action::Hide, "hide"},
    {Action::ToggleHidden, "toggleHidden"},
    {Action::Expand, "expand"},
    {Action::Collapse, "collapse"},
    {Action::ToggleCollapsed, "toggleCollapsed"},
    {Action::Enable, "enable"},
    {Action::Disable, "disable"},
    {Action::ToggleDisabled, "toggleDisabled"},
    {Action::AddText, "addText"},
    {Action::SetText, "setText"},
    {Action::SetValue, "setValue"},
    {Action::SetImage, "setImage"},
    {Action::BeginFlash, "beginFlash"},
    {Action::EndFlash, "endFlash"},
    {Action::GetValue, "getValue"},
    {Action::GetText, "getText"},
    {Action::ShowItem, "showItem"},
    {Action::HideItem, "hideItem"},
    {Action::CycleFocus, "cycleFocus"},
    {Action::SetLocation, "setLocation"},
}};

constexpr std::array<names::Entry, 22> kKeys{{
    {Action::None, "NONE"},
    {Action::Show, "SHOW"},
    {Action::Hide, "HIDE"},
    {Action::ToggleHidden, "TOGGLEHIDDEN"},
    {Action::Expand, "EXPAND"},
    {Action::Collapse, "COLLAPSE"},
    {Action::ToggleCollapsed, "TOGGLECOLLAPSED"},
    {Action::Enable, "ENABLE"},
    {Action::Disable, "DISABLE"},
    {Action::ToggleDisabled, "TOGGLEDISABLED"},
    {Action::AddText, "ADDTEXT"},
    {Action::SetText, "SETTEXT"},
    {Action::SetValue, "SETVALUE"},
    {Action::SetImage, "SETIMAGE"},
    {Action::BeginFlash, "BEGINFLASH"},
    {Action::EndFlash, "ENDFLASH"},
    {Action::GetValue, "GETVALUE"},
    {Action::GetText, "GETTEXT"},
    {Action::ShowItem, "SHOWITEM"},
    {Action::HideItem, "HIDEITEM"},
    {Action::CycleFocus, "CYCLEFOCUS"},
    {Action::SetLocation, "SETLOCATION"},
}};

// Building or assigning a std::string from a null pointer is undefined, so both ways of naming an
// action go through here.
const char* OrEmpty(const char* s) { return s ? s : ""; }

}  // namespace

// The names are copied into strings, so the caller's buffers need not outlive the action.
Action::Action(Event::Type cause, Type type, const char* victim, const char* sender)
    : cause_(cause), type_(type), victim_(OrEmpty(victim)), sender_(OrEmpty(sender)) {}

// The victim is stored before the sender is read, so sender must not point into this action's own
// victim, as GetVictim's result does.
void Action::Init(Type type, const char* victim, const char* sender) {
  cause_ = Event::Default;
  type_ = type;
  victim_ = OrEmpty(victim);
  sender_ = OrEmpty(sender);
}

void Action::Push(lua_State* L, const Type& type) { names::PushName(L, kScriptNames, type); }

// Returning before the assignment is what keeps `out` untouched on an unknown name.
bool Action::Load(const char* name, Type& out) {
  std::optional<int32_t> number = names::FindNumber(kKeys, name);
  if (!number) return false;
  out = static_cast<Type>(*number);
  return true;
}

}  // namespace UI
