/*
 * Keeps a scrolling column of text rows and turns mouse, keyboard and script actions into changes
 * of one selected row. Apart from collapsing, which clears the selection directly, such a change
 * goes through SelectItem, which stores the row, sends the event and then scrolls. UpdateRects
 * derives the rectangles, row height and page size that RowAt and Render work from; Render runs it
 * again when the row height has changed. After rows are inserted, CountChanged must run before
 * anything scrolls to them.
 */
#include "qvui/controls/list_box.h"

#include <algorithm>

#include "qvui/controls/control_support.h"
#include "qvui/dialog/dialog.h"
#include "qvui/lua/lua_glue.h"

namespace UI {

using internal::ClampToInt;

namespace {
constexpr float kFadeRate = 0.7f;

// Pushes t[field] (made when missing), loads with `load`, pops it again even
// when loading raises.
template <typename Load>
void WithTableField(lua_State* L, int index, const char* field, Load load) {
  PushTableField(L, index, field);
  const int sub = lua_gettop(L);
  try {
    load(sub);
  } catch (...) {
    lua_settop(L, sub - 1);
    throw;
  }
  lua_settop(L, sub - 1);
}
}  // namespace

ListBox::ListBox(QVDialog* dialog) : Control(dialog, kListBox), scrollBar_(dialog) { scrollBar_.SetOwner(this); }

ListBox::Item ListBox::MakeItem(const std::string& text) const {
  Item item;
  item.text = text.substr(0, kMaxText);
  if (!elements_.empty()) item.color = ColorValue::FromArgb(elements_[0]->fontColors.GetByState(QVUI_STATE_NORMAL));
  return item;
}

void ListBox::CountChanged() { scrollBar_.SetRange(0, ClampToInt(static_cast<int64_t>(items_.size()))); }

bool ListBox::SelectItem(int32_t index) {
  if (index == selected_ || index < 0 || static_cast<size_t>(index) >= items_.size()) return false;
  // Stored before the event goes out, because GetEventData reads selected_ to tell which row and
  // text to report.
  selected_ = index;
  if (dialog_) dialog_->SendEvent(Event::ListboxSelection, this, true);
  // Reads selected_ rather than index: if handling the event moved or cleared the selection, the
  // view follows the present state.
  if (selected_ >= 0) scrollBar_.ShowItem(selected_);
  return true;
}

int32_t ListBox::RowAt(int32_t y) const {
  // Without a row height there are no rows to find.
  if (items_.empty() || rowHeight_ <= 0) return -1;
  const int64_t below = int64_t{y} - textRect_.top;
  // Division rounds toward zero, so without this a height just above the rows would count as the
  // first visible row.
  if (below < 0) return -1;
  // With the rows starting at 12, 20 high and scrolled to 3, y 55 gives 43 / 20 = 2, and 2 + 3 is
  // row 5.
  const int64_t row = below / rowHeight_ + scrollBar_.GetValue();
  return row >= 0 && row < static_cast<int64_t>(items_.size()) ? static_cast<int32_t>(row) : -1;
}

bool ListBox::GetEventData(Event::Type event, double& value, std::string& text) {
  if (event != Event::ListboxSelection && event != Event::ListboxItemDblClick) return false;
  value = selected_;
  // Enter or Space with nothing selected: no row to read.
  text = selected_ >= 0 && static_cast<size_t>(selected_) < items_.size() ? items_[selected_].text : std::string();
  return true;
}

bool ListBox::Load(lua_State* L, int index) {
  // Made absolute, since the pushes below would shift what a negative index means: with three
  // values on the stack, -1 becomes 3.
  if (index < 0) index = lua_gettop(L) + 1 + index;
  LoadCommon(L, index);
  Lua::GetIntegerField(L, "border", border_, index);
  Lua::GetIntegerField(L, "margin", margin_, index);
  WithTableField(L, index, "selected", [&](int sub) { LoadOverlay(L, sub, "overlay"); });
  WithTableField(L, index, "scrollBar", [&](int sub) { scrollBar_.Load(L, sub); });
  // The content is the rows: none yet, so nothing to scroll.
  CountChanged();
  UpdateRects();
  return true;
}

void ListBox::ReleaseScript(lua_State* L) {
  scrollBar_.ReleaseScript(L);
  Control::ReleaseScript(L);
}

bool ListBox::HandleAction(const ActionContext& context) {
  switch (context.GetType()) {
    case Action::Collapse:
      items_.clear();
      scrollBar_.SetRange(0, 1);
      selected_ = -1;
      hot_ = -1;
      return true;
    case Action::AddText:
      if (context.GetValue() < 0) {
        items_.insert(items_.begin(), MakeItem(context.GetText()));
        CountChanged();
        // The same row, one further down.
        if (selected_ >= 0) SelectItem(selected_ + 1);
      } else {
        items_.push_back(MakeItem(context.GetText()));
        CountChanged();
      }
      return true;
    case Action::SetText: {
      const int32_t i = Lua::NumberToInt(context.GetValue());
      if (i < 0 || static_cast<size_t>(i) >= items_.size()) return false;
      items_[i].text = context.GetText().substr(0, kMaxText);
      return true;
    }
    case Action::SetValue: {
      const int32_t i = Lua::NumberToInt(context.GetValue());
      // The result is dropped: the action counts as taken even for a missing row, and -1 leaves
      // the selection alone.
      if (i != -1) SelectItem(i);
      return true;
    }
    default: return Control::HandleAction(context);
  }
}

bool ListBox::HandleMouse(uint32_t message, int32_t x, int32_t y) {
  if (!enabled_ || !visible_) return false;
  // Asked first, because the bar may lie over the text area and its clicks must not select the row
  // beneath.
  if (scrollBar_.ContainsPoint(x, y)) return scrollBar_.HandleMouse(message, x, y);
  if (!InRect(textRect_, x, y)) return false;
  switch (message) {
    case Message::MouseMove: hot_ = RowAt(y); return false;
    case Message::LButtonDown:
      if (!SelectItem(RowAt(y))) return false;
      hot_ = selected_;
      return true;
    case Message::LButtonUp:
      if (dialog_) dialog_->SendEvent(Event::ListboxSelectionEnd, this, true);
      return false;
    case Message::LButtonDblClk: {
      const int32_t before = selected_;
      const int32_t row = RowAt(y);
      // Lets through a newly selected row and the one already selected. Below the rows the row is
      // -1: turned away here if something was selected, otherwise ended by the next line without
      // an event.
      if (!SelectItem(row) && row != before) return false;
      if (row == -1) return true;
      if (dialog_) dialog_->SendEvent(Event::ListboxItemDblClick, this, true);
      hot_ = selected_;
      return true;
    }
    default: return false;
  }
}

bool ListBox::HandleMouseWheel(int32_t delta) { return scrollBar_.HandleMouseWheel(delta); }

bool ListBox::HandleKeyboard(uint32_t message, uint32_t key, int64_t) {
  if (message != Message::KeyDown || !enabled_ || !visible_ || items_.empty()) return false;
  const int64_t last = static_cast<int64_t>(items_.size()) - 1;
  const int64_t page = scrollBar_.PageSize();
  int64_t target = 0;
  switch (key) {
    case platform::vk::kReturn:
    case platform::vk::kSpace:
      if (dialog_) dialog_->SendEvent(Event::ListboxItemDblClick, this, true);
      return true;
    // With a page of 5, row 7 goes to 2, and row 3 would go to -2 and stops at 0.
    case platform::vk::kPrior: target = std::max<int64_t>(int64_t{selected_} - page, 0); break;
    // One less than a page: row 0 goes to 4, and row 7 would go to 11 and stops at the last row, 9
    // of ten.
    case platform::vk::kNext: target = std::min<int64_t>(int64_t{selected_} + page - 1, last); break;
    case platform::vk::kHome: target = 0; break;
    case platform::vk::kEnd: target = last; break;
    case platform::vk::kUp: target = int64_t{selected_} - 1; break;
    case platform::vk::kDown: target = int64_t{selected_} + 1; break;
    default: return false;
  }
  // Up from row 0 and Down from the last row leave the valid range, so SelectItem refuses them and
  // the key is reported as not taken.
  return SelectItem(ClampToInt(target));
}

void ListBox::UpdateRects() {
  ControlBase::UpdateRects();
  const platform::IntRect& b = boundingRect_;
  selectionRect_ = {ClampToInt(int64_t{b.left} + border_), ClampToInt(int64_t{b.top} + border_),
                    ClampToInt(int64_t{b.right} - border_), ClampToInt(int64_t{b.bottom} - border_)};
  textRect_ = {ClampToInt(int64_t{selectionRect_.left} + margin_), selectionRect_.top,
               ClampToInt(int64_t{selectionRect_.right} - margin_), selectionRect_.bottom};
  rowHeight_ = RowHeightNow();
  const int64_t height = std::max<int64_t>(0, HeightOf(textRect_));
  // Without a row height the page is the height in pixels, which avoids dividing by zero.
  scrollBar_.SetPageSize(ClampToInt(rowHeight_ > 0 ? height / rowHeight_ : height));
  // With nothing selected the list stays where it was scrolled.
  if (selected_ >= 0) scrollBar_.ShowItem(selected_);
  scrollBar_.UpdateRects();
}

int32_t ListBox::RowHeightNow() const {
  if (elements_.size() >= 2 && HeightOf(elements_[1]->source) > 0)
    return ClampToInt(HeightOf(elements_[1]->source) - 1);
  if (!elements_.empty() && elements_[0]->font >= 0)
    if (const DXResourceCache* cache = Resources()) return cache->GetFontHeight(elements_[0]->font);
  // With nothing to measure, the last height stands, so Render sees no change and does not lay out
  // again.
  return rowHeight_;
}

void ListBox::Render(const platform::Matrix& world, float elapsed) {
  // The text size changed since the rows were laid out: rows and page anew.
  if (RowHeightNow() != rowHeight_) UpdateRects();
  if (!elements_.empty()) elements_[0]->imageColors.Fade(QVUI_STATE_NORMAL, elapsed, kFadeRate);
  if (elements_.size() >= 2) {
    elements_[1]->imageColors.Fade(QVUI_STATE_PRESSED, elapsed, kFadeRate);
    elements_[1]->fontColors.Fade(QVUI_STATE_PRESSED, elapsed, kFadeRate);
  }
  DXRenderer* renderer = Renderer();
  if (renderer && !elements_.empty()) renderer->DrawSprite(boundingRect_, world, *elements_[0]);
  scrollBar_.Render(world, elapsed);
  if (rowHeight_ <= 0 || elements_.empty()) return;

  int64_t top = textRect_.top;
  for (size_t i = static_cast<size_t>(std::max(0, scrollBar_.GetValue())); i < items_.size(); ++i) {
    const int64_t bottom = top + rowHeight_;
    // Only whole rows are drawn: an area 100 high holds six rows of 16, and a seventh would need
    // 112.
    if (bottom > textRect_.bottom) break;
    const platform::IntRect row{textRect_.left, static_cast<int32_t>(top), textRect_.right,
                                static_cast<int32_t>(bottom)};
    Item& item = items_[i];
    if (static_cast<int32_t>(i) == selected_ && elements_.size() >= 2) {
      if (renderer) {
        // One pixel taller than the row, which gives back the pixel RowHeightNow takes off: a
        // picture 21 high covers a row of 20 and one pixel more.
        renderer->DrawSprite({selectionRect_.left, row.top, selectionRect_.right, ClampToInt(bottom + 1)}, world,
                             *elements_[1]);
        renderer->DrawString(world, item.text, *elements_[1], row, false);
      }
    } else {
      QVUIColorSet& colors = elements_[0]->fontColors;
      // The rows share element 0's colour set, so each puts its own colour in, fades it and takes
      // the result back; otherwise the hot row's fade would carry over to the rows after it.
      colors.SetCurrent(item.color);
      colors.Fade(static_cast<int32_t>(i) == hot_ ? QVUI_STATE_MOUSEOVER : QVUI_STATE_NORMAL, elapsed, kFadeRate);
      item.color = colors.GetCurrent();
      if (renderer) renderer->DrawString(world, item.text, *elements_[0], row, shadow_);
    }
    top = bottom;
  }
}

}  // namespace UI
