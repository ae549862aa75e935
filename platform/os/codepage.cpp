/*
 * Converts between code page 1252 and Unicode, and escapes control bytes for printing. One table
 * serves both directions: ToUnicode indexes it by byte, FromUnicode searches it by value.
 * PrintableText reads the same table to find the unassigned bytes, so its text stays in code page
 * 1252.
 */
#include "platform/os/codepage.h"

#include <cstdint>

namespace platform {
namespace {

// 0x80..0x9F of code page 1252; 0 marks the five unassigned bytes, which map
// to the C1 control of the same value, as the usual converters do.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t ToUnicode(unsigned char c) {
  // A zero entry falls through to the byte's own value: 0x80 gives U+20AC, but 0x81 gives U+0081.
  if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80]) return kHigh[c - 0x80];
  return c;
}

bool FromUnicode(char32_t u, char& out) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
    out = static_cast<char>(u);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    // U+0081 matches its empty slot and returns 0x81, while U+0080 finds no match because the euro
    // sign holds that slot.
    if (kHigh[i] ? kHigh[i] == u : u == char32_t(0x80 + i)) {
      out = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    // Three bytes are enough, since ToUnicode returns 16-bit values outside the surrogates. U+20AC
    // becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::u16string Cp1252ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out += ToUnicode(static_cast<unsigned char>(c));
  return out;
}

std::string Utf8ToCp1252(std::string_view text, char unmappable) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // A stray continuation byte, an impossible lead or a sequence cut off by the end costs one
    // byte, then decoding starts afresh.
    if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
      ++i;
      continue;
    }
    // The shift leaves the lead byte's payload: mask 0x1F for one continuation byte, 0x0F for two,
    // 0x07 for three.
    char32_t u = extra == 0 ? b : (b & (0x3F >> extra));
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      u = (u << 6) | (cont & 0x3F);
    }
    if (!valid) {
      // Skips the lead byte alone, so the "b" in "\xC3" "b" is still read as a character.
      ++i;
      continue;
    }
    i += 1 + extra;
    char c;
    if (FromUnicode(u, c))
      out += c;
    else if (unmappable)
      out += unmappable;
  }
  return out;
}

std::string PrintableText(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const bool control = b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0 && !kHigh[b - 0x80]);
    if (!control || keep.find(c) != std::string_view::npos) {
      out += c;
      continue;
    }
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

}  // namespace platform
