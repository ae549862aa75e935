#pragma once
// Names of UI objects (panels, controls, action victims) are compared without
// regard to case; a missing name is an empty one.

#include <string_view>

#include "platform/os/text.h"

namespace UI::internal {

inline bool SameName(std::string_view a, const char* b) { return platform::EqualsIgnoringAsciiCase(a, b ? b : ""); }

}  // namespace UI::internal
