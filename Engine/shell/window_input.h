#pragma once
// The main window's input messages into the engine: mouse messages only set
// the mouse state's latches, keys and characters go through the input state.
// Focus, size, close and quit messages are the game flow's.

#include "input/input_state.h"
#include "input/mouse_state.h"
#include "platform/window/window_message.h"

// True when the message was input and has been handled.
bool RouteWindowInput(const platform::WindowMessage& message, MouseState& mouse, InputState& input);
