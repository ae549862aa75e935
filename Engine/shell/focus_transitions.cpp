/*
 * Moves a GAMEFLOW record into REGAIN_FOCUS and back as the window's focus changes; freezing the
 * game is left to the caller.
 */
#include "shell/focus_transitions.h"

bool FocusReceived(GAMEFLOW& flow) {
  // Without this test a second call would store REGAIN_FOCUS in returnState, and the regaining
  // frame would return to itself.
  if (flow.MinGameState == GAMEFLOW::REGAIN_FOCUS) return false;
  flow.focus = GAMEFLOW::FOCUS_RECEIVED;
  flow.returnState = flow.MinGameState;
  if (flow.MinGameState != GAMEFLOW::BOOT_GAME) flow.MinGameState = GAMEFLOW::REGAIN_FOCUS;
  return true;
}

FocusLoss FocusLost(GAMEFLOW& flow) {
  if (flow.focus == GAMEFLOW::FOCUS_LOST) return FocusLoss::None;
  flow.focus = GAMEFLOW::FOCUS_LOST;
  if (flow.MinGameState == GAMEFLOW::REGAIN_FOCUS) {
    flow.MinGameState = flow.returnState;
    return FocusLoss::Recorded;
  }
  if (flow.MinGameState == GAMEFLOW::STATE_NONE || flow.MinGameState == GAMEFLOW::BOOT_GAME)
    return FocusLoss::Recorded;
  return FocusLoss::Freeze;
}
