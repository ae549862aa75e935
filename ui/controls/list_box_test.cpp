/*
 * Loads lists from script tables, drives them with actions, keys, mouse messages and draws, and
 * compares their state, the events sent and the lines drawn. Make builds and fills a list and
 * drops the events of the setting up, so that a later ListEvents or TakeEvents returns what the
 * step under test caused. Lists built in a loop share one place and identifier, so each leaves the
 * dialog through Drop before the next is made.
 */
#include "qvui/controls/list_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvui/dialog/focus.h"
#include "qvui/testing/value_control_fixture.h"

namespace {

using UI::Action;
using UI::ActionContext;
using UI::ListBox;
using Events = std::vector<std::string>;
namespace vk = platform::vk;

// The usual list: (10, 10)-(230, 114) with border 2 and margin 3, so its
// rows are (15, 12)-(225, 112), 20 high from the selection picture: five
// visible. Its scroll bar sits at its right edge, (210, 12)-(228, 112), with
// arrows 10 high.
std::string ListTable(const std::string& selectedHeight = "21", const std::string& extra = "",
                      const std::string& selectedExtra = "") {
  // A height of "21" gives rows of 20, and "0" makes the rows fall back on the font. The text in
  // extra lands among the list's own keys and selectedExtra inside the selected table; either must
  // end with a comma when given.
  return "{name = 'Saves', onScreen = R(10, 10, 230, 114), border = 2, margin = 3, " + extra +
         " selected = {" + selectedExtra + " overlay = {ovl = 'bar', source = R(0, 0, 200, " + selectedHeight +
         ")}},"
         " scrollBar = {name = 'SavesBar', onScreen = R(210, 12, 228, 112),"
         "   upArrow = {overlay = {ovl = 'up', source = R(0, 0, 18, 10)}},"
         "   downArrow = {overlay = {ovl = 'down', source = R(0, 0, 18, 10)}}}}";
}

// Drawn through a renderer whose fonts record the lines they draw.
class ListBoxTest : public UI::testing::DrawnValueControlTest {
 protected:
  // The lists are members of this class, so they die before the dialog in the base fixture, which
  // must forget them first. Dropped lists are still in the vector and go through this a second
  // time.
  ~ListBoxTest() override {
    for (auto& l : lists) dialog.RemoveControlRefs(l.get());
  }
  // A list loaded from the table, identifier 7, with `count` rows "Item0"
  // onward; the events so far dropped.
  ListBox& Make(int32_t count = 0, const std::string& table = ListTable()) {
    lists.push_back(std::make_unique<ListBox>(&dialog));
    ListBox& l = *lists.back();
    EXPECT_EQ(LoadInto(l, table), "");
    dialog.AddControl(&l, 7);
    dialog.InitControl(&l);
    for (int32_t i = 0; i < count; ++i) Act(l, Action::AddText, 0, "Item" + std::to_string(i));
    TakeEvents();
    return l;
  }
  bool Act(ListBox& l, Action::Type type, double value, const std::string& text = "") {
    return l.TakeAction(ActionContext(Action(UI::Event::Default, type, "saves", "t"), value, text));
  }
  // The list's own events since the last call, without its scroll bar's.
  Events ListEvents() {
    Events own;
    // Selecting a row can scroll the bar, whose events carry identifier 0. Those are dropped by
    // their prefix, while events with the list's 7 stay.
    for (std::string& e : TakeEvents())
      if (e.rfind("scrollBarValueChanged 0", 0) != 0) own.push_back(std::move(e));
    return own;
  }
  std::vector<std::string> Texts(const ListBox& l) {
    std::vector<std::string> texts;
    for (const auto& item : l.Items()) texts.push_back(item.text);
    return texts;
  }
  void Drop(ListBox& l) { dialog.RemoveControlRefs(&l); }

  std::vector<std::unique_ptr<ListBox>> lists;
};

TEST_F(ListBoxTest, LoadingLaysOutTheRowsAndTheirScrollBar) {
  ListBox& l = Make();
  EXPECT_EQ(l.SelectionRect(), (platform::IntRect{12, 12, 228, 112}));
  EXPECT_EQ(l.TextRect(), (platform::IntRect{15, 12, 225, 112}));
  EXPECT_EQ(l.RowHeight(), 20) << "the selection picture's height less one";
  EXPECT_EQ(l.GetScrollBar().PageSize(), 5);
  EXPECT_EQ(l.GetScrollBar().GetName(), "SavesBar");
  EXPECT_EQ(l.GetScrollBar().GetId(), 0) << "not among the dialog's controls";
  EXPECT_EQ(dialog.Controls().size(), 1u);
  ASSERT_EQ(l.Elements().size(), 2u);
  EXPECT_EQ(l.Elements()[1]->image, "bar");

  // The table is a global here, so the script can be asked afterwards whether the load wrote the
  // missing selected table into it.
  ASSERT_EQ(Run("t = {name = 'l', scrollBar = {name = 'b'}}"), "");
  ListBox made(&dialog);
  EXPECT_EQ(LoadInto(made, "t"), "");
  EXPECT_EQ(Eval("type(t.selected)"), "table") << "made in the script's table";
  const UI::testing::ErrorCase errors[] = {
      {"{name = 'l'}", "Every control must have a name"},  // the scroll bar's table is made empty
      {"{name = 'l', scrollBar = {name = 'b'}, selected = 4}", "selected field must be a table"},
      {"{name = 'l', scrollBar = 'b'}", "scrollBar field must be a table"},
  };
  for (const auto& e : errors) {
    ListBox bad(&dialog);
    EXPECT_EQ(LoadInto(bad, e.code), e.fragment) << e.code;
  }
}

TEST_F(ListBoxTest, ActionsFillTheListAndMoveTheSelection) {
  struct Step {
    const char* name;
    Action::Type type;
    double value;
    std::string text;
    bool taken;
    std::vector<std::string> items;
    int32_t selected;
    Events events;
  };
  const std::string longText(300, 'x');
  // Each step starts from the rows and selection the one before it left. Inserting before the
  // selected row c reports a selection although c stays selected, because its index goes from 2 to
  // 3. A missing row makes setText fail, while setValue is still taken.
  const Step steps[] = {
      {"append", Action::AddText, 0, "b", true, {"b"}, -1, {}},
      {"append more", Action::AddText, 3, "c", true, {"b", "c"}, -1, {}},
      {"insert first: nothing selected, nothing to move", Action::AddText, -1, "a", true, {"a", "b", "c"}, -1, {}},
      {"select the third", Action::SetValue, 2, "", true, {"a", "b", "c"}, 2, {"listboxSelection 7 2 c"}},
      {"select none", Action::SetValue, -1, "", true, {"a", "b", "c"}, 2, {}},
      {"select past the end", Action::SetValue, 5, "", true, {"a", "b", "c"}, 2, {}},
      {"select the selected", Action::SetValue, 2.5, "", true, {"a", "b", "c"}, 2, {}},
      {"insert first moves the selection with its row",
       Action::AddText, -1, "z", true, {"z", "a", "b", "c"}, 3, {"listboxSelection 7 3 c"}},
      {"replace a text", Action::SetText, 1, "A", true, {"z", "A", "b", "c"}, 3, {}},
      {"replace past the end", Action::SetText, 4, "Q", false, {"z", "A", "b", "c"}, 3, {}},
      {"replace before the start", Action::SetText, -1, "Q", false, {"z", "A", "b", "c"}, 3, {}},
      {"collapse", Action::Collapse, 0, "", true, {}, -1, {}},
      {"a long text is cut", Action::AddText, 0, longText, true, {longText.substr(0, 255)}, -1, {}},
      {"not a list's action", Action::Expand, 9, "", false, {longText.substr(0, 255)}, -1, {}},
  };
  ListBox& l = Make();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Act(l, s.type, s.value, s.text), s.taken);
    EXPECT_EQ(Texts(l), s.items);
    EXPECT_EQ(l.Selected(), s.selected);
    EXPECT_EQ(ListEvents(), s.events);
    // Collapse gives the bar a range of one with no rows in the list, hence at least 1.
    EXPECT_EQ(l.GetScrollBar().ContentSize(), std::max<int32_t>(1, static_cast<int32_t>(l.Items().size())));
  }
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndEnterOrSpaceReportADoubleClick) {
  struct Case {
    uint32_t key;
    int32_t count, start;
    bool taken;
    int32_t expected;
    Events events;
  };
  // The page is 5 rows. kNext moves by one less, so 0 goes to 4, and 7 reaches 11 and stops at 9;
  // kPrior moves by all 5, so 7 goes to 2 and 3 stops at 0. With nothing selected, Down gives -1 +
  // 1 = 0 and Up gives -2, which is refused.
  const Case cases[] = {
      {vk::kUp, 10, 0, false, 0, {}},
      {vk::kDown, 10, 9, false, 9, {}},
      {vk::kDown, 10, 4, true, 5, {"listboxSelection 7 5 Item5"}},
      {vk::kNext, 10, 0, true, 4, {"listboxSelection 7 4 Item4"}},
      {vk::kNext, 10, 7, true, 9, {"listboxSelection 7 9 Item9"}},
      {vk::kPrior, 10, 7, true, 2, {"listboxSelection 7 2 Item2"}},
      {vk::kPrior, 10, 3, true, 0, {"listboxSelection 7 0 Item0"}},
      {vk::kHome, 10, 5, true, 0, {"listboxSelection 7 0 Item0"}},
      {vk::kEnd, 10, 2, true, 9, {"listboxSelection 7 9 Item9"}},
      {vk::kDown, 10, -1, true, 0, {"listboxSelection 7 0 Item0"}},
      {vk::kUp, 10, -1, false, -1, {}},
      {vk::kReturn, 10, 3, true, 3, {"listboxItemDblClick 7 3 Item3"}},
      {vk::kSpace, 10, -1, true, -1, {"listboxItemDblClick 7 -1"}},
      {vk::kReturn, 0, -1, false, -1, {}},
      {'A', 10, 3, false, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " from " + std::to_string(c.start));
    // A list of its own for each case, because the selection cannot be set back to -1 by
    // selecting.
    ListBox& l = Make(c.count);
    if (c.start >= 0) l.SelectItem(c.start);
    ASSERT_TRUE(dialog.RequestFocus(&l));
    TakeEvents();
    EXPECT_EQ(dialog.OnKeyDown(c.key, 0), c.taken);
    EXPECT_EQ(l.Selected(), c.expected);
    EXPECT_EQ(ListEvents(), c.events);
    Drop(l);
  }
}

TEST_F(ListBoxTest, ASelectedRowOutOfViewScrollsToTheNearerEdge) {
  ListBox& l = Make(10);
  struct Step {
    int32_t select, firstVisible;
  };
  // With five rows to a page, row 7 becomes the last in view at 7 - 5 + 1 = 3. Row 5 already lies
  // within 3 to 7, so nothing moves; row 1 becomes the first in view, and row 9 the last at 5.
  for (const Step& s : {Step{7, 3}, Step{5, 3}, Step{1, 1}, Step{9, 5}}) {
    EXPECT_TRUE(l.SelectItem(s.select));
    EXPECT_EQ(l.GetScrollBar().GetValue(), s.firstVisible) << s.select;
  }
  // A new layout keeps the selected row in view, and with none selected the
  // list stays where it was scrolled.
  l.GetScrollBar().SetValue(0, false);
  l.UpdateRects();
  EXPECT_EQ(l.GetScrollBar().GetValue(), 5);
  // Collapsing is the way back to no selection. The rows are added again to leave something to
  // scroll.
  Act(l, Action::Collapse, 0);
  for (int32_t i = 0; i < 10; ++i) Act(l, Action::AddText, 0, "x");
  l.GetScrollBar().SetValue(4, false);
  l.UpdateRects();
  EXPECT_EQ(l.GetScrollBar().GetValue(), 4);
}

TEST_F(ListBoxTest, TheMouseFindsRowsFromTheFirstVisibleOne) {
  struct Case {
    const char* name;
    int32_t count, scroll;
    platform::IntPoint at;
    int32_t row;
  };
  // Rows start at 12 and are 20 high, so 31 gives 19 / 20 = 0 and 32 gives 20 / 20 = 1. Scrolled
  // by 3, 55 gives 2 + 3 = 5. At 75 the division gives 3, one past the last of three rows, and x
  // 13 lies left of the text.
  const Case cases[] = {
      {"first row", 10, 0, {50, 12}, 0},
      {"last pixel of the first row", 10, 0, {50, 31}, 0},
      {"second row", 10, 0, {50, 32}, 1},
      {"scrolled", 10, 3, {50, 55}, 5},
      {"below the last row", 3, 0, {50, 75}, -1},
      {"in the margin", 10, 0, {13, 20}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListBox& l = Make(c.count);
    l.GetScrollBar().SetValue(c.scroll, false);
    Move(c.at.x, c.at.y);
    // Checked before the press, which would set the hot row as well.
    EXPECT_EQ(l.Hot(), c.row);
    Down(c.at.x, c.at.y);
    EXPECT_EQ(l.Selected(), c.row);
    Drop(l);
  }
}

TEST_F(ListBoxTest, PressesReleasesAndDoubleClicksOnRows) {
  struct Step {
    const char* name;
    uint32_t message;
    int32_t y;
    bool taken;
    int32_t selected;
    Events events;
  };
  // The row is (y - 12) / 20: 35 falls on row 1, 55 on row 2, and 95 on row 4, which a list of
  // three does not have. Pressing the selected row is not taken, yet double-clicking it is, as
  // that needs no change of selection.
  const Step steps[] = {
      {"press selects", UI::Message::LButtonDown, 35, true, 1, {"listboxSelection 7 1 Item1"}},
      {"press on the selected row", UI::Message::LButtonDown, 35, false, 1, {}},
      {"release over the rows", UI::Message::LButtonUp, 35, false, 1, {"listboxSelectionEnd 7"}},
      {"double click on another row", UI::Message::LButtonDblClk, 55, true, 2,
       {"listboxSelection 7 2 Item2", "listboxItemDblClick 7 2 Item2"}},
      {"double click on the selected row", UI::Message::LButtonDblClk, 55, true, 2, {"listboxItemDblClick 7 2 Item2"}},
      {"double click below the rows", UI::Message::LButtonDblClk, 95, false, 2, {}},
  };
  ListBox& l = Make(3);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(l.HandleMouse(s.message, 50, s.y), s.taken);
    EXPECT_EQ(l.Selected(), s.selected);
    EXPECT_EQ(ListEvents(), s.events);
  }
  ListBox& empty = Make(0);
  EXPECT_TRUE(empty.HandleMouse(UI::Message::LButtonDblClk, 50, 20)) << "nothing there, nothing selected";
  EXPECT_TRUE(ListEvents().empty());
}

TEST_F(ListBoxTest, ItsScrollBarTakesTheMouseAndWheelAndReportsAsTheDialogsOwn) {
  ListBox& l = Make(10);
  // The bar ends at 112 and its arrow is 10 high, so y 105 falls on the arrow.
  Down(219, 105);  // the scroll bar's down arrow
  EXPECT_EQ(l.GetScrollBar().GetValue(), 1);
  // TakeEvents rather than ListEvents, which would filter out the very event expected here.
  EXPECT_EQ(TakeEvents(), Events{"scrollBarValueChanged 0 1"});
  Up(219, 105);
  TakeEvents();

  EXPECT_TRUE(dialog.OnMouseScroll({100, 50}, world, 2));
  EXPECT_EQ(l.GetScrollBar().GetValue(), 3);
  EXPECT_EQ(TakeEvents(), Events{"scrollBarValueChanged 0 3"});
  Drop(l);
  // All rows in view, or none at all: the wheel is left to others.
  for (int32_t count : {0, 3, 5}) {
    // Five rows fill the page exactly, the largest count that leaves nothing to scroll.
    ListBox& fits = Make(count);
    EXPECT_FALSE(dialog.OnMouseScroll({100, 50}, world, 2)) << count;
    EXPECT_EQ(fits.GetScrollBar().GetValue(), 0) << count;
    Drop(fits);
  }
}

TEST_F(ListBoxTest, HidingOrDisablingTheListTakesTheFocusFromItsScrollBar) {
  for (bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hide" : "disable");
    ListBox& l = Make(10);
    // One press both scrolls to 1 and gives the bar the focus. The unchanged 1 at the end shows
    // that the key did not scroll it.
    Down(219, 105);
    ASSERT_EQ(UI::QVFocus::GetFocusedControl(), &l.GetScrollBar());
    Act(l, hide ? Action::Hide : Action::Disable, 0);
    EXPECT_EQ(UI::QVFocus::GetFocusedControl(), nullptr);
    EXPECT_FALSE(dialog.OnKeyDown(vk::kNext, 0));
    EXPECT_EQ(l.GetScrollBar().GetValue(), 1);
    Drop(l);
  }
}

TEST_F(ListBoxTest, TheVisibleRowsAreDrawnFromTheScrollValueTheSelectedInItsOwnFont) {
  ListBox& l = Make(10, ListTable("21", "", "font = {name = 'Bold'},"));
  l.GetScrollBar().SetValue(4, false);
  l.SelectItem(5);
  l.Elements()[0]->fontColors.SetByState(QVUI_STATE_MOUSEOVER, 0xFFFF0000);
  Move(50, 55);  // over the third visible row, Item6
  ASSERT_EQ(l.Hot(), 6);
  l.Render(world, 1.0f);
  // The tops are 20 apart whatever the font; after the slash stands the font's height, 16 for the
  // list's and 12 for the selected row's Bold.
  EXPECT_EQ(DrawnLines(),
            (std::vector<std::string>{"Item4@12/16", "Item5@32/12", "Item6@52/16", "Item7@72/16", "Item8@92/16"}));
  EXPECT_EQ(l.Items()[6].color.ToArgb(), 0xFFFF0000u) << "the hot row fades on its own";
  // Row 7 is drawn right after the hot row through the same colour set, so it would show a colour
  // carried over.
  EXPECT_EQ(l.Items()[7].color.ToArgb(), 0xFFFFFFFFu);
}

TEST_F(ListBoxTest, RowsTakeTheFontsHeightWithoutASelectionPictureAndNoneWithoutEither) {
  struct Case {
    const char* name;
    std::string selectedHeight, font;
    int32_t rowHeight;
    size_t drawn;
  };
  // A picture height of 0 sends the rows to the font: 100 / 16 = 6 whole rows, or 100 / 12 = 8
  // with Bold. A picture one pixel high still counts as a picture and gives 1 - 1 = 0, so the font
  // is not asked.
  const Case cases[] = {
      {"the font's height", "0", "", 16, 6},  // 100 / 16 rows
      {"another font", "0", "font = {name = 'Bold'},", 12, 8},
      {"a picture one pixel high", "1", "", 0, 0},
      {"no font, no picture", "0", "font = {name = 'None'},", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListBox& l = Make(10, ListTable(c.selectedHeight, c.font));
    EXPECT_EQ(l.RowHeight(), c.rowHeight);
    l.Render(world, 0.1f);
    EXPECT_EQ(DrawnLines().size(), c.drawn);
    if (c.rowHeight == 0) {
      // No rows to find, and keys and Enter stay safe.
      EXPECT_EQ(l.GetScrollBar().PageSize(), 100);
      EXPECT_FALSE(l.HandleMouse(UI::Message::LButtonDown, 50, 50));
      ASSERT_TRUE(dialog.RequestFocus(&l));
      EXPECT_TRUE(dialog.OnKeyDown(vk::kReturn, 0));
      // The ten rows exist though none can be drawn, so Enter is taken and reports no selection.
      EXPECT_EQ(ListEvents(), Events{"listboxItemDblClick 7 -1"});
    }
    Drop(l);
  }
}

TEST_F(ListBoxTest, FontHighRowsFollowTheTextSize) {
  renderer.AddFont(2, "Sized", "Sans", 16, 400, true);
  // One list serves all the cases, since the check is that a list already laid out follows a
  // change of size.
  ListBox& l = Make(10, ListTable("0", "font = {name = 'Sized'},"));
  struct Case {
    float scale;
    int32_t rowHeight, pageSize;
    std::string first, second;  // the first two rows drawn, "text@top/height"
  };
  // Heights are 16 times the scale: 24, 20 and 16. The second row starts one height below 12, so
  // at 36, 32 and 28.
  const Case cases[] = {
      {1.5f, 24, 4, "Item0@12/24", "Item1@36/24"},  // 100 / 24 rows
      {1.25f, 20, 5, "Item0@12/20", "Item1@32/20"},
      {1.0f, 16, 6, "Item0@12/16", "Item1@28/16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    renderer.SetFontSize(c.scale, "");
    fonts.drawn.clear();
    // The test does not call UpdateRects after the size change; Render has to notice the new
    // height and lay out anew before it draws.
    l.Render(world, 0.1f);
    EXPECT_EQ(l.RowHeight(), c.rowHeight);
    EXPECT_EQ(l.GetScrollBar().PageSize(), c.pageSize);
    const std::vector<std::string> lines = DrawnLines();
    ASSERT_EQ(lines.size(), size_t(c.pageSize));
    EXPECT_EQ(lines[0], c.first);
    EXPECT_EQ(lines[1], c.second);
  }
  Drop(l);
}

}  // namespace
