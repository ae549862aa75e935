/*
 * Drives ConsoleController through a UI manager and a script-declared watch dialog, and reads the
 * dialog's labels back. The cases cover id reuse, texts, fatal ids, showing and hiding, a UI reset
 * and a missing dialog. The fixture runs the panel script before a test body starts, so the first
 * AddWatch already finds its dialog.
 */
#include "state/console_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "qvui/testing/panel_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The watch dialog as a game's UI scene declares it: hidden at first, its
// createObject making a label for each watch line.
constexpr const char* kWatchDialog = R"(
watch = Panel:Regular{ initialState = 'hidden',
  createObject = function(name, kind, text)
    if kind ~= 'Watcher' then return false end
    watch:AddStatic{ name = name, onScreen = Rect(0, 0, 300, 14) }
    return true
  end }
watch:AddBg{ name = 'WatchDialog', onScreen = Rect(10, 10, 310, 210) }
)";

class ConsoleTest : public UI::testing::PanelFixture {
 protected:
  void SetUp() override { ASSERT_EQ(Run(kWatchDialog), ""); }
  UI::Panel& Dialog() { return *PanelOf("watch"); }
  // The dialog's lines as "name=text", in the order they were made.
  Strings Lines() {
    Strings lines;
    for (const auto& [id, control] : Dialog().Controls()) {
      // The cast is unchecked: it holds only while the dialog's Controls() are the labels that
      // createObject adds.
      auto& label = static_cast<UI::testing::TestLabel&>(*static_cast<UI::Control*>(control));
      lines.push_back(label.GetName() + "=" + label.text);
    }
    return lines;
  }
  std::vector<int32_t> Add(int count) {
    std::vector<int32_t> ids;
    for (int i = 0; i < count; ++i) ids.push_back(console.AddWatch());
    return ids;
  }

  FatalTrap trap;
  ConsoleController console{manager};
};

TEST_F(ConsoleTest, EachWatchTakesTheLowestFreeIdAndHasItsLine) {
  EXPECT_EQ(Add(4), (std::vector<int32_t>{0, 1, 2, 3}));
  console.DeleteWatch(2);
  EXPECT_EQ(Lines(), (Strings{"Watch0=", "Watch1=", "Watch3="})) << "the deleted watch's line is gone";
  EXPECT_EQ(Add(2), (std::vector<int32_t>{2, 4})) << "with 0, 1 and 3 in use";
  console.DeleteWatch(0);
  console.DeleteWatch(3);
  EXPECT_EQ(console.WatchIds(), (std::vector<int32_t>{1, 2, 4}));
  // With 1, 2 and 4 in use, the gaps 0 and 3 are filled first; only then does 5 extend the list.
  EXPECT_EQ(Add(3), (std::vector<int32_t>{0, 3, 5}));
  EXPECT_EQ(console.WatchIds(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ConsoleTest, ATextGoesToItsWatchsLineOnly) {
  Add(3);
  console.SetWatchText(1, "oil: 7");
  console.SetWatchText(2, "lamp: lit");
  console.SetWatchText(1, "oil: 6");
  EXPECT_EQ(Lines(), (Strings{"Watch0=", "Watch1=oil: 6", "Watch2=lamp: lit"}));
}

TEST_F(ConsoleTest, AnIdNotInUseIsFatal) {
  Add(2);
  console.DeleteWatch(1);
  EXPECT_FATAL(console.SetWatchText(1, "oil"), "ConsoleController::SetWatchText",
               "Tried to set watch 1 to \"oil\" but 1 does not exist");
  EXPECT_FATAL(console.DeleteWatch(1), "ConsoleController::DeleteWatch", "Tried to delete watch 1 it does not exist");
  EXPECT_FATAL(console.SetWatchText(-1, ""), "ConsoleController::SetWatchText", "watch -1");
  // Both methods call FatalError ahead of their UI call and of any change to ids_, so watch 0
  // keeps its line.
  EXPECT_EQ(Lines(), Strings{"Watch0="}) << "nothing else changed";
  EXPECT_EQ(console.AddWatch(), 1) << "the deleted id is free again";
}

TEST_F(ConsoleTest, ShowingAndHidingTheDialogKeepsItsWatches) {
  Add(2);
  EXPECT_FALSE(Dialog().IsVisible());
  EXPECT_FALSE(console.IsWatchDialogShown());
  console.ShowWatchDialog();
  EXPECT_TRUE(Dialog().IsVisible());
  EXPECT_TRUE(console.IsWatchDialogShown());
  console.SetWatchText(0, "shown");
  console.HideWatchDialog();
  EXPECT_FALSE(Dialog().IsVisible());
  EXPECT_FALSE(console.IsWatchDialogShown());
  console.SetWatchText(1, "hidden");
  EXPECT_EQ(Lines(), (Strings{"Watch0=shown", "Watch1=hidden"}));
}

TEST_F(ConsoleTest, AfterAUIResetTheWatchesAreMadeAgainInTheNewDialog) {
  // One console serves both passes, so shown_ is still true when the second begins; that pass has
  // to hide the dialog itself.
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    console.AddWatch();
    console.AddWatch();
    console.DeleteWatch(0);
    if (shown) console.ShowWatchDialog();
    else console.HideWatchDialog();
    manager.ResetUI();
    // Has to come before the next AddWatch. Forgetting afterwards would drop the new line of watch
    // 0 from lines_, and RestoreWatches would then make it a second time.
    console.ForgetLines();
    ASSERT_EQ(Run(kWatchDialog), "");  // the UI scene again, which watches something itself
    EXPECT_EQ(console.AddWatch(), 0);
    // Watch 1 outlived the reset without a line, while watch 0 has just made its own, so only
    // Watch1 is created here.
    console.RestoreWatches();
    EXPECT_EQ(Lines(), (Strings{"Watch0=", "Watch1="})) << "one line each";
    EXPECT_EQ(Dialog().IsVisible(), shown);
    console.SetWatchText(1, "again");
    EXPECT_EQ(Lines(), (Strings{"Watch0=", "Watch1=again"}));
    // Leaves no id in use, so the next pass starts from 0 again.
    console.DeleteWatch(0);
    console.DeleteWatch(1);
    EXPECT_EQ(Lines(), Strings{});
  }
}

// The console's ids and shown flag don't depend on the UI having the dialog: two watches are added
// and one deleted, leaving id 1, and the dialog counts as shown although no panel exists.
TEST_F(ConsoleTest, WithoutTheDialogWatchesStillCountAndNothingBreaks) {
  manager.ResetUI();  // no UI scene has declared "WatchDialog"
  EXPECT_EQ(Add(2), (std::vector<int32_t>{0, 1}));
  console.ShowWatchDialog();
  console.SetWatchText(1, "nowhere");
  console.DeleteWatch(0);
  EXPECT_EQ(console.WatchIds(), std::vector<int32_t>{1});
  EXPECT_TRUE(console.IsWatchDialogShown());
}

}  // namespace
