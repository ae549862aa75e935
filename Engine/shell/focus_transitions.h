#pragma once
// How the game flow's state follows the window's focus. Focus goes with a
// deactivation, a minimise, or the start of a move or menu loop, and comes back
// with their ends. No frame runs while it is lost; the first frame after it
// came back waits for the renderer and then returns to the state it left.

#include "base/game_flow_record.h"

// Focus came back. Nothing while already regaining it. Otherwise the focus is
// received, the current state becomes the one to return to and, unless the
// game is still booting, the state becomes REGAIN_FOCUS. True when it applied.
bool FocusReceived(GAMEFLOW& flow);

enum class FocusLoss {
  None,      // it was lost already: nothing changed
  Recorded,  // focus lost; nothing runs yet that must be frozen
  Freeze,    // focus lost while the game runs: freeze input, scenes and sound
};

// Focus went. While regaining it, the state simply goes back to the one to
// return to: nothing has been resumed yet. Before the game runs (no state
// yet, or booting) only the change is recorded: there is no sound or scene
// to pause, and nothing would resume them at the end of the boot.
FocusLoss FocusLost(GAMEFLOW& flow);
