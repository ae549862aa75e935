/*
 * Builds the set of library functions that a script state offers. OpenLibraries loads the four
 * standard libraries, then replaces or removes some of their functions. SeedRandomAndSetLocale
 * needs the math table from that step; it opens the real os library just long enough to set the
 * locale and then clears the global. InstallOs puts a small table under the same name, so it has
 * to run after the seeding, which would otherwise remove it. OpenLibraries and
 * SeedRandomAndSetLocale also empty the Lua stack, so a caller must keep nothing on it.
 */
#include "script/sandbox.h"

#include <lua.hpp>

#include <algorithm>
#include <clocale>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/errors.h"
#include "platform/os/clock.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "script/text_chunk.h"

namespace Lua::Sandbox {

namespace {

const char* const kModule = "Lua::State::CreateAndInit";

// --- string.compare, string.comparenocase -------------------------------------

unsigned char FoldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Compares bytes as unsigned values, so those from 0x80 up sort after ASCII whatever the locale.
// If one string is the start of the other, the shorter goes first: "ab" against "abc" gives -1.
// The stored lengths are used, so zero bytes inside a string count too.
int CompareBytes(const std::string& a, const std::string& b, bool ignoreCase) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (ignoreCase) {
      x = FoldCase(x);
      y = FoldCase(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int Compare(lua_State* L, bool ignoreCase) {
  int results = 0;
  CatchExcept(L, [&] {
    std::string a = CheckString(L, 1);
    std::string b = CheckString(L, 2);
    // Only an absent third argument falls back to the equality answer; an explicit nil is passed
    // to CheckBool.
    bool ordered = !lua_isnone(L, 3) && CheckBool(L, 3);
    int result = CompareBytes(a, b, ignoreCase);
    results = ordered ? PushInteger(L, result) : PushBool(L, result == 0);
  });
  return results;
}

int StringCompare(lua_State* L) { return Compare(L, false); }
int StringCompareNoCase(lua_State* L) { return Compare(L, true); }

// --- table.sort -----------------------------------------------------------------

// One sort in progress: the table at 1, the comparator at 2. All its state is
// here, so a sort started from inside a comparator sorts on its own.
class SortCall {
 public:
  explicit SortCall(lua_State* L) : L_(L) {}

  // i goes before j.
  bool Before(int i, int j) {
    // Pushes the comparator and its five arguments: the table, i, t[i], j, t[j]. The elements are
    // read raw, without metamethods, from the original table, which the sort itself does not write
    // to.
    lua_pushvalue(L_, 2);
    lua_pushvalue(L_, 1);
    lua_pushinteger(L_, i);
    lua_rawgeti(L_, 1, i);
    lua_pushinteger(L_, j);
    lua_rawgeti(L_, 1, j);
    if (lua_pcall(L_, 5, 1, 0) != 0) RaiseCallError(L_, "Error sorting a table: %s");
    // Follows Lua's idea of truth: nil and false mean "not before", and everything else, 0
    // included, means "before".
    bool before = lua_toboolean(L_, -1) != 0;
    lua_pop(L_, 1);
    return before;
  }

  // A bottom-up merge sort: a right-hand element passes a left-hand one only
  // when the comparator puts it first, so equal elements keep their order.
  // Every step advances by exactly one element whatever the comparator
  // answers, so an inconsistent comparator gives some order, never a fault.
  void Sort(std::vector<int>& order) {
    const size_t n = order.size();
    std::vector<int> merged(n);
    // Each pass merges neighbouring runs of `width` positions. With n = 5 the widths are 1, 2 and
    // 4; in the last pass the run 0..3 meets the single position 4. With no element or one, the
    // loop does not run and the comparator is not called.
    for (size_t width = 1; width < n; width *= 2) {
      for (size_t low = 0; low < n; low += 2 * width) {
        // Both bounds are clipped to n, so a last run without a partner has an empty right half
        // and is copied as it is.
        size_t middle = std::min(low + width, n);
        size_t high = std::min(low + 2 * width, n);
        size_t left = low, right = middle, out = low;
        while (left < middle && right < high)
          merged[out++] = Before(order[right], order[left]) ? order[right++] : order[left++];
        while (left < middle) merged[out++] = order[left++];
        while (right < high) merged[out++] = order[right++];
      }
      // Makes the finished pass the input of the next one. The old contents now in `merged` need
      // no clearing, as every slot is written again.
      order.swap(merged);
    }
  }

 private:
  lua_State* L_;
};

int TableSort(lua_State* L) {
  CatchExcept(L, [&] {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    // Drops extra arguments, so that the table and comparator are at 1 and 2 and the result goes
    // on top of them.
    lua_settop(L, 2);
    size_t length = lua_objlen(L, 1);
    if (length > static_cast<size_t>(INT_MAX)) luaL_error(L, "table too large to sort");
    const int n = static_cast<int>(length);
    std::vector<int> order(static_cast<size_t>(n));
    // Positions are sorted, not values. For {30, 10, 20} in ascending order, 1, 2, 3 becomes 2, 3,
    // 1, and the loop below copies those elements into the new table as {10, 20, 30}.
    for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k + 1;
    SortCall(L).Sort(order);
    lua_createtable(L, n, 0);
    for (int k = 0; k < n; ++k) {
      lua_rawgeti(L, 1, order[static_cast<size_t>(k)]);
      lua_rawseti(L, -2, k + 1);
    }
  });
  return 1;
}

// --- math.isnan, os.time, os.difftime ---------------------------------------------

int MathIsNan(lua_State* L) {
  CatchExcept(L, [&] {
    lua_Number x = luaL_checknumber(L, 1);
    PushBool(L, std::isnan(x) || std::isinf(x));
  });
  return 1;
}

int OsTime(lua_State* L) {
  CatchExcept(L, [&] { PushNumber(L, static_cast<double>(platform::MonotonicMilliseconds())); });
  return 1;
}

int OsDifftime(lua_State* L) {
  // Turns two ticks into seconds: 2500 and 1000 give 1.5.
  CatchExcept(L, [&] { PushNumber(L, (luaL_checknumber(L, 1) - luaL_checknumber(L, 2)) / 1000.0); });
  return 1;
}

// --- opening -------------------------------------------------------------------------

bool OpenLibrary(lua_State* L, lua_CFunction opener, const char* name) {
  lua_pushcfunction(L, opener);
  lua_pushstring(L, name);
  // No results are kept, and the settop also clears the error message of a failed opener.
  bool ok = lua_pcall(L, 1, 0, 0) == 0;
  lua_settop(L, 0);
  return ok;
}

// Pushes global `table`.`field`, which must be a function.
void PushLibraryFunction(lua_State* L, const char* table, const char* field, const char* missingTable,
                         const char* missingFunction) {
  lua_getglobal(L, table);
  if (!lua_istable(L, -1)) FatalError(kModule, missingTable);
  lua_getfield(L, -1, field);
  if (!lua_isfunction(L, -1)) FatalError(kModule, missingFunction);
  // Takes the table out from under the function, so the function is the only value added and
  // arguments can be pushed right after it.
  lua_remove(L, -2);
}

}  // namespace

void OpenLibraries(lua_State* L) {
  struct Library {
    lua_CFunction opener;
    const char* name;
    const char* failure;
  };
  const Library libraries[] = {
      {luaopen_base, "", "Failed inclusion of the basic library"},
      {luaopen_table, LUA_TABLIBNAME, "Failed inclusion of the table library"},
      {luaopen_string, LUA_STRLIBNAME, "Failed inclusion of the string library"},
      {luaopen_math, LUA_MATHLIBNAME, "Failed inclusion of the math library"},
  };
  for (const Library& library : libraries)
    if (!OpenLibrary(L, library.opener, library.name)) FatalError(kModule, library.failure);

  lua_getglobal(L, LUA_STRLIBNAME);
  SetFunctionFields(L, {{"compare", &StringCompare}, {"comparenocase", &StringCompareNoCase}});
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);

  lua_getglobal(L, LUA_TABLIBNAME);
  SetFunctionField(L, &TableSort, "sort");
  lua_pop(L, 1);

  lua_getglobal(L, LUA_MATHLIBNAME);
  SetFunctionField(L, &MathIsNan, "isnan");
  lua_pop(L, 1);

  for (const char* name : {"collectgarbage", "dofile", "load", "loadfile", "print", "require", "module", "setfenv"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  // The one loader left to scripts takes source text only.
  lua_pushcfunction(L, &TextOnlyLoadstring);
  lua_setglobal(L, "loadstring");
}

void SeedRandomAndSetLocale(lua_State* L, const std::string& locale) {
  const char* noMath = "Math table must be exposed for random number seeding to work";
  PushLibraryFunction(L, LUA_MATHLIBNAME, "randomseed", noMath,
                      "math.randomseed must be a function for random number seeding to work");
  // Keeps the low 32 bits of the clock as a signed number, so the seed fits an int: 3000000000
  // becomes -1294967296.
  lua_pushinteger(L, static_cast<int32_t>(static_cast<uint32_t>(platform::WallClockSeconds())));
  if (lua_pcall(L, 1, 0, 0) != 0) RaiseCallError(L, "Error running random number seeding: %s");
  // The first numbers are thrown away, because with some C generators they are much alike for
  // seeds as close together as those of two runs shortly after one another.
  for (int i = 0; i < 4; ++i) {
    PushLibraryFunction(L, LUA_MATHLIBNAME, "random", noMath,
                        "math.random must be a function for random number seeding to work");
    if (lua_pcall(L, 0, 0, 0) != 0) RaiseCallError(L, "Error getting first couple random numbers: %s");
  }

  lua_pushcfunction(L, luaopen_os);
  lua_pushstring(L, LUA_OSLIBNAME);
  if (lua_pcall(L, 1, 0, 0) != 0) RaiseCallError(L, "Failed inclusion of the os library: %s");
  lua_settop(L, 0);
  PushLibraryFunction(L, LUA_OSLIBNAME, "setlocale", "OS table must be exposed for setting locale to work",
                      "os.setlocale must be a function");
  PushString(L, locale);
  // Only remembered here, because LC_NUMERIC has to be restored before the error is raised. A
  // locale the system does not know is no failure: os.setlocale then answers nil, which is
  // discarded.
  bool failed = lua_pcall(L, 1, 0, 0) != 0;
  // Whatever the locale, numbers are read and written with '.'.
  std::setlocale(LC_NUMERIC, "C");
  if (failed) RaiseCallError(L, "Error running locale setting: %s");

  // Neither the global nor the loaded-modules entry may lead back to it.
  lua_pushnil(L);
  lua_setglobal(L, LUA_OSLIBNAME);
  // Lua 5.1 also keeps each opened library in this registry table, so clearing the global alone
  // would leave the full os table referenced.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, LUA_OSLIBNAME);
  }
  lua_settop(L, 0);
}

void InstallOs(lua_State* L) {
  lua_createtable(L, 0, 2);
  SetFunctionFields(L, {{"time", &OsTime}, {"difftime", &OsDifftime}});
  lua_setglobal(L, LUA_OSLIBNAME);
}

}  // namespace Lua::Sandbox
