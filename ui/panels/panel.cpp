// A panel's life: made, retired and deleted with its controls, which it owns,
// lays out and draws.
#include "qvui/panels/panel.h"

#include <algorithm>

#include "qvui/dialog/focus.h"
#include "qvui/internal/same_name.h"
#include "qvui/lua/live_registry.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/manager/manager_impl.h"

namespace UI {

Panel::Dispatch::Dispatch(Panel& panel) : panel_(panel) { ++panel_.dispatchDepth_; }

Panel::Dispatch::~Dispatch() {
  // The panel outlives this (deletions are held): controls destroyed by the
  // callbacks go now.
  if (--panel_.dispatchDepth_ == 0) panel_.doomed_.clear();
}

Panel::Panel(ManagerImpl& manager, DialogHost& host, std::shared_ptr<const PanelKinds> kinds, lua_State* L)
    : QVDialog(host), layout_(*this), manager_(manager), state_(L ? manager.ScriptState(L) : nullptr),
      kinds_(std::move(kinds)) {
  serial_ = LiveRegistry::Enter(this);
  Anchor();
  if (kinds_->background) background_ = kinds_->background(*this);
}

Panel::~Panel() {
  LiveRegistry::Remove(this);
  ClearFocusIfMine();
  ReleaseScripts();
  SetCallback(nullptr, nullptr);
  // The dialog forgets the controls before they go.
  for (auto& [id, control] : owned_) RemoveControlRefs(control.get());
  owned_.clear();
  doomed_.clear();
  tooltip_.reset();
  background_.reset();
}

void Panel::ReleaseScripts() {
  // The controls first: the panel's table keeps the threads they run in.
  for (auto& [id, control] : owned_) control->ReleaseScript(state_);
  for (auto& control : doomed_) control->ReleaseScript(state_);
  if (background_) background_->ReleaseScript(state_);
  if (tooltip_) tooltip_->ReleaseScript(state_);
  if (state_ && (hasCreateObject_ || anchored_)) Lua::ReleaseObjectTable(state_, this);
  hasCreateObject_ = false;
  anchored_ = false;
}

void Panel::Anchor() {
  if (!state_) return;
  // The main thread lives as long as the state; a coroutine's thread (when
  // the manager knows no other state for it) is kept in the panel's table
  // so that it is not collected under the panel.
  if (lua_pushthread(state_) == 1) {
    lua_pop(state_, 1);
    return;
  }
  lua_pushboolean(state_, 1);
  Lua::SetObjectValue(state_, this);
  anchored_ = true;
}

void Panel::Retire() {
  if (retired_) return;
  retired_ = true;
  LiveRegistry::Remove(this);
  ClearFocusIfMine();
  QVDialog::SetVisible(false);
  ReleaseScripts();
  state_ = nullptr;
}

void Panel::AddControl(std::unique_ptr<Control> control) {
  Control* added = control.get();
  const int32_t id = nextId_;
  if (!QVDialog::AddControl(added, id)) return;
  owned_.emplace(id, std::move(control));
  layout_.AddControl(added);
  InitControl(added);
  ++nextId_;
  FireEvent(Event::LoadObject, added, added->GetName(), false, 0.0);
}

Control* Panel::FindControl(int32_t id) const {
  auto found = owned_.find(id);
  return found == owned_.end() ? nullptr : found->second.get();
}

bool Panel::Owns(const Control* control) const {
  return std::any_of(owned_.begin(), owned_.end(), [control](const auto& entry) { return entry.second.get() == control; });
}

bool Panel::DestroyControl(const char* name) {
  for (auto it = owned_.begin(); it != owned_.end(); ++it) {
    if (!internal::SameName(it->second->GetName(), name)) continue;
    std::unique_ptr<Control> control = std::move(it->second);
    owned_.erase(it);
    layout_.RemoveControl(control.get());
    RemoveControlRefs(control.get());
    if (hoverControl_ == control.get()) hoverControl_ = nullptr;
    // A callback of this control may be running: it goes when the dispatch returns.
    control->ReleaseScript(state_);
    if (dispatchDepth_ > 0) doomed_.push_back(std::move(control));
    control.reset();
    layout_.Relayout();
    return true;
  }
  return false;
}

void Panel::MoveNewestControlToFront() {
  if (Control* newest = FindControl(nextId_ - 1)) layout_.MoveToFront(newest);
}

void Panel::RecordState(VisibleMap& map) const {
  for (const auto& [id, control] : owned_)
    RecordVisibleState(map, control->GetName().c_str(), control->GetInitialState(), control->GetVisible(),
                       control->GetEnabled());
  RecordVisibleState(map, name_.c_str(), initialState_, GetVisible(), GetEnabled());
}

void Panel::Render() const {
  if (!GetVisible() || retired_) return;
  // Drawing moves the tooltip and reads the controls' fading states.
  auto& self = const_cast<Panel&>(*this);
  Dispatch dispatch(self);
  DXRenderer& renderer = manager_.Renderer();
  const platform::Matrix& world = GetTransform();
  const float elapsed = static_cast<float>(GetElapsedTime());
  renderer.BeginDialog(GetScrollOffset(), world, rect_, BackgroundColor());
  if (background_) background_->Render(world, elapsed);
  // The control holding the focus comes last, on top; a control embedded in
  // another (a list box's scroll bar) is drawn by it, so its owner does.
  ControlBase* focused = HasFocusedControl() ? &QVFocus::GetFocusedControl()->Outermost() : nullptr;
  for (const auto& [id, control] : owned_)
    if (control->GetVisible() && control.get() != focused) control->Render(world, elapsed);
  if (focused && focused->GetVisible()) focused->Render(world, elapsed);
  if (self.UpdateTooltip()) {
    const bool clipping = renderer.Clipping();
    renderer.SetClipping(false);
    tooltip_->Render(world, elapsed);
    renderer.SetClipping(clipping);
  }
  renderer.EndDialog();
}

}  // namespace UI
