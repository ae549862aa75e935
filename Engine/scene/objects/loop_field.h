#pragma once
// The "loop" key that the timed scene objects (movies, animated overlays)
// take in their creation tables: how many times they play their frames.
//
//   AR:Movie{ ..., loop = true }   -- endless
//   AR:Movie{ ..., loop = 3 }      -- three plays, then done

#include <lua.hpp>

// Plays of 0 mean endless.
constexpr int kEndlessPlays = 0;

// The "loop" field of the table at `table` as a number of plays into `plays`:
// true is endless, false one play, a number that many plays (0 endless, a
// negative number one play). Absent or nil leaves `plays` as it is; any other
// value raises "loop must be either a boolean or a number".
void GetLoopField(lua_State* L, int table, int& plays);
