#pragma once
// One numbered colour set declared by the game's font script ("ColorsInit").
// The engine fills the table at boot; the UI library builds its colour sets
// from it.

#include <cstdint>
#include <map>

struct ColorsInitEntry {  // 32-bit ARGB each
  uint32_t normal = 0;
  uint32_t disabled = 0;
  uint32_t mouseOver = 0;
  uint32_t pressed = 0;
};

// Colour-set index -> entry.
using ColorsInitTable = std::map<int32_t, ColorsInitEntry>;
