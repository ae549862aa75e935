#pragma once
// Text inside the engine is code page 1252; the desktop speaks UTF-8. These
// convert at the edges (window titles, message boxes, text input, clipboard).

#include <string>
#include <string_view>

namespace platform {

std::string Cp1252ToUtf8(std::string_view text);
// Characters that code page 1252 cannot hold become `unmappable`, or are
// dropped when it is 0; malformed UTF-8 sequences are dropped.
std::string Utf8ToCp1252(std::string_view text, char unmappable = 0);
// UTF-16LE code units, for the save header's wide fields.
std::u16string Cp1252ToUtf16(std::string_view text);

}  // namespace platform
