#pragma once
// The engine's input record: the debug switches and requests that the debug
// keys set, the held mouse buttons polled once a frame, the held keys, Shift
// and Ctrl. Every key message goes through it: the debug keys act here, every
// other key goes on to the scene stack's root at once.

#include <cstdint>
#include <map>

#include "input/input_host.h"
#include "qvui/handlers/event_handler.h"

class InputState {
 public:
  // `root`: the scene stack's root handler, which gets every key that is not
  // the engine's own, with the message's flags in the high 16 bits of its key
  // data and the repeat count in the low 16 bits.
  InputState(InputHost& host, UI::EventHandler& root) : host_(host), root_(root) {}
  virtual ~InputState() = default;
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  // A key press or auto-repeat: the debug keys, then (unless the key was
  // consumed) a key-down to the root for a key not yet held, a key event in
  // every case, and the key is marked held.
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  // A release: a key-up to the root only for a held key.
  void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
  // Releases every held key (focus loss).
  void ReleaseAllKeys();
  // The switches and requests, Shift and Ctrl, cleared (a new game).
  void Clear();
  void ForwardCharToUI(uint32_t character, uint32_t repeat, uint32_t flags);

  bool IsKeyHeld(uint32_t key) const { return heldKeys_.contains(key); }
  bool AnyKeyHeld() const { return !heldKeys_.empty(); }

  // The switches, in the order Clear resets them.
  bool debugMode = false;
  bool diagnosticsShown = false;
  bool leftButtonHeld = false;
  bool rightButtonHeld = false;
  bool screenshotRequested = false;
  bool cheatDialogRequested = false;
  bool fastConversation = false;
  bool overlayMovieList = false;
  bool overlaySoundList = false;
  bool watchDialogShown = false;

  bool shiftHeld = false;
  bool ctrlHeld = false;

 private:
  // True when the key was the engine's own and goes no further.
  bool HandleDebugKey(uint32_t key);

  InputHost& host_;
  UI::EventHandler& root_;
  std::map<uint32_t, bool> heldKeys_;
};
