#pragma once
// Names that are keys (flags, variables, strings, archive entries, chunks) are
// upper-cased before every lookup: ASCII letters only, code page 1252 bytes
// above 0x7F stay as they are.

#include <string>
#include <string_view>

#include "platform/os/text.h"

inline std::string MakeUpperCopy(std::string_view name) { return platform::ToUpperAscii(name); }

// A name that becomes part of a file's path (a scene, stream, movie, sound,
// picture or tree name, from a script or a save) must name something inside
// the folder it is looked for in: no path separator, no "..", no drive, no
// NUL or other control character. An empty name is plain (no tree).
inline bool IsPlainPathName(std::string_view name) {
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}
