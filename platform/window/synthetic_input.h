#pragma once
// Mouse input that the program makes itself, queued as the desktop sends it,
// so that a scripted run drives the game along the same path as a player.

#include <cstdint>

namespace platform {

enum class SyntheticMouse { Move, LeftDown, LeftUp, RightDown, RightUp };

// Queues the event at (x, y) in window pixels. False when the video system
// does not run or its queue refused the event.
bool PostSyntheticMouse(SyntheticMouse action, int32_t x, int32_t y);

}  // namespace platform
