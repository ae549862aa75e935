/*
 * Sorts one window message into a call on the mouse state or the input state, and reports whether
 * it was input.
 */
#include "shell/window_input.h"

#include <algorithm>

using platform::MessageKind;

bool RouteWindowInput(const platform::WindowMessage& message, MouseState& mouse, InputState& input) {
  switch (message.kind) {
    case MessageKind::MouseMove: mouse.OnMove({message.x, message.y}); return true;
    case MessageKind::LeftDown: mouse.OnLeftDown(); return true;
    case MessageKind::LeftDoubleDown: mouse.OnLeftDoubleDown(); return true;
    case MessageKind::LeftUp: mouse.OnLeftUp(); return true;
    case MessageKind::RightDown: mouse.OnRightDown(); return true;
    case MessageKind::RightUp: mouse.OnRightUp(); return true;
    case MessageKind::Wheel:
      // Clamped before the cast, because a larger delta would wrap and could turn the wheel round:
      // 99999 would become -31073 instead of 32767.
      mouse.OnWheel(static_cast<int16_t>(std::clamp(message.wheelDelta, -32768, 32767)));
      return true;
    case MessageKind::KeyDown: input.OnKeyDown(message.code, message.repeat, message.flags); return true;
    case MessageKind::KeyUp: input.OnKeyUp(message.code, message.repeat, message.flags); return true;
    case MessageKind::Char: input.ForwardCharToUI(message.code, message.repeat, message.flags); return true;
    // Nothing has been touched here, so a caller can still handle the message itself.
    default: return false;
  }
}
