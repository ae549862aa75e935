#pragma once
// The design space: the 4:3 space, in pixels, in which the game's UI is laid
// out and the game rectangle is measured. The UI is drawn at this size and
// scaled onto whatever game rectangle the window or screen gives.

#include "platform/gfx/types.h"

inline constexpr platform::gfx::Size kDesignSize{800, 600};
