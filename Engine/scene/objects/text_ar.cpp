/*
 * Shows a block of text that can scroll, appear a character at a time and have a box behind it.
 * EngLoad reads the creation table, fixes the font's format and passes the string through SetText
 * to the font. The font does the line layout, and Layout turns its measurements into the box and
 * frame vertices, so it has to run again after a change to the text, the rectangle or the letter
 * size. EngRun moves the offset and ends the object once the text has left its rectangle, while
 * EngRender only draws what is stored. Offsets and speeds are negated wherever they pass between
 * script and object.
 */
#include "scene/objects/text_ar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>
#include <utility>
#include <string_view>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/render/color_set.h"
#include "qvui/render/renderer.h"
#include "qvui/text/text_align.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "render/text_style_check.h"
#include "scene/values/matrix.h"

namespace {

// Left, top, one line: the only alignment a background box fits.
constexpr int32_t kBoxAlignment = 32;
constexpr float kFadeRate = 0.7f;

// Reads the optional field `name` of the creation table when it has `type`.
template <class T>
void ReadOptional(lua_State* L, const char* name, int type, T& out) {
  lua_getfield(L, 1, name);
  // The exact Lua type is compared, so the string "20" is not taken for a number, nor 1 for a
  // boolean. A missing or mistyped field leaves the caller's default in place without an error.
  if (lua_type(L, -1) == type) {
    if constexpr (std::is_same_v<T, bool>) out = lua_toboolean(L, -1) != 0;
    else out = static_cast<T>(lua_tonumber(L, -1));
  }
  lua_pop(L, 1);
}

}  // namespace

TextAR::TextAR(UI::EventHandler& context, DXRenderer* renderer, TextLookup lookup)
    : AR(kMetatable, context), renderer_(renderer), lookup_(std::move(lookup)) {
  // With no renderer font_ stays null, which EngLoad turns into a script error; the later code
  // uses font_ unchecked.
  if (renderer_) font_ = std::make_unique<DXFont>(*renderer_);
}

TextAR::~TextAR() = default;

void TextAR::EngLoad(lua_State* L) {
  if (!font_) Lua::RaiseError(L, "Text AR cannot lay out text: the UI has no fonts");
  lua_getfield(L, 1, "onScreen");
  onScreen_ = initialOnScreen_ = Lua::CheckDrawnRectValue(L, lua_gettop(L), "onScreen");
  lua_pop(L, 1);

  double yOffset = 0, yVelocity = 0;
  ReadOptional(L, "yOffset", LUA_TNUMBER, yOffset);
  ReadOptional(L, "yVelocity", LUA_TNUMBER, yVelocity);
  ReadOptional(L, "useAutotext", LUA_TBOOLEAN, useAutotext_);
  ReadOptional(L, "useBackground", LUA_TBOOLEAN, useBackground_);
  ReadOptional(L, "revealAll", LUA_TBOOLEAN, revealAll_);
  // A script yVelocity of -20 (upwards) is stored as 20. The initial copies are what EngReset goes
  // back to.
  yOffset_ = initialYOffset_ = -yOffset;
  yVelocity_ = initialYVelocity_ = -yVelocity;

  // Nil keeps the default colour, but a value of another type raises an error, unlike the optional
  // fields above.
  for (auto [name, color] : {std::pair{"bg", &bgColor_}, std::pair{"frame", &frameColor_}}) {
    lua_getfield(L, 1, name);
    if (!lua_isnil(L, -1)) *color = Lua::CheckColorValue(L, lua_gettop(L));
    lua_pop(L, 1);
  }

  int32_t fontNum = 4, fontColor = 4;
  bool bold = false;
  for (auto [name, value] : {std::pair{"fontNum", &fontNum}, std::pair{"fontColor", &fontColor}}) {
    lua_getfield(L, 1, name);
    if (!lua_isnil(L, -1)) *value = Lua::CheckInteger(L, lua_gettop(L));
    lua_pop(L, 1);
  }
  // Only a warning: loading goes on with the undeclared style. Dereferencing renderer_ is valid
  // here because font_ exists only when there is a renderer.
  ReportUndeclaredTextStyle(*renderer_, {"AR",
                                         [L] {
                                           const std::string place = Lua::CallerPlace(L);
                                           return "AR:Text" + (place.empty() ? "" : " at " + place);
                                         },
                                         fontNum, "fontNum", fontColor, "fontColor", "it shows no text"});
  lua_getfield(L, 1, "bold");
  if (!lua_isnil(L, -1)) bold = Lua::CheckBool(L, lua_gettop(L));
  lua_pop(L, 1);

  const Text::Align alignment(L, 1);
  // The alignment has to be asked for: a table with useBackground but no font settings is refused
  // too.
  if (useBackground_ && !(alignment == kBoxAlignment))
    Lua::RaiseError(L, "Background only works with left/top aligned, not wrapped text");

  lua_getfield(L, 1, "transform");
  if (!lua_isnil(L, -1)) SetTransform(Lua::Matrix::Check(L, lua_gettop(L)));
  lua_pop(L, 1);

  lua_getfield(L, 1, "text");
  // A number is refused here, although Lua would convert it to a string.
  if (lua_type(L, -1) != LUA_TSTRING) Lua::RaiseError(L, Format("Text AR requires field %s", "text"));
  const std::string text = Lua::ToString(L, -1);
  lua_pop(L, 1);

  // The format comes before the text, which is laid out with it. Wrapping uses the rectangle as it
  // is now; setting onScreen later moves the text and box but keeps these line breaks.
  font_->SetFormat(fontNum, fontColor, onScreen_, bold, alignment);
  SetText(text);
  Layout();
}

void TextAR::SetText(const std::string& s) {
  // An empty string is never looked up, so it gives no warning. A key that is not found is shown
  // on screen as "Missing text: KEY" as well as reported.
  if (useAutotext_ && !s.empty()) {
    std::optional<std::string> found = lookup_ ? lookup_(s) : std::nullopt;
    if (found) {
      text_ = *found;
    } else {
      text_ = "Missing text: " + s;
      ReportWarning(text_);
    }
  } else {
    text_ = s;
  }
  // When characters are revealed singly the font starts empty, so revealPosition_ must be 0
  // whenever a new text is set.
  font_->SetText(revealAll_ ? text_ : std::string(), useAutotext_);
}

void TextAR::Layout() {
  // The box follows the laid-out text: from the left of its leftmost part to
  // the right of its rightmost one.
  int32_t left = 0, right = 0;
  // Without parts the width stays 0 and the box is just its margins. Running the subtraction on
  // the two extreme start values would overflow.
  if (!font_->Parts().empty()) {
    left = INT32_MAX;
    right = INT32_MIN;
    for (const DXFont::Part& part : font_->Parts()) {
      left = std::min(left, part.rect.left);
      right = std::max(right, part.rect.right);
    }
  }
  const int32_t width = right - left;
  // For onScreen at (100, 50) and text 97 wide and 16 high, x runs from 96 to 201 and y from 49 to
  // 68. The rectangle's own right and bottom play no part.
  const auto x0 = static_cast<float>(onScreen_.left - kPadLeft);
  const auto y0 = static_cast<float>(onScreen_.top - kPadTop);
  const auto x1 = static_cast<float>(onScreen_.left + width + kPadRight);
  const auto y1 = static_cast<float>(onScreen_.top + font_->GetHeight() + kPadBottom);
  box_ = {{{x0, y0, bgColor_}, {x1, y0, bgColor_}, {x0, y1, bgColor_}, {x1, y1, bgColor_}}};
  // Unlike the strip above, the corners go round in order, and the first is repeated to close the
  // outline.
  frame_ = {{{x0, y0, frameColor_}, {x1, y0, frameColor_}, {x1, y1, frameColor_}, {x0, y1, frameColor_},
             {x0, y0, frameColor_}}};
}

bool TextAR::RevealNext() {
  if (revealAll_ || revealPosition_ >= text_.size()) return false;
  // Every whole tag that starts here, and the one character after them.
  size_t i = revealPosition_;
  // In "a<b>b" at position 1 the tag ends at 3, so i becomes 4 and "<b>b" is added in one step. A
  // tag without '>' takes the rest of the text.
  while (i < text_.size() && text_[i] == '<') {
    const size_t close = text_.find('>', i);
    i = close == std::string::npos ? text_.size() : close + 1;
  }
  // Tags at the very end have no character after them, so the end is held to the text's size.
  const size_t end = std::min(i + 1, text_.size());
  font_->AddText(text_.substr(revealPosition_, end - revealPosition_), true);
  revealPosition_ = end;
  Layout();
  return true;
}

void TextAR::EngRun() {
  const double elapsed = GetElapsedTime();
  font_->Blend(QVUI_STATE_NORMAL, static_cast<float>(elapsed), kFadeRate);
  yOffset_ += yVelocity_ * elapsed;
  // Reading the height lays the text out again when its font changed size
  // (the player's text size); the box follows.
  const double height = font_->GetHeight();
  Layout();
  // Text 100 high with a stored speed of 20 is still running at offset 100 and done at 110.
  // Downwards, a rectangle 50 high ends it below -50. The speed tests keep text that starts
  // outside and moves inwards from ending early; at speed 0 either side ends it.
  if ((height < yOffset_ && yVelocity_ >= 0) || (yOffset_ < onScreen_.top - onScreen_.bottom && yVelocity_ <= 0))
    Done();
}

void TextAR::EngRender() const {
  if (!renderer_) return;
  Render::SpriteBackend* sprite = renderer_->Sprite();
  if (!sprite) return;
  // Drawn before the text so that it lies behind it. The vertices leave out yOffset_, so the box
  // stands still while the text scrolls.
  if (useBackground_) {
    sprite->DrawPrimitives(platform::gfx::PrimitiveType::TriangleStrip, box_, 2);
    sprite->DrawPrimitives(platform::gfx::PrimitiveType::LineStrip, frame_, 4);
  }
  // Offsets beyond the int range are far outside any rectangle.
  const double scroll = std::isnan(yOffset_) ? 0.0 : std::clamp(yOffset_, double(INT32_MIN), double(INT32_MAX));
  // A NaN offset was replaced by 0 because clamp would let it through, and converting it to an
  // integer is undefined.
  font_->Render(*renderer_, GetTransform(), nullptr, &onScreen_, &onScreen_, static_cast<int32_t>(scroll), false);
}

int TextAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "onScreen") return Lua::Rect::Push(L, onScreen_);
  if (name == "yOffset") return Lua::PushNumber(L, -yOffset_);
  if (name == "yVelocity") return Lua::PushNumber(L, -yVelocity_);
  // This is the text after the autotext lookup, and all of it even while only part is revealed.
  if (name == "text") return Lua::PushString(L, text_);
  if (name == "transform") return Lua::Matrix::Push(L, GetLocalTransform());
  return 0;
}

int TextAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "onScreen") {
    onScreen_ = Lua::CheckDrawnRectValue(L, 3, "onScreen");
    Layout();
  } else if (name == "text") {
    const std::string text = Lua::CheckString(L, 3);
    // The reveal starts over with the new text. The value is checked first, so a wrong type leaves
    // the old text and position untouched.
    revealPosition_ = 0;
    SetText(text);
    Layout();
  } else if (name == "yOffset") {
    yOffset_ = -luaL_checknumber(L, 3);
  } else if (name == "yVelocity") {
    yVelocity_ = -luaL_checknumber(L, 3);
  } else if (name == "useAutotext") {
    // Affects only the next text that is set; the current one is not looked up again.
    useAutotext_ = lua_toboolean(L, 3) != 0;
  } else if (name == "transform") {
    SetTransform(Lua::Matrix::Check(L, 3));
  } else {
    return -1;
  }
  return 0;
}

bool TextAR::EngReset(lua_State*) {
  // The text and the number of characters revealed so far are kept.
  yOffset_ = initialYOffset_;
  yVelocity_ = initialYVelocity_;
  onScreen_ = initialOnScreen_;
  Layout();
  return true;
}

void TextAR::AddMethods(lua_State* L) { Lua::SetFunctionField(L, &RevealNextMethod, "RevealNext"); }

int TextAR::RevealNextMethod(lua_State* L) {
  // The object is the last argument; with no arguments the index stays 1, so that CheckKind never
  // gets the invalid index 0.
  const int index = std::max(lua_gettop(L), 1);
  TextAR* self = CheckKind<TextAR>(L, index);
  return Lua::PushBool(L, self->RevealNext());
}
