#pragma once
// Names that are keys (flags, variables, strings, archive entries, chunks) are
// upper-cased before every lookup: ASCII letters only, code page 1252 bytes
// above 0x7F stay as they are.

#include <string>
#include <string_view>

#include "platform/os/text.h"

inline std::string MakeUpperCopy(std::string_view name) { return platform::ToUpperAscii(name); }
