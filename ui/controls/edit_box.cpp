/*
 * A single-line text editor over a string of single-byte characters. Keys and mouse messages
 * change three positions in text_: the caret, the anchor selStart_ and the first visible
 * character; the selection is the span between caret and anchor, in either order. The caret moves
 * through PlaceCaret, which clamps and scrolls but leaves the anchor alone, so callers set
 * selStart_ afterwards unless they mean to extend the selection. Edits by the user end in Changed,
 * those by an action do not. Render fits the view again, then draws from back to front.
 */
#include "qvui/controls/edit_box.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "platform/os/clipboard.h"
#include "platform/text/font.h"
#include "platform/window/virtual_keys.h"
#include "qvui/dialog/dialog.h"
#include "qvui/dialog/dialog_host.h"
#include "qvui/dialog/focus.h"
#include "qvui/dialog/ui_time.h"
#include "qvui/internal/int_range.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/render/renderer.h"
#include "qvui/values/lua_color.h"

namespace UI {

namespace {

namespace vk = platform::vk;

// Ctrl with a letter arrives as a character with the letter's place in the alphabet, so A is 1 and
// X is 24.
constexpr char kCtrlA = 1, kCtrlC = 3, kEnter = 13, kCtrlV = 22, kCtrlX = 24;
constexpr float kImageFadeRate = 0.7f;

// Letters and digits of code page 1252: ASCII's, the letters among
// 0x80-0x9F (f with hook, S, OE, Z and their small forms with caron or
// ligature, Y with diaeresis), the ordinal indicators, micro, and the
// accented letters of 0xC0-0xFF but the multiplication and division signs.
constexpr std::array<bool, 256> MakeWordTable() {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = table[c + 32] = true;
  for (int c : {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA}) table[c] = true;
  for (int c = 0xC0; c <= 0xFF; ++c) table[c] = c != 0xD7 && c != 0xF7;
  return table;
}
constexpr std::array<bool, 256> kWordChars = MakeWordTable();

using internal::ClampToInt;

platform::IntRect ClipTo(const platform::IntRect& rect, const platform::IntRect& clip) {
  return {std::max(rect.left, clip.left), std::max(rect.top, clip.top), std::min(rect.right, clip.right),
          std::min(rect.bottom, clip.bottom)};
}

}  // namespace

EditBox::EditBox(QVDialog* dialog, Clock clock) : Control(dialog, kEditBox), clock_(std::move(clock)) {
  lastBlink_ = Now();
}

double EditBox::Now() const { return clock_ ? clock_() : static_cast<double>(GetTime()); }

bool EditBox::IsWordChar(unsigned char c) { return kWordChars[c]; }

// A word starts where a word character follows another kind. From 5 in "ab cd" the search begins
// at 4 and stops at 3; from 3 it runs down to 0. In an empty text it begins at -1, returned as 0.
int32_t EditBox::PreviousWordStart(std::string_view text, int32_t from) {
  int32_t c = std::min<int32_t>(from, static_cast<int32_t>(text.size())) - 1;
  while (c > 0 && !(IsWordChar(text[c]) && !IsWordChar(text[c - 1]))) --c;
  return std::max(c, 0);
}

// The search begins one past the caret, so a caret already at a word start moves on: in "ab cd" 0
// gives 3, and 3 finds no further word and gives the length, 5.
int32_t EditBox::NextWordStart(std::string_view text, int32_t from) {
  const auto length = static_cast<int32_t>(text.size());
  int32_t c = std::max(from, 0) + 1;
  while (c < length && !(IsWordChar(text[c]) && !IsWordChar(text[c - 1]))) ++c;
  return std::min(c, length);
}

bool EditBox::GetEventData(Event::Type event, double& value, std::string& text) {
  if (event != Event::EditboxChange && event != Event::EditboxString) return false;
  value = 0.0;
  text = text_;
  return true;
}

bool EditBox::Load(lua_State* L, int index) {
  if (index < 0) index = lua_gettop(L) + 1 + index;
  // The text always starts at the left of its rectangle.
  lua_getfield(L, index, "font");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, index, "font");
  }
  // Written before LoadCommon, which loads the element's keys: hit tests and selection drawing
  // measure from the left edge. Another alignment in the script's table is overwritten.
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "left");
    lua_setfield(L, -2, "horzAlign");
  }
  lua_pop(L, 1);

  // Creates element 0, whose normal font colour becomes textColor_ below, so it has to come first.
  LoadCommon(L, index);
  Lua::GetColorField(L, "selectedTextColor", selectedTextColor_, index);
  Lua::GetColorField(L, "selectedTextBackColor", selectionBackColor_, index);
  Lua::GetColorField(L, "caretColor", caretColor_, index);
  int spacing = 0;
  if (Lua::GetIntegerField(L, "spacing", spacing, index)) spacing_ = spacing;
  if (!elements_.empty() && elements_[0]) textColor_ = elements_[0]->fontColors.GetByState(QVUI_STATE_NORMAL);
  // textRect_ depends on spacing_, which may just have changed.
  UpdateRects();
  return true;
}

// Text set by an action sends no EditboxChange. AddText also goes through SetText, so it drops the
// selection and moves the caret to the end.
bool EditBox::HandleAction(const ActionContext& context) {
  switch (context.GetType()) {
    case Action::AddText:
      SetText(text_ + context.GetText(), false);
      return true;
    case Action::SetText: SetText(context.GetText(), context.GetValue() != 0.0); return true;
    case Action::CycleFocus:
      if (dialog_) dialog_->CycleFocus(true);
      return true;
    default: return Control::HandleAction(context);
  }
}

void EditBox::UpdateRects() {
  Control::UpdateRects();
  const platform::IntRect& r = boundingRect_;
  // With spacing 5, a box from 10 to 60 keeps 15 to 55 for text. Spacing over half the width
  // inverts the rectangle, which PlaceCaret and PositionAt allow for.
  textRect_ = {ClampToInt(int64_t{r.left} + spacing_), ClampToInt(int64_t{r.top} + spacing_),
               ClampToInt(int64_t{r.right} - spacing_), ClampToInt(int64_t{r.bottom} - spacing_)};
}

void EditBox::OnFocusIn() {
  Control::OnFocusIn();
  ResetCaretBlink();
}

void EditBox::OnFocusOut() {
  Control::OnFocusOut();
  mouseDrag_ = false;
}

void EditBox::ResetCaretBlink() {
  caretOn_ = true;
  lastBlink_ = Now();
}

platform::text::Font* EditBox::MeasuringFont() const {
  return elements_.empty() || !elements_[0] ? nullptr : elements_[0]->GetD3DXFont();
}

int32_t EditBox::Width(int32_t from, int32_t n) const {
  platform::text::Font* font = MeasuringFont();
  if (!font || n <= 0) return 0;
  return font->LineWidth(std::string_view(text_).substr(from, n));
}

// With advances of 10, room for 25, the view at 0 and the caret at 4, the width is 40; dropping
// two characters brings it to 20 and the view to 2. A caret left of the view pulls the view back
// to itself, even without a font.
void EditBox::PlaceCaret(int64_t p) {
  caret_ = static_cast<int32_t>(std::clamp<int64_t>(p, 0, static_cast<int64_t>(text_.size())));
  if (caret_ < firstVisible_) {
    firstVisible_ = caret_;
    return;
  }
  platform::text::Font* font = MeasuringFont();
  if (!font) return;
  // Drop characters from the left until the caret fits, but never past the
  // caret: a rectangle narrower than one character (or than nothing) shows
  // the caret at its left edge.
  const int64_t room = int64_t{textRect_.right} - textRect_.left;
  int64_t width = 0;
  for (int32_t i = firstVisible_; i < caret_; ++i) width += font->Advance(static_cast<unsigned char>(text_[i]));
  while (firstVisible_ < caret_ && width > room)
    width -= font->Advance(static_cast<unsigned char>(text_[firstVisible_++]));
}

void EditBox::SetText(std::string text, bool selectAll) {
  // Positions are ints: a longer text is cut.
  if (text.size() > INT32_MAX) text.resize(INT32_MAX);
  text_ = std::move(text);
  // The old scroll means nothing for a new text: it shows from its start
  // as far as the caret at its end allows.
  firstVisible_ = 0;
  PlaceCaret(static_cast<int64_t>(text_.size()));
  selStart_ = selectAll ? 0 : caret_;
}

void EditBox::EraseSelection() {
  const int32_t a = std::min(caret_, selStart_), b = std::max(caret_, selStart_);
  // The caret goes to the lower end first, so that neither it nor the view points past the
  // shortened text. In "abcdef" with positions 4 and 1 this leaves "aef" and the caret at 1.
  PlaceCaret(a);
  text_.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  selStart_ = caret_;
}

// Bytes beyond what int positions can count are dropped. The selection is not replaced here:
// callers erase it first, as otherwise it would merely collapse.
void EditBox::InsertAtCaret(std::string_view bytes) {
  const size_t room = static_cast<size_t>(INT32_MAX) - text_.size();
  bytes = bytes.substr(0, std::min(bytes.size(), room));
  text_.insert(static_cast<size_t>(caret_), bytes);
  PlaceCaret(int64_t{caret_} + static_cast<int64_t>(bytes.size()));
  selStart_ = caret_;
}

bool EditBox::CopyToClipboard() {
  DialogHost* host = dialog_ ? dialog_->Host() : nullptr;
  platform::Clipboard* clipboard = host ? host->GetClipboard() : nullptr;
  if (!HasSelection() || !clipboard) return false;
  const int32_t a = std::min(caret_, selStart_), b = std::max(caret_, selStart_);
  return clipboard->SetText(std::string_view(text_).substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

bool EditBox::PasteFromClipboard() {
  DialogHost* host = dialog_ ? dialog_->Host() : nullptr;
  platform::Clipboard* clipboard = host ? host->GetClipboard() : nullptr;
  if (!clipboard) return false;
  std::optional<std::string> pasted = clipboard->GetText();
  if (!pasted) return false;
  // Line breaks and tabs go, so two pasted lines "a" and "b" join as "ab". The cast keeps bytes
  // from 128 up, which are negative where char is signed.
  std::erase_if(*pasted, [](char c) { return static_cast<unsigned char>(c) < 32; });
  if (pasted->empty()) return false;
  // Erased only now, so a clipboard without usable text leaves the selection alone.
  EraseSelection();
  InsertAtCaret(*pasted);
  return true;
}

void EditBox::CutToClipboard() {
  // What could not be put on the clipboard stays in the box.
  if (CopyToClipboard()) EraseSelection();
}

void EditBox::Changed() {
  if (dialog_) dialog_->SendEvent(Event::EditboxChange, this, true);
}

bool EditBox::HandleChar(uint32_t character) {
  if (!enabled_ || !visible_) return false;
  switch (character) {
    case kCtrlA:
      PlaceCaret(static_cast<int64_t>(text_.size()));
      selStart_ = 0;
      return false;
    case kCtrlC: CopyToClipboard(); return false;
    case kEnter:
      if (dialog_) dialog_->SendEvent(Event::EditboxString, this, true);
      return false;
    case kCtrlV:
      PasteFromClipboard();
      Changed();
      return false;
    case kCtrlX:
      CutToClipboard();
      Changed();
      return false;
    default: break;
  }
  // Characters are code-page-1252 bytes.
  if (character < 32 || character > 255) return false;
  // A character typed over a selection replaces the selection alone, in
  // overwrite mode too.
  const bool replacesSelection = HasSelection();
  if (replacesSelection) EraseSelection();
  ResetCaretBlink();
  const char byte = static_cast<char>(character);
  // At the end of the text there is nothing to overwrite, so the byte is inserted. In "abc" with
  // the caret at 1, an X gives "aXc" and the caret at 2.
  if (overwrite_ && !replacesSelection && caret_ < static_cast<int32_t>(text_.size())) {
    text_[static_cast<size_t>(caret_)] = byte;
    PlaceCaret(int64_t{caret_} + 1);
    selStart_ = caret_;
  } else {
    InsertAtCaret(std::string_view(&byte, 1));
  }
  Changed();
  return true;
}

bool EditBox::HandleKeyboard(uint32_t message, uint32_t key, int64_t) {
  if (!enabled_ || !visible_ || message != Message::KeyDown) return false;
  DialogHost* host = dialog_ ? dialog_->Host() : nullptr;
  const bool shift = host && host->ShiftHeld();
  const bool ctrl = host && host->ControlHeld();
  // Caret moves keep the anchor with Shift, so that they extend the
  // selection; without it they clear it.
  auto moveTo = [&](int64_t p) {
    PlaceCaret(p);
    if (!shift) selStart_ = caret_;
    ResetCaretBlink();
  };
  switch (key) {
    case vk::kTab:
    case vk::kEscape: return false;
    case vk::kBack:
      if (HasSelection()) {
        EraseSelection();
        Changed();
      } else if (caret_ > 0) {
        // The caret steps back first and the byte then after it goes: "abc" at 2 becomes "ac" at
        // 1. PlaceCaret also scrolls left when the caret leaves the view.
        PlaceCaret(int64_t{caret_} - 1);
        text_.erase(static_cast<size_t>(caret_), 1);
        selStart_ = caret_;
        Changed();
      }
      ResetCaretBlink();
      return true;
    case vk::kEnd: moveTo(static_cast<int64_t>(text_.size())); return true;
    case vk::kHome: moveTo(0); return true;
    case vk::kLeft: moveTo(ctrl ? PreviousWordStart(text_, caret_) : std::max(caret_ - 1, 0)); return true;
    case vk::kRight:
      moveTo(ctrl ? NextWordStart(text_, caret_) : int64_t{caret_} + 1);
      return true;
    case vk::kInsert:
      if (ctrl) {
        CopyToClipboard();
        Changed();
      } else if (shift) {
        PasteFromClipboard();
        Changed();
      } else {
        overwrite_ = !overwrite_;
      }
      return true;
    case vk::kDelete:
      if (shift) {
        CutToClipboard();
      } else if (HasSelection()) {
        EraseSelection();
      } else if (caret_ < static_cast<int32_t>(text_.size())) {
        text_.erase(static_cast<size_t>(caret_), 1);
      }
      Changed();
      return true;
    default:
      // A focused edit box takes every other key of its panel.
      return true;
  }
}

// -1 means outside the text rectangle or no font to measure with, and callers then keep the caret.
// Otherwise the characters that fit left of x are added to the view's start: 2 with 3 fitting
// gives 5.
int32_t EditBox::PositionAt(int32_t x, int32_t y) const {
  const platform::IntRect& r = textRect_;
  platform::text::Font* font = MeasuringFont();
  if (!font || x < r.left || x >= r.right || y < r.top || y >= r.bottom) return -1;
  const size_t fit = font->Fit(std::string_view(text_).substr(static_cast<size_t>(firstVisible_)),
                               ClampToInt(int64_t{x} - r.left));
  return firstVisible_ + static_cast<int32_t>(fit);
}

bool EditBox::HandleMouse(uint32_t message, int32_t x, int32_t y) {
  if (!enabled_ || !visible_) return false;
  switch (message) {
    case Message::LButtonDown:
    case Message::LButtonDblClk: {
      if (!hasFocus_ && dialog_) dialog_->RequestFocus(this);
      if (!ContainsPoint(x, y)) return false;
      mouseDrag_ = true;
      // The release ends the drag even outside the game's window.
      if (QVFocus* focus = QVFocus::Instance()) focus->CaptureMouse(this);
      const int32_t at = PositionAt(x, y);
      if (at >= 0) PlaceCaret(at);
      // The anchor is fixed at the press; moves shift the caret alone, and that is what makes a
      // drag select. A press in the margin leaves the caret but still clears the selection.
      selStart_ = caret_;
      ResetCaretBlink();
      return true;
    }
    case Message::MouseMove: {
      if (!mouseDrag_) return false;
      const int32_t at = PositionAt(x, y);
      if (at >= 0) PlaceCaret(at);
      return true;
    }
    case Message::LButtonUp:
      // A release that ends no drag of this box is someone else's click.
      if (!mouseDrag_) return false;
      mouseDrag_ = false;
      if (QVFocus* focus = QVFocus::Instance()) focus->ReleaseMouse();
      return true;
    default: return false;
  }
}

void EditBox::Render(const platform::Matrix& world, float elapsed) {
  // The rectangle or font may have changed since the caret last moved, so the view is fitted again
  // before anything uses it.
  PlaceCaret(caret_);
  const double now = Now();
  // At most one toggle a frame, however long the gap, and the blink runs on even when there is
  // nothing to draw with.
  if (now - lastBlink_ >= blinkPeriod_) {
    caretOn_ = !caretOn_;
    lastBlink_ = now;
  }
  if (elements_.empty() || !elements_[0]) return;
  DXResource& element = *elements_[0];
  element.imageColors.Fade(QVUI_STATE_NORMAL, elapsed, kImageFadeRate);
  DXRenderer* renderer = Renderer();
  if (!renderer) return;
  renderer->DrawSprite(boundingRect_, world, element);
  platform::text::Font* font = element.GetD3DXFont();
  if (!font) return;

  const platform::IntRect& r = textRect_;
  const std::string_view shown = std::string_view(text_).substr(static_cast<size_t>(firstVisible_));
  auto xAt = [&](int32_t position) { return ClampToInt(int64_t{r.left} + Width(firstVisible_, position - firstVisible_)); };

  // A selection that begins left of the view is drawn from its first visible character: view 3,
  // anchor 1 and caret 5 give 3 to 5.
  const int32_t a = std::max(firstVisible_, std::min(caret_, selStart_));
  const int32_t b = std::max(caret_, selStart_);
  const int32_t x1 = xAt(a), x2 = xAt(b);
  const platform::IntRect selection = ClipTo({x1, r.top, x2, r.bottom}, r);
  const bool selected = selection.left < selection.right && selection.top < selection.bottom;
  if (selected) renderer->DrawRect(selection, world, selectionBackColor_, false);

  // Only what can show is drawn: a character more than fits, cut at the
  // rectangle's edge.
  const int32_t room = ClampToInt(int64_t{r.right} - r.left);
  // If 10 characters fit and 30 remain, 11 are drawn.
  const auto visible = static_cast<int32_t>(std::min(shown.size(), font->Fit(shown, room) + 1));
  // The element's current font colour is borrowed for the text draws and put back afterwards, so
  // its own colour state is unchanged.
  const UI::ColorValue saved = element.fontColors.GetCurrent();
  element.fontColors.SetCurrent(UI::ColorValue::FromArgb(textColor_));
  renderer->DrawString(world, std::string(shown.substr(0, static_cast<size_t>(visible))), element, r, shadow_);
  if (selected) {
    element.fontColors.SetCurrent(UI::ColorValue::FromArgb(selectedTextColor_));
    // The selection may reach beyond the drawn part: view 2, 11 drawn and b at 20 stop at 13. This
    // second draw covers the normal-coloured text at the same place.
    const int32_t last = std::min(b, firstVisible_ + visible);
    if (last > a)
      renderer->DrawString(world, text_.substr(static_cast<size_t>(a), static_cast<size_t>(last - a)), element,
                           selection, shadow_);
  }
  element.fontColors.SetCurrent(saved);

  if (hasFocus_ && caretOn_) {
    const int32_t x = xAt(caret_);
    int32_t width = 1;
    // Insert mode shows a thin bar; overwrite mode covers the character that the next one typed
    // replaces, or takes a fixed width at the end.
    if (overwrite_)
      width = caret_ < static_cast<int32_t>(text_.size()) ? font->Advance(static_cast<unsigned char>(text_[caret_]))
                                                          : kOverwriteCaretAtEnd;
    const platform::IntRect caret = ClipTo({x, r.top, ClampToInt(int64_t{x} + width), r.bottom}, r);
    if (caret.left < caret.right && caret.top < caret.bottom) renderer->DrawRect(caret, world, caretColor_, false);
  }
}

}  // namespace UI
