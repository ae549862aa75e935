/*
 * Turns key messages into debug actions, switch changes and events for the root handler. A
 * key-down first passes HandleDebugKey, which may consume it; otherwise it is forwarded and
 * recorded in heldKeys_. That map decides whether a press is new and whether a release is
 * forwarded.
 */
#include "input/input_state.h"

#include "platform/os/text.h"
#include "platform/window/virtual_keys.h"

namespace vk = platform::vk;

namespace {

constexpr int32_t kWindowed = 1;
constexpr int32_t kNoWindowMode = 0;
constexpr int32_t kFullScreen = 2;

// Flags 0x4000 with repeat 1 give 0x40000001. A repeat above 0xFFFF would carry into the flags.
intptr_t KeyData(uint32_t flags, uint32_t repeat) { return static_cast<intptr_t>(flags) * 65536 + repeat; }

}  // namespace

void InputState::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (HandleDebugKey(key)) return;
  intptr_t data = KeyData(flags, repeat);
  // The held test comes before the key is marked, or the first press would give no key-down.
  if (!IsKeyHeld(key)) root_.OnKeyDown(key, data);
  root_.OnKey(key, data);
  heldKeys_[key] = true;
}

// Returning false lets a key act here and still reach the root, as the letter keys do. The
// function keys handled here are consumed even with debug mode off.
bool InputState::HandleDebugKey(uint32_t key) {
  bool paused = host_.IsStackPaused();
  bool live = debugMode && host_.IsRunning() && !paused;
  switch (key) {
    case vk::kEscape:
      if (!host_.IsCheatDialogOpen()) return false;
      host_.CloseCheatDialog();
      return true;
    case vk::kTab:
      if (!(shiftHeld && ctrlHeld)) return false;
      debugMode = !debugMode;
      return true;
    case vk::kShift: shiftHeld = true; return false;
    case vk::kControl: ctrlHeld = true; return false;
    case 'C':
      if (live) cheatDialogRequested = true;
      return false;
    case 'D':
      if (live) diagnosticsShown = !diagnosticsShown;
      return false;
    case 'F':
      if (live) {
        fastConversation = !fastConversation;
        if (fastConversation) diagnosticsShown = true;
      }
      return false;
    case 'L':
      if (live && platform::EqualsIgnoringAsciiCase(host_.MainStreamScene(), "s0")) host_.OpenLoadDialog();
      return false;
    case 'M':
      // The two list overlays depend on the diagnostics display, not on debug mode.
      if (diagnosticsShown && !paused) overlayMovieList = !overlayMovieList;
      return false;
    case 'S':
      if (diagnosticsShown && !paused) overlaySoundList = !overlaySoundList;
      return false;
    case 'P':
      if (debugMode && !paused) screenshotRequested = true;
      return false;
    case 'W':
      if (live) watchDialogShown = !watchDialogShown;
      return false;
    case vk::kF2: return true;
    case vk::kF5:
      if (debugMode) host_.RefreshCurrentPlayer();
      return true;
    case vk::kF6:
      if (debugMode && host_.WindowMode() != kWindowed) host_.SetWindowMode(kWindowed);
      return true;
    case vk::kF7:
      if (debugMode && host_.WindowMode() != kNoWindowMode) host_.SetWindowMode(kNoWindowMode);
      return true;
    case vk::kF8:
      if (debugMode && host_.WindowMode() != kFullScreen) host_.SetWindowMode(kFullScreen);
      return true;
    case vk::kF10:
      if (debugMode) host_.Quit();
      return true;
    default: return false;
  }
}

void InputState::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  // Shift and Ctrl are cleared before the held test, so their flags drop even if no key-up is
  // forwarded.
  if (key == vk::kShift) shiftHeld = false;
  if (key == vk::kControl) ctrlHeld = false;
  if (heldKeys_.erase(key) == 0) return;  // consumed by the engine, never sent down
  root_.OnKeyUp(key, KeyData(flags, repeat));
}

// OnKeyUp erases the entry, so begin() is fetched afresh each round and the loop ends.
void InputState::ReleaseAllKeys() {
  while (!heldKeys_.empty()) OnKeyUp(heldKeys_.begin()->first, 0, 0);
}

// heldKeys_ is left alone, so a key held across the reset still gets its key-up.
void InputState::Clear() {
  debugMode = diagnosticsShown = leftButtonHeld = rightButtonHeld = false;
  screenshotRequested = cheatDialogRequested = fastConversation = false;
  overlayMovieList = overlaySoundList = watchDialogShown = false;
  shiftHeld = ctrlHeld = false;
}

void InputState::ForwardCharToUI(uint32_t character, uint32_t repeat, uint32_t flags) {
  root_.OnChar(character, KeyData(flags, repeat & 0xFFFF));
}
