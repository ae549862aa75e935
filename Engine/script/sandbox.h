#pragma once
// What a script state offers: the base, table, string and math libraries,
// without file, process or module access, plus a few functions of our own.
//
// Scripts see:
//   string.compare(a, b [, ordered]), string.comparenocase(a, b [, ordered]):
//     with ordered true the comparison's sign (-1, 0, 1), else whether equal
//   table.sort(t, f): a new table of t's elements 1..#t in the order f gives
//     (f(t, i, t[i], j, t[j]) true puts i first); stable; t is left alone
//   math.isnan(x): true for NaN and for either infinity
//   os.time(): the millisecond tick; os.difftime(a, b): (a - b) / 1000
//   loadstring(text [, name]): as Lua's, for source text only (a precompiled
//     chunk answers nil and an error)
// and no collectgarbage, dofile, load, loadfile, print, require, module,
// setfenv or string.dump.

#include <string>

struct lua_State;

namespace Lua::Sandbox {

// Opens the four libraries and installs our functions; removes what scripts
// must not reach. Failures are fatal.
void OpenLibraries(lua_State* L);

// Once per process, in the first state: seeds math.random from the wall clock
// and lets the os library set the process locale (empty: the user's default).
// LC_NUMERIC stays "C" whatever the locale asks, so numbers keep their '.'.
// Then the os library is made unreachable.
void SeedRandomAndSetLocale(lua_State* L, const std::string& locale);

// Sets the global "os" to a table holding only "time" and "difftime".
void InstallOs(lua_State* L);

}  // namespace Lua::Sandbox
