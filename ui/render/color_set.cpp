/*
 * Packs and unpacks ARGB colours and fades the current one. The fade keeps its state in floats, so
 * steps smaller than one byte value still add up from frame to frame.
 */
#include "qvui/render/color_set.h"

#include <cmath>

namespace UI {

namespace {

constexpr float kByteToFloat = 0.003921569f;

uint32_t ChannelByte(float c) {
  // Written as a negation so that NaN also gives 0 and never reaches the cast.
  if (!(c > 0)) return 0;
  if (c >= 1) return 255;
  return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

}  // namespace

ColorValue ColorValue::FromArgb(uint32_t argb) {
  return {static_cast<float>((argb >> 16) & 0xFF) * kByteToFloat, static_cast<float>((argb >> 8) & 0xFF) * kByteToFloat,
          static_cast<float>(argb & 0xFF) * kByteToFloat, static_cast<float>(argb >> 24) * kByteToFloat};
}

uint32_t ColorValue::ToArgb() const {
  return ChannelByte(a) << 24 | ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
}

}  // namespace UI

QVUIColorSet::QVUIColorSet(uint32_t color) { Set(color, kDisabledGrey, 0); }

void QVUIColorSet::Set(uint32_t color, uint32_t disabled, uint32_t hidden) {
  states_.fill(color);
  // These two follow the fill, which would otherwise overwrite them.
  states_[QVUI_STATE_DISABLED] = disabled;
  states_[QVUI_STATE_HIDDEN] = hidden;
  current_ = UI::ColorValue::FromArgb(color);
}

void QVUIColorSet::Fade(QVUI_CONTROL_STATE state, float elapsed, float rate) {
  const UI::ColorValue target = UI::ColorValue::FromArgb(GetByState(state));
  // No elapsed time gives a power of 1 and so no move, even at rate 0.
  const float k = 1.0f - std::pow(rate, 30.0f * elapsed);
  current_.r += (target.r - current_.r) * k;
  current_.g += (target.g - current_.g) * k;
  current_.b += (target.b - current_.b) * k;
  current_.a += (target.a - current_.a) * k;
}
