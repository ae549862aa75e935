#pragma once
// A text format as one int of alignment bits: horizontal 0 left, 1 centre,
// 2 right; vertical 0 top, 4 centre, 8 bottom; 16 word wrap or 32 single
// line (the values of platform::text::Format).

#include <cstdint>

struct lua_State;

namespace Text {

class Align {
 public:
  Align() = default;
  Align(int32_t value) : value_(value) {}  // NOLINT: an int is a format
  // Loads from the table at `index` (see Load).
  Align(lua_State* L, int index) { Load(L, index); }
  Align& operator=(int32_t value) {
    value_ = value;
    return *this;
  }
  bool operator==(int32_t value) const { return value_ == value; }
  operator int32_t() const { return value_; }  // NOLINT

  // Reads the "font" subtable of the table at `index`: "horzAlign" ("left",
  // "center", "right"; default centre), "vertAlign" ("top", "center",
  // "bottom"; default top) and "wrap" (default false), words in any case;
  // without a "font" table the defaults. False for an unknown word, the
  // value then holding the bits read before it.
  bool Load(lua_State* L, int index);

 private:
  int32_t value_ = 0;
};

}  // namespace Text
