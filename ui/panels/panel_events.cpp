// A panel's events and actions: its controls' events run their "onEvent"
// and send their stored actions; actions addressed to the panel or its
// controls change them.
#include "qvui/panels/panel.h"

#include "qvui/actions/rect_packing.h"
#include "qvui/internal/same_name.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/manager/manager_impl.h"

namespace UI {

namespace {

// Longest title SetText passes to the dialog, in chars: a text of 300 is cut to its first 255, and
// a shorter one goes through whole.
constexpr size_t kMaxTitle = 255;

}  // namespace

// AddBackground registers this with the panel as userData, so the cast back to Panel* is exact.
// The destructor clears the callback before the controls go.
void Panel::Callback(QVDialog*, Event::Type event, int32_t controlId, ControlBase* control, void* userData) {
  static_cast<Panel*>(userData)->HandleEvent(event, controlId, control);
}

// Identifiers start at 1, so 0 marks an event with no control of the panel's own map behind it.
// The event is counted before it is sorted out: OnLeftClick compares the count to learn that a
// release fired something, even when this returns false.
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
    // The background speaks for the panel. The base class has no data for SliderReleased, so that
    // event ends here unless a derived panel reports it.
    if (!target || !GetBackgroundEventData(event, value, text)) return false;
  }
  // GetEventData stays on the left of the &&, so it is asked for every event that gets here. An
  // event counts as the default one only if it also answers true.
  const bool isDefault = target->GetEventData(event, value, text) && target->GetDefaultEvent() == event;
  return FireEvent(event, target, text, isDefault, value);
}

// The control is named as sender only while its callback runs; its stored actions are sent after
// the sender is popped. The Dispatch keeps both panel and control in memory throughout, so the
// checks after the call may still read them.
bool Panel::FireEvent(Event::Type event, Control* control, const std::string& text, bool isDefault, double value) {
  if (retired_ || !control) return false;
  Dispatch dispatch(*this);
  manager_.PushSender(control->GetName());
  {
    // The panel's own hold on its thread may go inside the call.
    Lua::ThreadHold hold(state_);
    control->CallOnEvent(event, value, text, state_);
  }
  manager_.PopSender();
  if (retired_) return true;
  // Background and tooltip are not in owned_, so Owns would call them destroyed; they are compared
  // on their own first.
  if (control != background_.get() && control != tooltip_.get() && !Owns(control)) return true;
  // A copy: the actions' receivers may destroy the control.
  const std::vector<ActionContext> actions = control->StoredActions();
  bool taken = false;
  for (const ActionContext& action : actions) {
    // An action stored for Default runs as well when this event is the control's default one.
    // FireEventOnAll passes isDefault as false, so it runs only actions stored for that very
    // event.
    if (action.GetCause() != event && !(action.GetCause() == Event::Default && isDefault)) continue;
    // The call stands before "|| taken" on purpose: the other way round, the first taken action
    // would keep the later ones from being sent. An action without its own context goes out with
    // the event's value and text.
    if (action.HasContext()) taken = manager_.TakeAction(action) || taken;
    else taken = manager_.TakeAction(ActionContext(action, value, text)) || taken;
  }
  return taken;
}

void Panel::FireEventOnAll(Event::Type event, double value) {
  Dispatch dispatch(*this);
  if (background_) FireEvent(event, background_.get(), name_, false, value);
  // Callbacks may add or destroy controls, which would upset a walk over the map itself. The
  // identifiers are copied and looked up again: a destroyed control is skipped, one added
  // meanwhile is not visited.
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

bool Panel::TakeAction(const ActionContext& context) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  // Not addressed to the panel: the tooltip is asked first, then the controls by rising
  // identifier, until one takes it.
  if (!internal::SameName(name_, context.GetVictim())) {
    if (tooltip_ && tooltip_->TakeAction(context)) return true;
    std::vector<int32_t> ids;
    for (const auto& [id, control] : owned_) ids.push_back(id);
    for (int32_t id : ids)
      if (Control* control = FindControl(id); control && control->TakeAction(context)) return true;
    return false;
  }
  // A panel that is not saved leaves its state alone when a game loads, yet reports the action as
  // taken.
  if (context.GetCause() == Event::LoadGame && !save_) return true;
  Action::Type type = context.GetType();
  // Resolved before the switch so that a toggle runs the same steps, events included, as a plain
  // Show or Hide.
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
      // An empty text brings back the default cursor. ChangeCursor hands out the name the next
      // time it is asked.
      cursorName_ = context.GetText().empty() ? std::string(kDefaultCursor) : context.GetText();
      return true;
    case Action::CycleFocus:
      CycleFocus(true);
      return true;
    case Action::SetLocation:
      // The rectangle travels packed in the action's one number. rect_ must follow the dialog's
      // rectangle, since drawing and ReportIfOutside read it.
      rect_ = DecodeRect(context.GetValue());
      SetRect(rect_);
      FireEventOnAll(Event::SetLocation, context.GetValue());
      return true;
    default:
      return false;
  }
}

}  // namespace UI
