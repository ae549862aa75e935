#pragma once
// The colours of a drawable element: one 32-bit ARGB colour per control
// state, and the current colour, which fades toward the colour of the state
// the control is in at a rate that does not depend on the frame rate.

#include <array>
#include <cstddef>
#include <cstdint>

enum QVUI_CONTROL_STATE : int32_t {
  QVUI_STATE_NORMAL = 0,
  QVUI_STATE_DISABLED = 1,
  QVUI_STATE_HIDDEN = 2,
  QVUI_STATE_FOCUS = 3,
  QVUI_STATE_MOUSEOVER = 4,
  QVUI_STATE_PRESSED = 5,
};

namespace UI {

// A colour as four floats, 0..1 when in range.
struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;

  // Each byte times 1/255.
  static ColorValue FromArgb(uint32_t argb);
  // Each channel to a byte: 0 at or below 0, 255 at or above 1, else
  // trunc(c * 255 + 0.5).
  uint32_t ToArgb() const;
  bool operator==(const ColorValue&) const = default;
};

}  // namespace UI

class QVUIColorSet {
 public:
  static constexpr uint32_t kDisabledGrey = 0xC8808080;

  // Every state `color`, except disabled (translucent grey) and hidden (0).
  explicit QVUIColorSet(uint32_t color = 0xFFFFFFFF);
  virtual ~QVUIColorSet() = default;
  QVUIColorSet(const QVUIColorSet&) = default;
  QVUIColorSet& operator=(const QVUIColorSet&) = default;

  // Every state `color`, then disabled and hidden as given; current := color.
  void Set(uint32_t color, uint32_t disabled, uint32_t hidden);
  void SetByState(QVUI_CONTROL_STATE state, uint32_t color) { states_[Index(state)] = color; }
  uint32_t& GetByState(QVUI_CONTROL_STATE state) { return states_[Index(state)]; }
  uint32_t GetByState(QVUI_CONTROL_STATE state) const { return states_[Index(state)]; }
  UI::ColorValue GetCurrent() const { return current_; }
  void SetCurrent(const UI::ColorValue& color) { current_ = color; }

  // Moves the current colour toward the state's colour by the fraction
  // 1 - rate^(30 * elapsed): 1 - rate per frame at 30 frames per second,
  // further in longer frames.
  void Fade(QVUI_CONTROL_STATE state, float elapsed, float rate);

 private:
  // An unknown state reads and writes the normal colour.
  static size_t Index(QVUI_CONTROL_STATE state) {
    return state >= QVUI_STATE_NORMAL && state <= QVUI_STATE_PRESSED ? static_cast<size_t>(state) : 0;
  }

  std::array<uint32_t, 6> states_{};
  UI::ColorValue current_;
};
