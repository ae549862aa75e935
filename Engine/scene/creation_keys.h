#pragma once
// Which keys of a scene object's creation table its loading asked for, so
// that a misspelt key ("onscreen" for "onScreen"), which the object would
// silently do without, can be named.
//
// Watch puts in place of the creation table at stack index 1 a stand-in: an
// empty table whose every look-up reaches the creation table and is
// recorded. Loading reads its keys from the stand-in as from the table
// itself (anything that walks the table, rather than looking keys up, sees
// nothing: such a kind is not watched). Unread then names the creation
// table's own string keys that no look-up asked for.

#include <lua.hpp>

#include <string>
#include <vector>

namespace CreationKeys {

struct UnreadKey {
  std::string key;
  // A key that was asked for and differs from `key` only in case; empty
  // when none.
  std::string meant;
};

// With the creation table at stack index 1.
void Watch(lua_State* L);

// The keys of the watched table at stack index 1 that nothing asked for, in
// the table's order. Keys whose values are functions are left out: hooks
// and methods are looked for by name later, when they are called. Nothing
// when index 1 is no stand-in.
std::vector<UnreadKey> Unread(lua_State* L);

}  // namespace CreationKeys
