#pragma once
// What the UI manager asks of a panel it owns: its receiver of actions, its
// part of the handler tree, its controls by name, its script creation
// function and its saved state.

#include <string>

#include "qvui/actions/can_take_action.h"
#include "qvui/handlers/event_handler.h"
#include "qvui/manager/visible_map.h"

struct lua_State;

namespace UI {

class ManagedPanel : public CanTakeAction {
 public:
  virtual const std::string& Name() const = 0;
  virtual EventHandler& Handler() = 0;
  // Deletes the panel's control of that name (any case); false when it has none.
  virtual bool DeleteControl(const char* name) = 0;
  // Pushes the panel's creation function onto its script state and answers
  // that state; null, with nothing pushed, when the panel has none.
  virtual lua_State* PushCreateFunction() = 0;
  // Makes the newest control the first of the layout order.
  virtual void MoveNewestControlToFront() = 0;
  virtual void Layout() = 0;
  virtual bool IsVisible() const = 0;
  // Whether a saved game keeps this panel's state.
  virtual bool Saves() const = 0;
  // Records every control's state, then the panel's own.
  virtual void RecordState(VisibleMap& map) const = 0;
  // The manager has let the panel go: it is hidden, calls no script any
  // more and drops what it keeps in its script state. It is deleted later,
  // once no dispatch runs.
  virtual void Retire() {}
};

}  // namespace UI
