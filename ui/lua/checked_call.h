#pragma once
// Calling a script callback whose one result must have a certain type.
//
// A result read after lua_pcall has returned is read outside every protected
// call of the state: a type error raised there would be a panic. The check
// therefore runs inside the protected call, so that a wrong type is an
// ordinary script error of that call, reported like any other.

#include <lua.hpp>

namespace Lua {

struct ResultRule {
  // What the callback must return, for the message ("a boolean or nil").
  const char* expected;
  bool (*accepts)(lua_State* L, int index);
};

// Results that are nil or a boolean.
extern const ResultRule kBooleanOrNil;
// Any result (or none, read as nil): callers take its truth.
extern const ResultRule kAnyResult;

// lua_pcall of the function below the `nargs` arguments on the stack top,
// with one result, which must pass `rule`; otherwise the call fails with
// "<what> returned <type>; it must return <expected>". Answers lua_pcall's
// status; the result or the error text is on the stack top as lua_pcall
// leaves it.
int PCallWithResult(lua_State* L, int nargs, const ResultRule& rule, const char* what);

}  // namespace Lua
