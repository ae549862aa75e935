#pragma once
// The script functions an object calls while it steps (physics hooks,
// particle stage functions), for tests: where they run, and the calls they
// make back into their own object.

#include <gtest/gtest.h>

#include <string>

#include "lua_script.h"

// Lua: `Where()` names the state it runs in, 'coroutine' or 'scene'.
// `Reenter()` makes the pending call `call` once, from inside the function
// that calls it, and keeps its error text in `answer` ('' when it ran).
inline constexpr const char* kSteppingHookScript = R"(
function Where() return coroutine.running() and 'coroutine' or 'scene' end
function Reenter() if call then local c = call call = nil local ok, err = pcall(c) answer = ok and '' or err end end
)";

// Lua run before the frames that check the hooks of an object a coroutine
// `co` made: the coroutine still referenced, then dropped (and so collected
// by the next frame).
inline constexpr const char* kCoroutineKeptThenDropped[] = {"", "co = nil"};

// A call a hook makes back into its own object through Reenter(): what it
// answers and what holds after the step.
struct HookCallCase {
  const char* hook;      // the hook or stage function that makes the call
  const char* call;      // Lua
  const char* fragment;  // of the error it answers; empty: none
  const char* check;     // Lua, true afterwards

  // Lua that makes `call` the pending call.
  std::string Pending() const { return std::string("call = function() ") + call + " end\n"; }
  std::string Name() const { return std::string(hook) + ": " + call; }

  // After the step, in the object's scene state `L`: the answer and the check.
  void ExpectAnswered(lua_State* L) const {
    EXPECT_TRUE(ErrorMatches(EvalLua(L, "answer"), fragment));
    EXPECT_EQ(EvalLua(L, check), "true") << check;
  }
};
