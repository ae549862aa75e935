#pragma once
// Text in a font or colour set that the font script ("FontsInit",
// "ColorsInit") never declared is not drawn at all. Whoever takes a font and
// colour set from a script names an undeclared one as the script's mistake.

#include <cstdint>
#include <functional>
#include <string>

class DXRenderer;

// Where a script chose a text's font and colour set.
struct TextStyleChoice {
  const char* module;                   // of the warning: "AR"
  std::function<std::string()> object;  // "AR:Text at s1.lua:4"; asked only for a warning
  int32_t font;
  const char* fontField;  // the script's key: "fontNum"
  int32_t colorSet;
  const char* colorSetField;  // "fontColor"
  const char* effect;         // what the player then sees: "it shows no text"
};

// With "DebugOutput", one warning for each of the two that `renderer` does
// not know, once a run.
void ReportUndeclaredTextStyle(DXRenderer& renderer, const TextStyleChoice& choice);
