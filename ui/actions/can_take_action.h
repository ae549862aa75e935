#pragma once
// The receiver of actions: panels, the UI manager and the engine's receivers.

#include "qvui/actions/action_context.h"

namespace UI {

class CanTakeAction {
 public:
  CanTakeAction() = default;
  CanTakeAction(const CanTakeAction&) = default;
  CanTakeAction& operator=(const CanTakeAction&) = default;
  virtual ~CanTakeAction();

  // True when this receiver handled the action: routers stop at the first.
  virtual bool TakeAction(const ActionContext& context) = 0;
};

}  // namespace UI
