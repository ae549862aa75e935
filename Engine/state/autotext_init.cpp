/*
 * Gathers the key and text pairs of an autotext script in a map and hands them to the store.
 */
#include "state/autotext_init.h"

#include "base/names.h"
#include "script/script_state.h"
#include "state/autotext.h"

namespace Lua {

AutotextInit::AutotextInit(const std::string& stateKey)
    : BootObject("AutotextInit", stateKey, {{"Create", Method<&AutotextInit::Create>}}) {}

void AutotextInit::Create(lua_State* L) {
  if (!lua_istable(L, 2)) luaL_argerror(L, 2, "Expected parameter to be a table");
  for (TableIterator it(L, 2, false); !it.Done(); it.Next()) {
    std::string key = CheckString(L, -2);
    entries_[std::move(key)] = CheckString(L, -1);
  }
}

void LoadAutotextFile(CAutotext& store, const std::string& name, const std::string& tree) {
  const std::string upper = MakeUpperCopy(name);
  AutotextInit init(upper);
  // init has to exist by now: the file already runs inside this call and fills it, so the state
  // can be closed before AddFrom reads the entries.
  lua_State* L = State::Create(tree, upper);
  if (!L) FatalMissingFile(upper);
  lua_close(L);
  store.AddFrom(init);
}

}  // namespace Lua
