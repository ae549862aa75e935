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

// The text with every control byte written as "\xHH": C0 controls, DEL and the
// five bytes code page 1252 leaves unassigned (converters make them C1
// controls). Text from a file then cannot move a terminal's cursor, clear its
// screen or set its title when it is printed. Bytes in `keep` (say "\r\n")
// stay as they are.
std::string PrintableText(std::string_view text, std::string_view keep = {});

}  // namespace platform
