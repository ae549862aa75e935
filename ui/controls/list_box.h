#pragma once
// A vertical list of one-line texts with one selected row, a highlighted
// row under the mouse, and its own vertical scroll bar, whose value is the
// first visible row. The scroll bar belongs to the list's dialog but is not
// among its controls: the list is its owner (ControlBase::Owner), which
// loads, lays out, draws and feeds it; the dialog draws, cycles and clears
// the focus through the list. Its events reach the dialog's owner as events
// of the dialog itself (identifier 0), which a panel leaves unanswered.
//
// Elements: 0 the list's picture, font and text colours (its own keys);
// 1 the selection picture with the selected row's font ("selected" table).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/rect.h"
#include "qvui/controls/control.h"
#include "qvui/controls/scroll_bar.h"
#include "qvui/render/color_set.h"

namespace UI {

class ListBox : public Control {
 public:
  // Texts are cut to this many characters.
  static constexpr size_t kMaxText = 255;

  struct Item {
    std::string text;
    ColorValue color;  // the row's own text colour, faded on its own
  };

  explicit ListBox(QVDialog* dialog);

  // Selects row i and scrolls it into view, reporting "listboxSelection".
  // False for the selected row or one that does not exist.
  bool SelectItem(int32_t index);
  // The row at a dialog-space height; -1 for none (no rows, no row height,
  // or below the last row).
  int32_t RowAt(int32_t y) const;

  Event::Type GetDefaultEvent() const override { return Event::ListboxSelection; }
  // "listboxSelection" and "listboxItemDblClick": the selected row and its
  // text (-1 and no text when none is selected).
  bool GetEventData(Event::Type event, double& value, std::string& text) override;
  // The common keys, "selected" and "scrollBar" (tables, made where
  // missing), "border" and "margin".
  bool Load(lua_State* L, int index) override;
  // "collapse", "addText" (first with a negative value, else last),
  // "setText" (row by value), "setValue" (select a row; -1 none).
  bool HandleAction(const ActionContext& context) override;
  // Its scroll bar's "onEvent" too.
  void ReleaseScript(lua_State* L) override;

  void Render(const platform::Matrix& world, float elapsed) override;
  // Enter and Space report a double click; the others move the selection.
  bool HandleKeyboard(uint32_t message, uint32_t key, int64_t lparam) override;
  // The scroll bar's part goes to it; rows are hot, pressed and
  // double-clicked.
  bool HandleMouse(uint32_t message, int32_t x, int32_t y) override;
  bool HandleMouseWheel(int32_t delta) override;
  void UpdateRects() override;

  const std::vector<Item>& Items() const { return items_; }
  int32_t Selected() const { return selected_; }
  int32_t Hot() const { return hot_; }
  int32_t RowHeight() const { return rowHeight_; }
  const platform::IntRect& TextRect() const { return textRect_; }
  const platform::IntRect& SelectionRect() const { return selectionRect_; }
  ScrollBar& GetScrollBar() { return scrollBar_; }
  const ScrollBar& GetScrollBar() const { return scrollBar_; }

 private:
  // The content size follows the number of rows.
  void CountChanged();
  Item MakeItem(const std::string& text) const;
  // A row is as high as the selection picture less one, or else as the
  // list's font is now (it follows the player's text size); 0 without
  // either.
  int32_t RowHeightNow() const;

  platform::IntRect textRect_;
  platform::IntRect selectionRect_;
  int32_t border_ = 0;
  int32_t margin_ = 0;
  int32_t rowHeight_ = 0;
  int32_t hot_ = -1;
  int32_t selected_ = -1;
  std::vector<Item> items_;
  ScrollBar scrollBar_;
};

}  // namespace UI
