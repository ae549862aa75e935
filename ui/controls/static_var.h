#pragma once
// A label that shows a number between two texts: preText, the value with
// its field width and decimals, postText. The two texts are autotext keys
// in the table; the engine's answers arrive as "setText" with the value 1
// (preText) or 2 (postText).

#include <string>

#include "qvui/controls/static.h"

namespace UI {

class StaticVar : public Static {
 public:
  // Field widths and decimals beyond these are held at them: the text stays
  // a few hundred characters whatever a script asks.
  static constexpr int32_t kMaxWidth = 64;
  static constexpr int32_t kMaxDecimals = 32;

  explicit StaticVar(QVDialog* dialog) : Static(dialog, kStatic) {}

  // The common keys, then "preText" and "postText" (each stores its
  // autotext request), "preDecimal" and "postDecimal".
  bool Load(lua_State* L, int index) override;
  // "setText" with value 1 or 2 sets preText or postText; "setValue" sets
  // the number; either rebuilds the text. Anything else as a label.
  bool HandleAction(const ActionContext& context) override;

  // preText, the value printed "%0*.*f" with preDecimal and postDecimal,
  // postText.
  std::string Format() const;
  void UpdateText();

  int32_t PreDecimal() const { return preDecimal_; }
  int32_t PostDecimal() const { return postDecimal_; }
  double Value() const { return value_; }

 private:
  int32_t preDecimal_ = 0;
  int32_t postDecimal_ = 0;
  double value_ = 0.0;
  std::string preText_, postText_;
};

}  // namespace UI
