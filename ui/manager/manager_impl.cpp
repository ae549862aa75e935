/*
 * Owns the UI's panels and renderer, and passes engine commands, control creation and removal,
 * font changes and state saving on to them. A call into a panel may run script that removes
 * panels, even the one being called, so such calls are made under a DeletionHold; actions and
 * layout also go over a snapshot and check each entry with IsLive. Panels leave the list through
 * RemovePanel, which takes them out at once but leaves their deletion to a PanelGrave.
 */
#include "qvui/manager/manager_impl.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>

#include "qvui/internal/same_name.h"
#include "qvui/lua/checked_call.h"
#include "qvui/lua/lua_glue.h"

namespace UI {

namespace {

// Holds a removed panel until no walk or dispatch runs any more.
class PanelGrave final : public EventHandler {
 public:
  explicit PanelGrave(std::unique_ptr<ManagedPanel> panel) : panel_(std::move(panel)) {}
  void OnPaused() override {}
  void OnResumed() override {}

 private:
  std::unique_ptr<ManagedPanel> panel_;
};

// A walk over the panels: removals wait for its end.
using WalkGuard = DeletionHold;

}  // namespace

// Records only what differs from the initial state. Normal starts visible and enabled, Disabled
// visible but not enabled, Hidden enabled but not visible. A control that began Disabled and is
// now enabled and hidden gets Enable and Hide; one still as it began gets nothing, and neither
// does an unknown initial value.
void RecordVisibleState(VisibleMap& map, const char* name, int32_t initial, bool visible, bool enabled) {
  switch (static_cast<InitialState>(initial)) {
    case InitialState::Normal:
      if (!enabled) map.Set(name, Action::Disable);
      if (!visible) map.Set(name, Action::Hide);
      break;
    case InitialState::Disabled:
      if (enabled) map.Set(name, Action::Enable);
      if (!visible) map.Set(name, Action::Hide);
      break;
    case InitialState::Hidden:
      if (visible) map.Set(name, Action::Show);
      if (!enabled) map.Set(name, Action::Disable);
      break;
    default:
      break;
  }
}

// The font system is dereferenced here, so it must not be null, and fonts_ must be declared before
// renderer_.
ManagerImpl::ManagerImpl(std::unique_ptr<platform::text::FontSystem> fonts)
    : fonts_(std::move(fonts)), renderer_(*fonts_) {}

ManagerImpl::~ManagerImpl() {
  DeletePanels();
  renderer_.OnDestroyDevice();
}

// Goes through RemovePanel instead of clearing the list, so that each panel is retired and
// unlinked. The loop asks for the size anew each time, since retiring a panel may change the list.
void ManagerImpl::DeletePanels() {
  WalkGuard walk;
  while (!panels_.empty()) RemovePanel(0);
}

bool ManagerImpl::Init(Render::SpriteBackend& sprite, Render::TextureLoader* loader) {
  renderer_.OnCreateDevice(sprite, loader);
  ready_ = true;
  return ready_;
}

bool ManagerImpl::OnDestroyDevice() {
  ready_ = false;
  return renderer_.OnDestroyDevice();
}

bool ManagerImpl::AddFontFile(const std::string& path) {
  // A file loaded before counts as success without loading it twice. A failed one is not
  // remembered, so a later call tries again.
  if (std::find(fontFiles_.begin(), fontFiles_.end(), path) != fontFiles_.end()) return true;
  if (!renderer_.AddFontFile(path)) return false;
  fontFiles_.push_back(path);
  return true;
}

void ManagerImpl::SetFontSize(double scale, const std::string& name) {
  if (!renderer_.SetFontSize(static_cast<float>(scale), name)) return;
  WalkGuard walk;
  const std::vector<ManagedPanel*> snapshot = [&] {
    std::vector<ManagedPanel*> list;
    for (auto& panel : panels_) list.push_back(panel.get());
    return list;
  }();
  for (ManagedPanel* panel : snapshot)
    if (IsLive(panel) && panel->IsVisible()) panel->Layout();
}

bool ManagerImpl::TakeAction(const ActionContext& context) { return TakePanelAction(context); }

// Offers the action to the panels in the order they were added and stops at the first that takes
// it.
bool ManagerImpl::TakePanelAction(const ActionContext& context) {
  WalkGuard walk;
  std::vector<ManagedPanel*> snapshot;
  snapshot.reserve(panels_.size());
  for (auto& panel : panels_) snapshot.push_back(panel.get());
  for (ManagedPanel* panel : snapshot)
    if (IsLive(panel) && panel->TakeAction(context)) return true;
  return false;
}

bool ManagerImpl::TakeAction(Action::Type type, const char* victim, double value) {
  return TakeAction(ActionContext(Action(Event::EngineCommand, type, victim, "Engine"), value));
}

bool ManagerImpl::TakeAction(Action::Type type, const char* victim, const char* text) {
  // A std::string must not be built from a null pointer, so null text becomes empty text.
  return TakeAction(ActionContext(Action(Event::EngineCommand, type, victim, "Engine"), std::string(text ? text : "")));
}

bool ManagerImpl::TakeAction(Action::Type type, const char* victim, double value, const char* text) {
  return TakeAction(
      ActionContext(Action(Event::EngineCommand, type, victim, "Engine"), value, std::string(text ? text : "")));
}

ManagedPanel& ManagerImpl::AddPanel(std::unique_ptr<ManagedPanel> panel, lua_State* L) {
  // The reference stays valid after the move, which hands over ownership but leaves the panel
  // where it is.
  ManagedPanel& added = *panel;
  panels_.push_back(std::move(panel));
  if (EventHandler* parent = GetParentHandler(L)) EventHandler::CreateLink(parent, &added.Handler());
  return added;
}

ManagedPanel* ManagerImpl::FindPanel(const char* name) const {
  for (const auto& panel : panels_)
    if (internal::SameName(panel->Name(), name)) return panel.get();
  return nullptr;
}

// Compares addresses only, so a pointer to a removed panel may be passed. Callers hold a walk
// guard, which keeps removed panels from being freed and their addresses from being reused
// meanwhile.
bool ManagerImpl::IsLive(const ManagedPanel* panel) const {
  return std::any_of(panels_.begin(), panels_.end(), [panel](const auto& p) { return p.get() == panel; });
}

// The index must be valid, and callers hold a walk guard. The panel leaves the list before Retire,
// so a lookup made from there no longer finds it. The handler belongs to the panel, so it is
// unlinked before the grave takes over.
void ManagerImpl::RemovePanel(size_t index) {
  std::unique_ptr<ManagedPanel> panel = std::move(panels_[index]);
  panels_.erase(panels_.begin() + static_cast<std::ptrdiff_t>(index));
  panel->Retire();
  EventHandler& handler = panel->Handler();
  if (EventHandler* parent = handler.GetParent()) EventHandler::DestroyLink(parent, &handler);
  EventHandler::DeleteWhenSafe(new PanelGrave(std::move(panel)));
}

bool ManagerImpl::CreateObject(const char* name, const char* kind, const char* panelName, const char* text,
                               bool front) {
  ManagedPanel* panel = FindPanel(panelName);
  if (!panel) return false;
  lua_State* L = panel->PushCreateFunction();
  if (!L) return false;
  WalkGuard walk;  // the script may destroy the panel
  Lua::ThreadHold hold(L);  // and with it the panel's hold on its thread
  lua_pushstring(L, name ? name : "");
  lua_pushstring(L, kind ? kind : "");
  lua_pushstring(L, text ? text : "");
  if (Lua::PCallWithResult(L, 3, Lua::kAnyResult, "createObject") != 0) {
    // The text belongs to the Lua value on the stack, so it is copied into the message before the
    // pop.
    const char* error = lua_tostring(L, -1);
    std::string message = "Error in panel's object creation: ";
    message += error ? error : "(error object is not a string)";
    lua_pop(L, 1);
    ReportScriptError(message);
    return false;
  }
  const bool created = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  // The script may have removed its own panel; the result is still true then, but the panel is
  // left alone.
  if (created && front && IsLive(panel)) {
    panel->MoveNewestControlToFront();
    panel->Layout();
  }
  return created;
}

// Each panel's name is tried before its controls, panel by panel. If the first panel has a control
// "A" and the second panel is itself named "A", the control goes and the panel stays. Returning
// right after a removal keeps the index from running over a changed list.
bool ManagerImpl::DestroyObject(const char* name) {
  WalkGuard walk;
  for (size_t i = 0; i < panels_.size(); ++i) {
    if (internal::SameName(panels_[i]->Name(), name)) {
      RemovePanel(i);
      return true;
    }
    if (panels_[i]->DeleteControl(name)) return true;
  }
  return false;
}

bool ManagerImpl::DestroyObjectOnPanel(const char* panelName, const char* controlName) {
  WalkGuard walk;
  ManagedPanel* panel = FindPanel(panelName);
  return panel && panel->DeleteControl(controlName);
}

bool ManagerImpl::DestroyPanel(const EventHandler* handler) {
  WalkGuard walk;
  for (size_t i = 0; i < panels_.size(); ++i) {
    if (&panels_[i]->Handler() == handler) {
      RemovePanel(i);
      return true;
    }
  }
  return false;
}

void ManagerImpl::ResetUI() {
  DeletePanels();
  renderer_.ReleaseAll();
  TakeAction(ActionContext(Action(Event::EngineCommand, Action::SetText, "Engine_Cursor", "UI_Panel"), std::string()));
}

// The answer tells whether the map holds anything at all, entries from before this call included.
bool ManagerImpl::SaveState(VisibleMap& map) const {
  for (const auto& panel : panels_)
    if (panel->Saves()) panel->RecordState(map);
  return !map.IsEmpty();
}

void ManagerImpl::ReportScriptError(const std::string& /*message*/) {}

}  // namespace UI
