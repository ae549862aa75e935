/*
 * Checks the row flow by the coordinates it gives, and the layout dialog by the order of its list.
 * The flow tests build a Layout by hand, place controls, call Arrange and compare the rectangles
 * or rowBottom, so they need no dialog. The order test creates a dialog just to construct
 * LayoutDialog, and never arranges.
 */
#include "qvui/panels/layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvui/testing/test_control.h"

namespace {

using UI::Layout;
using UI::testing::TestControl;

struct Box {
  int32_t width, height;
  bool visible = true;
};

struct Placed {
  int32_t x, y;
  bool operator==(const Placed&) const = default;
};

// With borders of 10, gaps of 5 and an area 200 wide, a row ends at 190. Left to right, 80 wide
// controls land at 10 and 95; a third at 180 would reach 260, so it wraps to y = 10 + 20 + 5 = 35
// and the height is 55. A lone 250 wide control wraps too, which puts it at y 15 instead of 10.
TEST(Layout, FlowsVisibleControlsInRows) {
  struct Case {
    const char* what;
    int32_t kind;
    std::vector<Box> boxes;
    std::vector<Placed> placed;  // where each control is afterwards
    int32_t height;              // the content height
  } cases[] = {
      {"left to right wraps the third", Layout::LeftToRight, {{80, 20}, {80, 20}, {80, 20}},
       {{10, 10}, {95, 10}, {10, 35}}, 55},
      {"right to left from the right edge", Layout::RightToLeft, {{80, 20}, {80, 20}, {80, 20}},
       {{110, 10}, {25, 10}, {110, 35}}, 55},
      {"an over-wide first control opens a row of its own", Layout::LeftToRight, {{250, 20}}, {{10, 15}}, 35},
      {"an over-wide control from the right", Layout::RightToLeft, {{250, 20}}, {{-60, 15}}, 35},
      {"a hidden control takes no room and stays", Layout::LeftToRight, {{80, 20, false}, {80, 30}},
       {{-1, -1}, {10, 10}}, 40},
      {"rows are as tall as their tallest control", Layout::LeftToRight, {{80, 40}, {80, 20}, {80, 20}},
       {{10, 10}, {95, 10}, {10, 55}}, 75},
      {"top to bottom moves nothing", Layout::TopToBottom, {{80, 20}}, {{-1, -1}}, 10},
      {"bottom to top moves nothing", Layout::BottomToTop, {{80, 20}}, {{-1, -1}}, 10},
      {"centered moves nothing", Layout::Centered, {{80, 20}}, {{-1, -1}}, 10},
      {"manual keeps even the last height", Layout::Manual, {{80, 20}}, {{-1, -1}}, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout layout;
    layout.primaryOrder = c.kind;
    layout.border = {10, 10, 10, 10};
    layout.offset = {5, 5};
    layout.area = {0, 0, 200, 300};
    // A leftover height: Manual alone must keep it, while the kinds that move nothing replace it
    // with the top border, 10.
    layout.rowBottom = 99;
    std::vector<std::unique_ptr<TestControl>> controls;
    for (const Box& box : c.boxes) {
      controls.push_back(std::make_unique<TestControl>(nullptr, nullptr));
      // The flow cannot give y = -1 with these borders, so a control still there was not moved.
      controls.back()->Place(-1, -1, box.width, box.height);
      controls.back()->SetVisible(box.visible);
      layout.order.push_back(controls.back().get());
    }
    layout.Arrange();
    for (size_t i = 0; i < controls.size(); ++i) {
      const platform::IntRect r = controls[i]->BoundingRect();
      EXPECT_EQ((Placed{r.left, r.top}), c.placed[i]) << "control " << i;
      EXPECT_EQ(r.Width(), c.boxes[i].width) << "the rectangles follow the place";
    }
    EXPECT_EQ(layout.rowBottom, c.height);
  }
}

// The row end is INT32_MAX minus INT32_MIN twice, 6442450943. The first control fits before it and
// the second wraps. The bottom then comes to four times INT32_MAX (top margin, two heights and a
// gap) and is clamped.
TEST(Layout, HugeSizesAndMarginsDoNotOverflow) {
  Layout layout;
  layout.primaryOrder = Layout::LeftToRight;
  layout.border = {INT32_MAX, INT32_MAX, INT32_MIN, 0};
  layout.offset = {INT32_MAX, INT32_MAX};
  layout.area = {INT32_MIN, 0, INT32_MAX, 10};
  TestControl a(nullptr, nullptr), b(nullptr, nullptr);
  a.Place(0, 0, INT32_MAX, INT32_MAX);
  b.Place(0, 0, INT32_MAX, INT32_MAX);
  layout.order = {&a, &b};
  layout.Arrange();
  EXPECT_EQ(layout.rowBottom, INT32_MAX) << "clamped, not wrapped";
}

TEST(Layout, KindsAreNamedInAnyCase) {
  struct Case {
    const char* name;
    int32_t kind;
  } cases[] = {{"manual", Layout::Manual},          {"LEFTTORIGHT", Layout::LeftToRight},
               {"rightToLeft", Layout::RightToLeft}, {"topToBottom", Layout::TopToBottom},
               {"BottomToTop", Layout::BottomToTop}, {"centered", Layout::Centered},
               {"diagonal", Layout::Manual},         {"", Layout::Manual}};
  for (const Case& c : cases) EXPECT_EQ(Layout::KindFromName(c.name), c.kind) << c.name;
}

TEST(LayoutDialog, MoveToFrontNeedsTwoControls) {
  UI::testing::FakeDialogHost host;
  UI::QVDialog dialog(host);
  UI::LayoutDialog layout(dialog);
  TestControl a(nullptr, nullptr), b(nullptr, nullptr), c(nullptr, nullptr);
  layout.AddControl(&a);
  layout.MoveToFront(&a);
  layout.AddControl(&b);
  layout.AddControl(&c);
  // The rotation shifts a and b back by one without swapping them.
  layout.MoveToFront(&c);
  EXPECT_EQ(layout.GetLayout().order, (std::vector<UI::ControlBase*>{&c, &a, &b}));
  layout.RemoveControl(&a);
  EXPECT_EQ(layout.GetLayout().order, (std::vector<UI::ControlBase*>{&c, &b}));
}

}  // namespace
