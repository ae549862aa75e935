#pragma once
// Errors that cross the border between scripts and native code.
//
// Lua is the C++ build: a script error is a C++ exception that Lua catches
// under its protected calls, together with every other exception (which it
// turns into a useless message). So every native function that scripts call
// runs its body inside CatchExcept, which turns our own exceptions into script
// errors carrying their text.
//
// The library has no error channel of its own: fatal errors and warnings go
// through reporters that the program installs. Until then they are written to
// stderr, and a fatal error ends the process.

#include <lua.hpp>

#include <exception>
#include <string>

namespace Lua {

using FatalReporter = void (*)(const char* module, const char* message);
using WarningReporter = void (*)(const char* module, const char* message);

// Null restores the default (stderr).
void SetReporters(FatalReporter fatal, WarningReporter warning);

// A fatal error: reports, then ends the process should the reporter return.
[[noreturn]] void ReportFatal(const char* module, const char* message);
// A warning; the program carries on.
void Warn(const char* module, const char* message);

// Raises a script error with `message` verbatim (no format characters are
// interpreted), prefixed by the caller's position like luaL_error.
[[noreturn]] void RaiseError(lua_State* L, const std::string& message);

// Runs `body`; a std::exception escaping it becomes a script error with its
// what() text. Script errors themselves and anything foreign pass through.
//
//   static int Create(lua_State* L) {
//     Lua::CatchExcept(L, [&] { ... });
//     return 0;
//   }
template <class Body>
void CatchExcept(lua_State* L, const Body& body) {
  std::string message;
  try {
    body();
    return;
  } catch (const std::exception& e) {
    message = e.what();
  }
  // Raised outside the handler so that the caught exception is gone first.
  RaiseError(L, message);
}

// The error value on the stack top as text; a value that is neither a string
// nor a number gives a fixed text.
std::string ErrorText(lua_State* L);

// After a failed lua_pcall: a fatal error (module "Lua call") whose message is
// `format` with its "%s" replaced by the error text on the stack top.
[[noreturn]] void RaiseCallError(lua_State* L, const char* format);

// The calling script function's source and current line (lua_getstack(1),
// lua_getinfo("Sl")). On failure: a warning, the record's current line 0 and
// short source empty, and false.
bool GetCallerInfo(lua_State* L, lua_Debug& record);

// Where the script function nearest up the call stack stands, "s1.lua:12":
// what a native function called from a script reports its mistakes with.
// Native callers in between (pcall) are passed over; empty when no script
// function is running.
std::string CallerPlace(lua_State* L);

}  // namespace Lua
