#pragma once
// A control of a panel: an action receiver joined with the control base.
// Every kind loads the common keys of its table (LoadCommon), takes the
// common actions (show, hide, enable, disable, their toggles, flashing) and
// calls its script's "onEvent" through CallOnEvent.

#include <lua.hpp>

#include <string>

#include "platform/os/rect.h"
#include "qvui/actions/can_take_action.h"
#include "qvui/actions/event.h"
#include "qvui/controls/control_base.h"

namespace UI {

class Control : public CanTakeAction, public ControlBase {
 public:
  enum InitialState : int32_t { Normal = 0, Disabled = 1, Hidden = 2 };

  Control(QVDialog* dialog, int32_t typeCode) : ControlBase(dialog, typeCode) {}

  // The control's own actions when addressed to its name (any case).
  bool TakeAction(const ActionContext& context) override;
  virtual Event::Type GetDefaultEvent() const = 0;
  // The value and text an event reports; none in the base.
  virtual bool GetEventData(Event::Type event, double& value, std::string& text);
  // Reads the control's table at `index`; errors are thrown as
  // std::runtime_error with the script's message.
  virtual bool Load(lua_State* L, int index) = 0;
  // The common actions; false for any other type.
  virtual bool HandleAction(const ActionContext& context);

  // The keys every control table has, in order: "initialState", "name",
  // "onScreen", "text", "tooltipText", "overlay" with the element's own keys
  // (element 0), "onEvent". True.
  bool LoadCommon(lua_State* L, int index);
  // "name", required.
  void LoadName(lua_State* L, int index);
  // "initialState" of the table at `index`, a panel's or a control's:
  // "normal", "disabled" or "hidden" in any case; Normal when absent.
  // Another word is an error (std::runtime_error).
  static InitialState ReadInitialState(lua_State* L, int index);
  // One more element from the table: the picture of the field (a table of
  // "ovl" and "source"; absent: none), default colours. Appended, so the
  // kinds' element positions never shift.
  void LoadOverlay(lua_State* L, int index, const char* field);
  // Calls "onEvent" (event name, value, text) in protected mode in `L`, the
  // state its panel's script runs in; the control's default event is named
  // "default". An error is reported as a warning and the control carries
  // on. The truth of the result; false without a state.
  bool CallOnEvent(Event::Type event, double value, const std::string& text, lua_State* L);
  // An action this control sends when `cause` fires.
  void AddAction(Event::Type cause, Action::Type type, const char* victim, const char* sender);
  // Drops the stored "onEvent" (and those of the controls it embeds) from
  // `L`, its panel's state: the control calls no script afterwards. The
  // control keeps no state of its own (a coroutine's thread that loaded it
  // may be gone when it is deleted): its panel does this before it goes.
  virtual void ReleaseScript(lua_State* L);

  const std::string& GetName() const { return name_; }
  const platform::IntRect& OnScreen() const { return onScreen_; }
  int32_t GetInitialState() const { return initialState_; }
  const std::string& TooltipText() const { return tooltipText_; }
  bool HasOnEvent() const { return hasOnEvent_; }

 protected:
  std::string name_;
  platform::IntRect onScreen_;
  int32_t initialState_ = Normal;
  std::string tooltipText_;
  bool hasOnEvent_ = false;
};

}  // namespace UI
