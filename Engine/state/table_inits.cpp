/*
 * Gathers the strings of the Lua tables passed to Create into one list, in call order. The
 * subclasses differ only in their global name and in whether names are upper-cased.
 */
#include "state/table_inits.h"

#include "base/names.h"

namespace Lua {

NameListInit::NameListInit(const char* name, const std::string& stateKey, bool upperCase)
    : BootObject(name, stateKey, {{"Create", Method<&NameListInit::Create>}}), upperCase_(upperCase) {}

void NameListInit::Create(lua_State* L) {
  // Argument 1 is the object itself, since scripts call Create with a colon.
  luaL_checktype(L, 2, LUA_TTABLE);
  std::vector<std::string> names;
  for (TableIterator it(L, 2, false); !it.Done(); it.Next()) {
    std::string name = CheckString(L, -1);
    names.push_back(upperCase_ ? MakeUpperCopy(name) : std::move(name));
  }
  // Kept only once the whole table passed.
  names_.insert(names_.end(), names.begin(), names.end());
}

FlagsInit::FlagsInit(const std::string& stateKey) : NameListInit("FlagsInit", stateKey, true) {}

VarTableInit::VarTableInit(const std::string& stateKey) : NameListInit("VarTableInit", stateKey, false) {}

StrTableInit::StrTableInit(const std::string& stateKey) : NameListInit("StrTableInit", stateKey, false) {}

}  // namespace Lua
