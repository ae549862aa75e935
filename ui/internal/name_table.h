#pragma once
// The number <-> name tables of the action and event vocabularies.

#include <cstdint>
#include <optional>
#include <span>

#include <lua.hpp>

#include "platform/os/text.h"

namespace UI::names {

struct Entry {
  int32_t number;
  const char* name;
};

inline const char* FindName(std::span<const Entry> table, int32_t number) {
  for (const Entry& e : table)
    if (e.number == number) return e.name;
  return nullptr;
}

// Keys are upper-case ASCII; the name is matched without regard to case.
inline std::optional<int32_t> FindNumber(std::span<const Entry> keys, const char* name) {
  if (!name) return std::nullopt;
  for (const Entry& e : keys)
    if (platform::EqualsIgnoringAsciiCase(name, e.name)) return e.number;
  return std::nullopt;
}

// Pushes the script name of a number, or nil for a number that has none, so
// the stack always grows by one.
inline void PushName(lua_State* L, std::span<const Entry> table, int32_t number) {
  if (const char* name = FindName(table, number))
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
}

}  // namespace UI::names
