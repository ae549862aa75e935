#include "qvui/text/text_align.h"

#include <strings.h>

#include <lua.hpp>
#include <string>

#include "qvui/lua/lua_glue.h"

namespace Text {

namespace {

struct Word {
  const char* text;
  int32_t bits;
};

// The bits of the word in field `name` of the table on the stack top, or
// `fallback` when the field is absent; false for an unknown word.
bool ReadWord(lua_State* L, const char* name, std::initializer_list<Word> words, int32_t fallback, int32_t& bits) {
  std::string word;
  if (!Lua::GetStringField(L, name, word, -1)) {
    bits = fallback;
    return true;
  }
  for (const Word& known : words)
    if (strcasecmp(word.c_str(), known.text) == 0) {
      bits = known.bits;
      return true;
    }
  return false;
}

}  // namespace

bool Align::Load(lua_State* L, int index) {
  constexpr int32_t kCenter = 1, kRight = 2, kVCenter = 4, kBottom = 8, kWrap = 16, kSingleLine = 32;
  value_ = kCenter | kSingleLine;
  if (!lua_istable(L, index)) return true;
  lua_getfield(L, index, "font");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return true;
  }
  int32_t horizontal = 0, vertical = 0;
  bool ok = ReadWord(L, "horzAlign", {{"left", 0}, {"center", kCenter}, {"right", kRight}}, kCenter, horizontal);
  value_ = ok ? horizontal : 0;
  ok = ok && ReadWord(L, "vertAlign", {{"top", 0}, {"center", kVCenter}, {"bottom", kBottom}}, 0, vertical);
  if (ok) value_ |= vertical;
  bool wrap = false;
  if (ok) {
    Lua::GetBoolField(L, "wrap", wrap, -1);
    value_ |= wrap ? kWrap : kSingleLine;
  }
  lua_pop(L, 1);
  return ok;
}

}  // namespace Text
