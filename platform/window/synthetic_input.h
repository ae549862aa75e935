#pragma once
// Mouse and key input that the program makes itself, queued as the desktop sends it,
// so that a scripted run drives the game along the same path as a player.

#include <cstdint>
#include <string>

namespace platform {

enum class SyntheticMouse { Move, LeftDown, LeftUp, RightDown, RightUp };

// Queues the event at (x, y) in window pixels. False when the video system
// does not run or its queue refused the event.
bool PostSyntheticMouse(SyntheticMouse action, int32_t x, int32_t y);

// The key of a name as SDL spells keys ("Home", "B", "Escape"); 0 for a
// name that is no key.
int32_t SyntheticKeyFromName(const std::string& name);
// Queues a press of `key` and its release. False as PostSyntheticMouse.
bool PostSyntheticKeyPress(int32_t key);

}  // namespace platform
