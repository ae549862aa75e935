#include "qvui/actions/can_take_action.h"

namespace UI {

// Defined here so that the class's virtual table lives in the library.
CanTakeAction::~CanTakeAction() = default;

}  // namespace UI
