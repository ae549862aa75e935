#pragma once
// The game's 4:3 rectangle inside a full-screen back buffer: as large as fits,
// centred, the rest left black (bars left and right on wide screens, above and
// below on tall ones), and the mapping of the design space onto it.

#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/os/rect.h"

platform::IntRect LetterboxGameRect(int32_t width, int32_t height);

// Design space (kDesignSize) onto the game rectangle: the design origin lands
// on the rectangle's top-left corner and the design size's far corner on its
// bottom-right one. Applied to the UI root after every device reset.
platform::Matrix DesignSpaceTransform(const platform::IntRect& gameRect);
