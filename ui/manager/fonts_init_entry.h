#pragma once
// One numbered font declared by the game's font script ("FontsInit"). The
// engine fills the table at boot; the UI library builds its fonts from it.

#include <cstdint>
#include <map>
#include <string>

struct FontsInitEntry {
  std::string qvName;   // the game's name for the font
  std::string winName;  // the face name the system knows
  int32_t size = 0;
  int32_t weight = 400;  // 400 normal, 700 bold
  bool scale = false;
};

// Font index -> entry.
using FontsInitTable = std::map<int32_t, FontsInitEntry>;
