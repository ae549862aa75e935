/*
 * Shows a number between two texts and rebuilds the whole string whenever one of the three
 * changes. Load only stores requests for the texts, tagged 1 and 2; the answers come back through
 * HandleAction as SetText with the same value. Every change accepted there ends in UpdateText,
 * which hands the result of Format to the label.
 */
#include "qvui/controls/static_var.h"

#include <algorithm>
#include <cstdio>

#include "qvui/lua/lua_glue.h"

namespace UI {

namespace {
constexpr double kPreTextValue = 1.0, kPostTextValue = 2.0;
}  // namespace

bool StaticVar::Load(lua_State* L, int index) {
  // A negative index counts from the stack top and would point elsewhere once something is pushed,
  // so it is made absolute: with 3 values on the stack, -1 becomes 3.
  if (index < 0) index = lua_gettop(L) + 1 + index;
  LoadCommon(L, index);
  std::string key;
  if (Lua::GetStringField(L, "preText", key, index))
    AddStoredAction(
        ActionContext(Action(Event::LoadObject, Action::GetText, "Engine_Autotext", name_.c_str()), kPreTextValue, key));
  if (Lua::GetStringField(L, "postText", key, index))
    AddStoredAction(ActionContext(Action(Event::LoadObject, Action::GetText, "Engine_Autotext", name_.c_str()),
                                  kPostTextValue, key));
  Lua::GetIntegerField(L, "preDecimal", preDecimal_, index);
  Lua::GetIntegerField(L, "postDecimal", postDecimal_, index);
  return true;
}

bool StaticVar::HandleAction(const ActionContext& context) {
  if (context.GetType() == Action::SetText && context.GetValue() == kPreTextValue) {
    preText_ = context.GetText();
  } else if (context.GetType() == Action::SetText && context.GetValue() == kPostTextValue) {
    postText_ = context.GetText();
  } else if (context.GetType() == Action::SetValue) {
    value_ = context.GetValue();
  } else {
    // Returns before UpdateText, which would overwrite the text the label has just taken.
    return Static::HandleAction(context);
  }
  UpdateText();
  return true;
}

std::string StaticVar::Format() const {
  // A negative width pads on the right, a negative precision means the
  // default six decimals, as printf has them.
  const int width = std::clamp(preDecimal_, -kMaxWidth, kMaxWidth);
  const int decimals = std::clamp(postDecimal_, -kMaxDecimals, kMaxDecimals);
  // The first call only measures; the second fills a string of exactly that length, its terminator
  // landing on the string's own.
  const int length = std::snprintf(nullptr, 0, "%0*.*f", width, decimals, value_);
  std::string number(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::snprintf(number.data(), number.size() + 1, "%0*.*f", width, decimals, value_);
  return preText_ + number + postText_;
}

void StaticVar::UpdateText() { SetText(Format().c_str()); }

}  // namespace UI
