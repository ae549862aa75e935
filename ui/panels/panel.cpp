#include "qvui/panels/panel.h"

#include <strings.h>

#include <algorithm>
#include <stdexcept>

#include "qvui/actions/rect_packing.h"
#include "qvui/dialog/dialog_host.h"
#include "qvui/dialog/focus.h"
#include "qvui/dialog/ui_time.h"
#include "qvui/lua/live_registry.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/manager/manager_impl.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_point.h"
#include "qvui/values/lua_rect.h"

namespace UI {

namespace {

constexpr const char* kCreateObject = "createObject";
constexpr const char* kStateError = "Panel's initialState must be \"normal\", \"disabled\" or \"hidden\"";
constexpr size_t kMaxTitle = 255;
// The unnamed action type that scrolls a scroll bar by its value.
constexpr auto kScrollBy = static_cast<Action::Type>(14);

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b ? b : "") == 0; }

// t[name] at index when it is a "QV.Color"; anything else leaves out alone.
void ReadColour(lua_State* L, const char* name, uint32_t& out, int index) {
  lua_getfield(L, index, name);
  if (lua_isuserdata(L, -1) && lua_getmetatable(L, -1)) {
    if (Lua::IsMetatable(L, Lua::Color::kMetatable)) out = *static_cast<const uint32_t*>(lua_touserdata(L, -1));
  }
  lua_pop(L, 1);
}

}  // namespace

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

bool Panel::Load(lua_State* L) {
  const int table = lua_gettop(L);
  std::string word;
  if (Lua::GetStringField(L, "initialState", word, table)) {
    if (strcasecmp(word.c_str(), "normal") == 0) {
      initialState_ = Control::Normal;
    } else if (strcasecmp(word.c_str(), "disabled") == 0) {
      initialState_ = Control::Disabled;
      QVDialog::SetEnabled(false);
    } else if (strcasecmp(word.c_str(), "hidden") == 0) {
      initialState_ = Control::Hidden;
      QVDialog::SetVisible(false);
    } else {
      throw std::runtime_error(kStateError);
    }
  }
  lua_getfield(L, table, "layout");
  if (lua_istable(L, -1)) {
    const int layout = lua_gettop(L);
    UI::Layout& flow = layout_.GetLayout();
    if (Lua::GetStringField(L, "primaryOrder", word, layout)) flow.primaryOrder = UI::Layout::KindFromName(word);
    if (Lua::GetStringField(L, "secondaryOrder", word, layout)) flow.secondaryOrder = UI::Layout::KindFromName(word);
    Lua::GetPointField(L, "offset", offset_, layout);
    Lua::GetRectField(L, "border", border_, layout);
  }
  lua_pop(L, 1);
  bool keyboard = false;
  Lua::GetBoolField(L, "enableKeyboard", keyboard, table);  // read; nothing depends on it
  ReadColour(L, "color", colour_, table);
  Lua::GetBoolField(L, "save", save_, table);
  Lua::GetBoolField(L, "captureClicks", captureClicks_, table);
  Lua::GetBoolField(L, "setCursor", setCursor_, table);
  lua_getfield(L, table, kCreateObject);
  if (lua_isfunction(L, -1)) {
    SetCreateFunction(L);
  } else {
    const bool absent = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!absent) throw std::runtime_error(std::string("Field ") + kCreateObject + " must be a function");
  }
  double z = 0.0;
  if (Lua::GetNumberField(L, "z", z, table)) RangeCheckZ(z);
  lua_settop(L, table);
  return true;
}

void Panel::SetCreateFunction(lua_State* L) {
  if (!state_) {
    lua_pop(L, 1);
    return;
  }
  Lua::SetObjectField(L, kCreateObject, this);
  hasCreateObject_ = true;
}

lua_State* Panel::PushCreateFunction() {
  if (!hasCreateObject_ || !state_) return nullptr;
  Lua::GetObjectField(state_, kCreateObject, this);
  if (lua_isfunction(state_, -1)) return state_;
  lua_pop(state_, 1);
  return nullptr;
}

void Panel::AddBackground(lua_State* L, int index) {
  Dispatch dispatch(*this);  // "load" may destroy the panel
  if (!owned_.empty()) throw std::runtime_error("Background static control must be added before any other control");
  if (!background_ || !background_->Load(L, index)) throw std::runtime_error("Background control failed to load");
  FireEvent(Event::LoadObject, background_.get(), background_->GetName(), false, 0.0);
  if (retired_) return;
  name_ = background_->GetName();
  rect_ = background_->OnScreen();
  background_->SetLocation(0, 0);
  const platform::IntRect source =
      background_->Elements().empty() ? platform::IntRect{} : background_->Elements()[0]->source;
  background_->SetSize(source.Width(), source.Height());
  if (kinds_->tooltip) {
    tooltip_ = kinds_->tooltip(*this);
    if (tooltip_) tooltip_->SetVisible(false);
  }
  SetCallback(&Panel::Callback, this);
  SetBackgroundColor(colour_);
  QVDialog::SetVisible(initialState_ != Control::Hidden);
  SetCaptureClicks(captureClicks_);
  SetRect(rect_);
  UI::Layout& flow = layout_.GetLayout();
  flow.offset = offset_;
  flow.border = border_;
  flow.area = {0, 0, rect_.Width(), rect_.Height()};
}

void Panel::AddFromTable(PanelKinds::Maker maker, lua_State* L, int index) {
  if (name_.empty()) throw std::runtime_error("Must add background to panel before adding a control");
  Dispatch dispatch(*this);  // "load" may destroy the panel
  // Held from the load on: the control sizing itself must not lay the panel
  // out before it is in.
  struct Hold {
    LayoutDialog& layout;
    bool added = false;
    ~Hold() { layout.Resume(added); }
  } hold{layout_};
  layout_.Suspend();
  std::unique_ptr<Control> control = maker ? maker(*this) : nullptr;
  if (!control || !control->Load(L, index)) throw std::runtime_error("Control failed to load");
  AddControl(std::move(control));
  hold.added = true;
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
    if (!SameName(it->second->GetName(), name)) continue;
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

// ---- events ---------------------------------------------------------------------

void Panel::Callback(QVDialog*, Event::Type event, int32_t controlId, ControlBase* control, void* userData) {
  static_cast<Panel*>(userData)->HandleEvent(event, controlId, control);
}

bool Panel::HandleEvent(Event::Type event, int32_t controlId, ControlBase* control) {
  if (retired_) return false;
  ++eventsFired_;
  Control* target = nullptr;
  double value = 0.0;
  std::string text;
  if (controlId != 0) {
    target = FindControl(controlId);
    if (!target) return false;
  } else {
    // Only the layout's carrier and the dialog itself speak for the panel: a
    // control outside the map (a list box's own scroll bar) does not.
    switch (event) {
      case Event::DialogLayoutChanged:
      case Event::SliderReleased:
      case Event::ScrollBarValueChanged:
        if (control != &layout_.Carrier()) return false;
        value = layout_.Carrier().GetValue();
        break;
      case Event::ButtonClicked:
        if (control) return false;
        break;
      default:
        return false;
    }
    target = background_.get();
    if (!target || !GetBackgroundEventData(event, value, text)) return false;
  }
  const bool isDefault = target->GetEventData(event, value, text) && target->GetDefaultEvent() == event;
  return FireEvent(event, target, text, isDefault, value);
}

bool Panel::FireEvent(Event::Type event, Control* control, const std::string& text, bool isDefault, double value) {
  if (retired_ || !control) return false;
  Dispatch dispatch(*this);
  manager_.PushSender(control->GetName());
  control->CallOnEvent(event, value, text, state_);
  manager_.PopSender();
  if (retired_) return true;
  if (control != background_.get() && control != tooltip_.get() && !Owns(control)) return true;
  // A copy: the actions' receivers may destroy the control.
  const std::vector<ActionContext> actions = control->StoredActions();
  bool taken = false;
  for (const ActionContext& action : actions) {
    if (action.GetCause() != event && !(action.GetCause() == Event::Default && isDefault)) continue;
    if (action.HasContext()) taken = manager_.TakeAction(action) || taken;
    else taken = manager_.TakeAction(ActionContext(action, value, text)) || taken;
  }
  return taken;
}

void Panel::FireEventOnAll(Event::Type event, double value) {
  Dispatch dispatch(*this);
  if (background_) FireEvent(event, background_.get(), name_, false, value);
  std::vector<int32_t> ids;
  for (const auto& [id, control] : owned_) ids.push_back(id);
  for (int32_t id : ids)
    if (Control* control = FindControl(id)) FireEvent(event, control, control->GetName(), false, value);
}

bool Panel::GetBackgroundEventData(Event::Type event, double& value, std::string& text) {
  switch (event) {
    case Event::DialogLayoutChanged:
    case Event::ScrollBarValueChanged:
      text = name_;
      return GetVisible();
    case Event::ButtonClicked:
      text = name_;
      value = -1.0;
      return true;
    default:
      return false;
  }
}

// ---- actions --------------------------------------------------------------------

bool Panel::TakeAction(const ActionContext& context) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  if (!SameName(name_, context.GetVictim())) {
    if (tooltip_ && tooltip_->TakeAction(context)) return true;
    std::vector<int32_t> ids;
    for (const auto& [id, control] : owned_) ids.push_back(id);
    for (int32_t id : ids)
      if (Control* control = FindControl(id); control && control->TakeAction(context)) return true;
    return false;
  }
  if (context.GetCause() == Event::LoadGame && !save_) return true;
  Action::Type type = context.GetType();
  if (type == Action::ToggleHidden) type = GetVisible() ? Action::Hide : Action::Show;
  switch (type) {
    case Action::Show:
      FocusDefaultControl(0);
      SetVisible(true);
      FireEventOnAll(Event::ShowObject, 0.0);
      return true;
    case Action::Hide:
      SetVisible(false);
      FireEventOnAll(Event::HideObject, 0.0);
      return true;
    case Action::Enable:
    case Action::Disable:
      SetEnabled(type == Action::Enable);
      FireEventOnAll(type == Action::Enable ? Event::EnableObject : Event::DisableObject, 0.0);
      return true;
    case Action::SetText:
      SetTitle(context.GetText().substr(0, kMaxTitle));
      return true;
    case Action::SetImage:
      cursorName_ = context.GetText().empty() ? std::string(kDefaultCursor) : context.GetText();
      return true;
    case Action::CycleFocus:
      CycleFocus(true);
      return true;
    case Action::SetLocation:
      rect_ = DecodeRect(context.GetValue());
      SetRect(rect_);
      FireEventOnAll(Event::SetLocation, context.GetValue());
      return true;
    default:
      return false;
  }
}

// ---- input ----------------------------------------------------------------------

bool Panel::Contains(const platform::IntPoint& point) const {
  const platform::IntPoint p = ToParentSpace(point, GetTransform());
  const platform::IntRect& r = GetRect();
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool Panel::Captures(const platform::IntPoint& point) const {
  return captureClicks_ && GetVisible() && !retired_ && Contains(point);
}

bool Panel::UpdateMouseOver() {
  layout_.Relayout();
  return GetVisible() && GetEnabled();
}

void Panel::OnMouseMove(const platform::IntPoint& point, bool) {
  if (retired_) return;
  Dispatch dispatch(*this);
  QVDialog::OnMouseMove(point, GetTransform());
  if (GetVisible() && IsMouseInside()) manager_.NotifyMouseOverPanel();
  TrackTooltip();
}

bool Panel::ChangeCursor(const platform::IntPoint&, bool, Lua::CursorIndex& cursor) {
  if (retired_ || !GetVisible() || !IsMouseInside()) return false;
  const bool hovered = Hot() != nullptr;
  if (!setCursor_ && !hovered) return false;
  cursor.hot = hovered;
  cursor.name = cursorName_;
  return true;
}

bool Panel::OnLeftClick(const platform::IntPoint& point, bool) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  const uint64_t before = eventsFired_;
  const bool handled = QVDialog::OnLButtonUp(point, GetTransform());
  // The same release comes again as a button-up: it must not act twice,
  // even when what it fired was taken by nobody.
  leftClickLatch_ = handled || eventsFired_ != before;
  leftClickResult_ = handled || Captures(point);
  return leftClickResult_;
}

bool Panel::OnLButtonUp(const platform::IntPoint& point, bool) {
  if (leftClickLatch_) {
    leftClickLatch_ = false;
    return leftClickResult_;
  }
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnLButtonUp(point, GetTransform());
}

bool Panel::OnLButtonDown(const platform::IntPoint& point, bool) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnLButtonDown(point, GetTransform()) || Captures(point);
}

bool Panel::OnLButtonDoubleDown(const platform::IntPoint& point, bool) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnLButtonDblClk(point, GetTransform()) || Captures(point);
}

bool Panel::OnRightClick(const platform::IntPoint& point, bool) { return Captures(point); }
bool Panel::OnRButtonDown(const platform::IntPoint& point, bool) { return Captures(point); }
bool Panel::OnRButtonUp(const platform::IntPoint&, bool) { return false; }

bool Panel::OnMouseScroll(const platform::IntPoint& point, bool, int delta) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnMouseScroll(point, GetTransform(), delta);
}

bool Panel::OnKeyDown(uint32_t key, intptr_t keyData) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  keyLatch_ = QVDialog::OnKeyDown(key, keyData);
  return keyLatch_;
}

bool Panel::OnKey(uint32_t key, intptr_t keyData) {
  if (keyLatch_) {
    keyLatch_ = false;
    return true;
  }
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnKey(key, keyData);
}

bool Panel::OnKeyUp(uint32_t key, intptr_t keyData) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnKeyUp(key, keyData);
}

bool Panel::OnChar(uint32_t key, intptr_t keyData) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnChar(key, keyData);
}

// ---- tooltip --------------------------------------------------------------------

void Panel::TrackTooltip() {
  if (!tooltip_ || Hot() == hoverControl_) return;
  hoverStart_ = GetTime();
  hoverControl_ = Hot();
  const Control* hovered = nullptr;
  for (const auto& [id, control] : owned_)
    if (control.get() == hoverControl_) hovered = control.get();
  if (hovered && hovered->GetVisible()) {
    // The part of the content the panel shows.
    const int32_t scroll = GetScrollOffset();
    const platform::IntRect shown{0, scroll, GetWidth(), scroll + GetHeight()};
    const platform::IntRect box = hovered->GetBoundingRect();
    if (box.left >= shown.left && box.top >= shown.top && box.right <= shown.right && box.bottom <= shown.bottom) {
      RequestTooltipText(*hovered);
      return;
    }
  }
  HideTooltip();
}

void Panel::RequestTooltipText(const Control& control) {
  layout_.Suspend();
  if (control.TooltipText().empty()) {
    tooltipSuppressed_ = true;
  } else {
    tooltipSuppressed_ = false;
    manager_.TakeAction(ActionContext(
        Action(Event::ShowObject, Action::GetText, "Engine_Autotext", tooltip_->GetName().c_str()),
        control.TooltipText()));
  }
  layout_.Resume(false);
}

void Panel::HideTooltip() {
  if (!tooltip_) return;
  layout_.Suspend();
  tooltipSuppressed_ = false;
  tooltip_->SetVisible(false);
  const std::string& name = tooltip_->GetName();
  tooltip_->TakeAction(ActionContext(Action(Event::Default, Action::SetText, name.c_str(), name.c_str()), 0.0,
                                     std::string()));
  layout_.Resume(false);
}

bool Panel::UpdateTooltip() {
  if (!tooltip_ || retired_) return false;
  layout_.Suspend();
  const std::string name = tooltip_->GetName();
  manager_.TakeAction(
      ActionContext(Action(Event::Default, Action::GetValue, "Engine_Flags", name.c_str()), "PreventTooltips_FL"));
  bool drawn = false;
  const double t = GetTime() - hoverStart_;
  const bool prevented = manager_.TooltipsPrevented();
  if (t > kTooltipShowDelay && t < kTooltipHideDelay && !tooltipSuppressed_ && !prevented) {
    bool shown = tooltip_->GetVisible();
    if (!shown) {
      const auto [w, h] = tooltip_->GetSize();
      if (w == 0 || h == 0) {
        tooltipSuppressed_ = true;
      } else {
        const platform::IntPoint m = LastPoint();
        const int64_t s = GetScrollOffset();
        const ManagerImpl::Size design = manager_.GetDesignSize();
        const int64_t x = std::min<int64_t>(int64_t{design.width} - 2 - w - 5, std::max<int64_t>(int64_t{m.x} + 20, 5));
        const int64_t y =
            std::min<int64_t>(int64_t{design.height} - 2 - h - 5, std::max<int64_t>(int64_t{m.y} + s - 2 - 16, 5));
        tooltip_->SetLocation(Lua::NumberToInt(static_cast<double>(x - rect_.left)),
                              Lua::NumberToInt(static_cast<double>(y - rect_.top)));
        tooltip_->UpdateRects();
        tooltip_->SetVisible(true);
        shown = true;
      }
    }
    if (shown) {
      // The mouse over the tooltip hides it (both in the panel's content space).
      const platform::IntPoint mouse = ToDialogSpace(LastPoint());
      const platform::IntRect box = tooltip_->GetBoundingRect();
      if (mouse.x >= box.left && mouse.x < box.right && mouse.y >= box.top && mouse.y < box.bottom) {
        tooltipSuppressed_ = true;
        tooltip_->SetVisible(false);
      } else {
        drawn = true;
      }
    }
  } else if (tooltip_->GetVisible()) {
    tooltip_->SetVisible(false);
  }
  layout_.Resume(false);
  return drawn;
}

// ---- drawing --------------------------------------------------------------------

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

// ---- scroll panel ---------------------------------------------------------------

ScrollPanel::ScrollPanel(ManagerImpl& manager, DialogHost& host, std::shared_ptr<const PanelKinds> kinds,
                         lua_State* L)
    : Panel(manager, host, std::move(kinds), L) {
  GetLayoutDialog().SetScrolling(true);
}

bool ScrollPanel::Load(lua_State* L) {
  Panel::Load(L);
  const int table = lua_gettop(L);
  if (!Lua::GetStringField(L, "scrollBarName", scrollBarName_, table))
    throw std::runtime_error("Scroll panel creation must specify scrollBarName");
  lua_getfield(L, table, "scrollPixels");
  const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
  const int pixels = isNumber ? Lua::ToInteger(L, -1) : 0;
  lua_pop(L, 1);
  // A step below one pixel would divide by zero.
  if (!isNumber || pixels < 1) throw std::runtime_error("Scroll panel creation must specify scrollPixels");
  scrollPixels_ = pixels;
  if (Control* background = GetBackgroundControl()) {
    background->AddAction(Event::DialogLayoutChanged, Action::Expand, scrollBarName_.c_str(), "");
    background->AddAction(Event::ScrollBarValueChanged, kScrollBy, scrollBarName_.c_str(), "");
  }
  return true;
}

bool ScrollPanel::GetBackgroundEventData(Event::Type event, double& value, std::string& text) {
  switch (event) {
    case Event::DialogLayoutChanged: {
      if (!GetVisible()) return false;
      text = name_;
      // The content height grows to whole steps past the panel's bottom.
      const int64_t r = (int64_t{rect_.top} + Lua::NumberToInt(value) - rect_.bottom) % scrollPixels_;
      if (r > 0) value += static_cast<double>(scrollPixels_ - r);
      return true;
    }
    case Event::ScrollBarValueChanged:
      if (!GetVisible()) return false;
      text = name_;
      value *= scrollPixels_;
      return true;
    default:
      return Panel::GetBackgroundEventData(event, value, text);
  }
}

int32_t ScrollPanel::RoundOffset(double value, int32_t scrollPixels) {
  const int64_t step = std::max(scrollPixels, 1);
  const int64_t rounded = ((int64_t{Lua::NumberToInt(value)} + step / 2) / step) * step;
  // Far values stop at the last whole step inside the int range.
  return static_cast<int32_t>(std::clamp<int64_t>(rounded, INT32_MIN / step * step, INT32_MAX / step * step));
}

bool ScrollPanel::TakeAction(const ActionContext& context) {
  if (!Retired() && context.GetType() == Action::SetValue && SameName(name_, context.GetVictim())) {
    SetScrollOffset(RoundOffset(context.GetValue(), scrollPixels_));
    if (scrollBarName_ != context.GetSender())
      Manager().TakeAction(Action::SetValue, scrollBarName_.c_str(), context.GetValue());
    return true;
  }
  return Panel::TakeAction(context);
}

bool ScrollPanel::OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta) {
  if (Panel::OnMouseScroll(point, inViewport, delta)) return true;
  if (Retired() || !GetVisible() || !GetEnabled() || !Contains(point)) return false;
  Dispatch dispatch(*this);
  return GetLayoutDialog().Scroll(-delta);
}

}  // namespace UI
