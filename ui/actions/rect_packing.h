#pragma once
// A rectangle packed into the 64-bit pattern of a double, the way rectangles
// travel in an action's value ("setImage", "setLocation") and in scripts.

#include "platform/os/rect.h"

namespace UI {

// Bits 0-15 hold the low 16 bits of left, 16-31 top, 32-47 right, 48-63
// bottom. -1.0 when any edge is 65535 or more; negative edges keep their low
// 16 bits.
double EncodeRect(const platform::IntRect& rect);

// Each edge is its zero-extended 16-bit group. No check: see IsEncodedRect.
platform::IntRect DecodeRect(double value);

// True when the value's bit pattern is positive as a signed 64-bit integer:
// the test to make before DecodeRect where -1.0 may arrive. It reads the bits,
// not the double, because packed rectangles with a bottom of 0x7FF0 or more
// are NaN patterns and those with a bottom of 0 are denormals. A bottom of
// 0x8000 or more (a negative bottom) and the all-zero rectangle fail it.
bool IsEncodedRect(double value);

}  // namespace UI
