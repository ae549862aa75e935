#pragma once
// What the game-state tables share about their declared names.

#include <string>

// Whether a declared name ends with its table's tag ("_FL", "_VT", "_ST"),
// compared byte for byte; a name shorter than the tag never does.
bool IsProperlyTagged(const std::string& name, const std::string& tag);
