#pragma once
// The four cursor indexes the engine names itself: the scene cursor shown
// when no handler chooses one, and the node cursors with which the Summary
// answers the cursor query. Their names stand until the boot's "CursorInit"
// replaces them (CCursor::Load).

#include "qvui/handlers/cursor_index.h"

inline Lua::CursorIndex DefaultCursor{false, "MagGlass"};
inline Lua::CursorIndex RightNodeCursor{false, "RightNode"};
inline Lua::CursorIndex LeftNodeCursor{false, "LeftNode"};
inline Lua::CursorIndex UturnNodeCursor{false, "UTurn"};
