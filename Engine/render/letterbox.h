#pragma once
// The game's 4:3 rectangle inside a full-screen back buffer: as large as fits,
// centred, the rest left black (bars left and right on wide screens, above and
// below on tall ones).

#include <cstdint>

#include "platform/os/rect.h"

platform::IntRect LetterboxGameRect(int32_t width, int32_t height);
