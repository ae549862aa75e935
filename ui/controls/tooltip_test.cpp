#include "qvui/controls/tooltip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "qvui/testing/label_dialog.h"

namespace {

using platform::IntRect;
using platform::gfx::PrimitiveType;
using platform::gfx::recording::PrimitivesDrawn;
using UI::Action;
namespace Event = UI::Event;

class TooltipTest : public UI::testing::LabelDialogTest {
 protected:
  // The tooltips keep a reference to this flag, so it must outlive them; as a fixture member it
  // does, and it starts false in each test.
  bool prevented = false;
};

TEST_F(TooltipTest, StartsHiddenNamedAfterItsPanelAskingForTheFlagThatPreventsTooltips) {
  UI::Tooltip tip(&dialog, "Options", prevented);
  EXPECT_EQ(tip.GetName(), "OptionsTooltip");
  EXPECT_FALSE(tip.GetVisible());
  EXPECT_EQ(tip.GetDefaultEvent(), Event::ShowObject);
  EXPECT_TRUE(tip.Load(L, 0));
  // Asserted rather than expected, since the next line reads the first element.
  ASSERT_EQ(tip.Elements().size(), 1u);
  const DXResource& element = *tip.Elements()[0];
  EXPECT_EQ(element.font, 1);  // "UIFont"
  EXPECT_EQ(int32_t{element.format}, 32);
  EXPECT_EQ(element.fontColors.GetByState(QVUI_STATE_NORMAL), 0xFFFFFFFFu);
  // The hidden state's colour is 0, so its alpha is 0 as well.
  EXPECT_EQ(element.fontColors.GetByState(QVUI_STATE_HIDDEN), 0u);
  EXPECT_TRUE(element.image.empty());
  ASSERT_EQ(tip.StoredActions().size(), 1u);
  const UI::ActionContext& query = tip.StoredActions()[0];
  EXPECT_EQ(query.GetCause(), Event::LoadObject);
  EXPECT_EQ(query.GetType(), Action::GetValue);
  EXPECT_STREQ(query.GetVictim(), "Engine_Flags");
  EXPECT_STREQ(query.GetSender(), "OptionsTooltip");
  EXPECT_EQ(query.GetText(), "PreventTooltips_FL");
}

TEST_F(TooltipTest, SetTextMakesTheTooltipExactlyAsLargeAsItsText) {
  UI::Tooltip tip(&dialog, "Options", prevented);
  // Set once, before any text arrives, so the loop also shows that a new size leaves the top left
  // corner in place.
  tip.SetLocation(100, 50);
  struct Case {
    const char* text;
    int32_t width, height;
  };
  // One tooltip runs through all the cases, so it must shrink as well as grow: the empty text has
  // to undo the 64 by 32 before it. That width comes from "the door", 8 characters of 8.
  const Case cases[] = {
      {"Open", 32, 16},
      // One line however long: no wrapping at any panel width.
      {"Open the door to the gallery and walk down to the sea", 53 * 8, 16},
      // A line break tag: the widest line and both lines' height.
      {"Open<n>the door", 64, 32},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(Send(tip, Action::SetText, 0, c.text));
    EXPECT_EQ(tip.GetSize(), std::make_pair(c.width, c.height));
    EXPECT_EQ(tip.BoundingRect(), (IntRect{100, 50, 100 + c.width, 50 + c.height}));
  }
}

TEST_F(TooltipTest, AFarTooltipKeepsItsRectanglesInsideTheIntRange) {
  UI::Tooltip tip(&dialog, "Options", prevented);
  tip.SetLocation(INT32_MAX - 10, INT32_MAX - 5);
  Send(tip, Action::SetText, 0, "Open");
  // A text of 32 by 16 would end at INT32_MAX + 22 and INT32_MAX + 11; both edges are held at
  // INT32_MAX.
  EXPECT_EQ(tip.BoundingRect(), (IntRect{INT32_MAX - 10, INT32_MAX - 5, INT32_MAX, INT32_MAX}));
  EXPECT_EQ(tip.FrameRect(), (IntRect{INT32_MAX - 14, INT32_MAX - 6, INT32_MAX, INT32_MAX}));
  tip.SetLocation(INT32_MIN, INT32_MIN);
  tip.UpdateRects();
  // The left and top margins have no room below INT32_MIN and vanish, while the right and bottom
  // ones remain: 32 + 2 and 16 + 2.
  EXPECT_EQ(tip.FrameRect(), (IntRect{INT32_MIN, INT32_MIN, INT32_MIN + 34, INT32_MIN + 18}));
  // Far outside the panel, at either end of the range: drawn nowhere (and
  // moving its rectangles into the panel overflows nothing).
  for (const int32_t far : {INT32_MIN, INT32_MAX - 10}) {
    tip.SetLocation(far, far);
    tip.UpdateRects();
    renderer.BeginDialog(-40, {}, {100, 50, 300, 150}, 0);
    tip.Render({}, 0.1f);
    renderer.EndDialog();
  }
  EXPECT_TRUE(device.CallsOf<PrimitivesDrawn>().empty());
  EXPECT_TRUE(fonts.drawn.empty());
}

TEST_F(TooltipTest, SetValueOneToAnyTooltipPreventsThemAllUntilAnotherValueArrives) {
  UI::Tooltip first(&dialog, "Options", prevented);
  UI::Tooltip second(&dialog, "Inventory", prevented);
  struct Step {
    UI::Tooltip* to;
    double value;
    bool prevented;
  };
  // The flag is set through one tooltip and cleared through the other, in both directions between
  // them. The values 2.0 and 0.999 show that only exactly 1.0 counts, not just any value other
  // than zero.
  const Step steps[] = {{&first, 1.0, true}, {&second, 1.0, true}, {&second, 0.0, false},
                        {&first, 1.0, true}, {&first, 2.0, false}, {&second, 0.999, false}};
  for (const Step& s : steps) {
    EXPECT_TRUE(Send(*s.to, Action::SetValue, s.value));
    EXPECT_EQ(prevented, s.prevented) << s.value;
    EXPECT_EQ(first.Prevented(), s.prevented);
    EXPECT_EQ(second.Prevented(), s.prevented);
  }
}

TEST_F(TooltipTest, DrawsItsTextInAFilledOutlinedBoxAndNothingWithoutText) {
  UI::Tooltip tip(&dialog, "Options", prevented);
  tip.SetLocation(100, 50);
  // A tooltip starts hidden; it is shown here so that the first Render draws nothing for want of
  // text and not for being hidden.
  tip.SetVisible(true);
  tip.Render({}, 0.1f);
  EXPECT_TRUE(device.CallsOf<PrimitivesDrawn>().empty());
  EXPECT_TRUE(fonts.drawn.empty());

  Send(tip, Action::SetText, 0, "Open");
  tip.Render({}, 0.1f);
  const auto boxes = device.CallsOf<PrimitivesDrawn>();
  // Two boxes are read by position below, the fill before the outline.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].type, PrimitiveType::TriangleFan);
  EXPECT_EQ(boxes[0].vertices[0].color, UI::Tooltip::kFill);
  EXPECT_EQ(boxes[1].type, PrimitiveType::LineStrip);
  EXPECT_EQ(boxes[1].vertices[0].color, UI::Tooltip::kOutline);
  // The box reaches 4 left and 1 above the text (100, 50 to 132, 66), 2
  // right and 2 below: filled over those corners, outlined along its
  // outermost pixels.
  EXPECT_EQ(tip.FrameRect(), (IntRect{96, 49, 134, 68}));
  // The fill reaches the rectangle's exclusive edges, 134 and 68. The outline runs through the
  // last pixels inside them, 133 and 67.
  const struct {
    float left, top, right, bottom;
  } corners[] = {{96, 49, 134, 68}, {96, 49, 133, 67}};
  for (size_t i = 0; i < boxes.size(); ++i) {
    // The start values lie beyond every coordinate used here, so the first vertex replaces all
    // four. Taking the extremes keeps the check free of the order and number of the vertices.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const auto& v : boxes[i].vertices) {
      left = std::min(left, v.x);
      top = std::min(top, v.y);
      right = std::max(right, v.x);
      bottom = std::max(bottom, v.y);
    }
    SCOPED_TRACE(i == 0 ? "fill" : "outline");
    EXPECT_FLOAT_EQ(left, corners[i].left);
    EXPECT_FLOAT_EQ(top, corners[i].top);
    EXPECT_FLOAT_EQ(right, corners[i].right);
    EXPECT_FLOAT_EQ(bottom, corners[i].bottom);
  }
  ASSERT_EQ(fonts.drawn.size(), 1u);
  EXPECT_EQ(fonts.drawn[0].text, "Open");
  // The text stays at the tooltip's own location; the margins move only the box.
  EXPECT_EQ(fonts.drawn[0].x, 100);
  EXPECT_EQ(fonts.drawn[0].y, 50);
}

}  // namespace
