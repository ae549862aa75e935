/*
 * Drives MouseState with the messages a window would send and checks what can then be taken or
 * polled. A fake device stands in for the system's mouse, with the swap setting and the physical
 * buttons set by hand and the last pointer move recorded. Click sequences are written as strings
 * of letters and run through ClicksAfter, while the remaining tests call the methods directly. The
 * tests that poll or reset also build an InputState, because the held flags live there.
 */
#include "input/mouse_state.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "fake_input_host.h"
#include "input/input_state.h"

namespace {

class FakeMouse : public platform::MouseDevice {
 public:
  bool swapped = false;
  bool physicalLeft = false, physicalRight = false;
  // -1 marks a pointer that was never moved, which the cursor test relies on before it sets the
  // device.
  int32_t movedX = -1, movedY = -1;

  bool ButtonsSwapped() const override { return swapped; }
  // Answers for the physical button whatever `swapped` says, so that the swap seen in the tests
  // comes from MouseState's own choice of keys.
  bool IsButtonDown(uint32_t virtualKey) const override {
    if (virtualKey == platform::vk::kLeftButton) return physicalLeft;
    return virtualKey == platform::vk::kRightButton && physicalRight;
  }
  void MoveCursor(int32_t x, int32_t y) override {
    movedX = x;
    movedY = y;
  }
};

// Mouse messages as letters: L/l left down/up, D left double down, R/r right
// down/up. Answers the clicks taken afterwards: "L" left, "R" right.
std::string ClicksAfter(MouseState& mouse, const std::string& messages) {
  for (char m : messages) {
    switch (m) {
      case 'L': mouse.OnLeftDown(); break;
      case 'l': mouse.OnLeftUp(); break;
      case 'D': mouse.OnLeftDoubleDown(); break;
      case 'R': mouse.OnRightDown(); break;
      case 'r': mouse.OnRightUp(); break;
    }
  }
  // Taking a click sets its latch to Idle, so each loop ends by itself, and a doubled letter would
  // show a click reported twice.
  std::string clicks;
  while (mouse.TakeLeftClick()) clicks += 'L';
  while (mouse.TakeRightClick()) clicks += 'R';
  return clicks;
}

TEST(MouseState, LatchesReportAClickOnlyForAnUninterruptedPressAndRelease) {
  struct Case {
    const char* messages;
    const char* clicks;
  } cases[] = {
      {"Ll", "L"},       {"Rr", "R"},
      {"LRl", ""},       // the right press forgets the left press
      {"LlR", ""},       // and a left click not yet taken
      {"LlLl", "L"},     // two clicks before the cursor looks: one click
      {"l", ""},         // a release without a press
      {"r", ""},         {"LL", ""},
      {"RrL", ""},       {"LlRr", "R"},
      {"Dl", "L"},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that no latch carries over from the one before.
    MouseState mouse;
    EXPECT_EQ(ClicksAfter(mouse, c.messages), c.clicks) << c.messages;
  }
}

TEST(MouseState, DoubleClickFlagLastsUntilTheClickIsTaken) {
  MouseState mouse;
  mouse.OnLeftDown();
  mouse.OnLeftUp();
  ASSERT_TRUE(mouse.TakeLeftClick());
  mouse.OnLeftDoubleDown();
  EXPECT_TRUE(mouse.DoubleClick());
  EXPECT_EQ(mouse.LeftLatch(), MouseLatch::Pressed);
  // The double press has only reached Pressed. A take that fails must leave the flag alone, or the
  // click that follows would lose its double.
  EXPECT_FALSE(mouse.TakeLeftClick());
  EXPECT_TRUE(mouse.DoubleClick());
  mouse.OnLeftUp();
  EXPECT_TRUE(mouse.TakeLeftClick());
  EXPECT_FALSE(mouse.DoubleClick());
}

TEST(MouseState, WheelTakesWholeNotchesAndKeepsTheRest) {
  MouseState mouse;
  // 180 forward makes the sum -180: one notch of -120 is taken and -60 stays.
  mouse.OnWheel(180);  // forward
  EXPECT_EQ(mouse.TakeWheelNotches(), -1);
  EXPECT_EQ(mouse.WheelSum(), -60);
  EXPECT_EQ(mouse.TakeWheelNotches(), 0);
  // The kept -60 and this half notch add up to exactly -120, so nothing is left over.
  mouse.OnWheel(60);
  EXPECT_EQ(mouse.TakeWheelNotches(), -1);
  EXPECT_EQ(mouse.WheelSum(), 0);
  // Backward adds: 250 holds two notches, 240, and leaves 10.
  mouse.OnWheel(-250);  // backward
  EXPECT_EQ(mouse.TakeWheelNotches(), 2);
  EXPECT_EQ(mouse.WheelSum(), 10);
}

TEST(MouseState, WheelSumSaturatesWhenNobodyTakesIt) {
  MouseState mouse;
  // 70000 times 32768 is 2293760000, above the int32_t maximum of 2147483647, so the last messages
  // meet the limit.
  for (int i = 0; i < 70000; ++i) mouse.OnWheel(std::numeric_limits<int16_t>::min());
  EXPECT_EQ(mouse.WheelSum(), std::numeric_limits<int32_t>::max());
}

TEST(MouseState, PollReadsThePhysicalButtonsThroughTheSwap) {
  FakeInputHost host;
  InputState input(host, host);
  FakeMouse device;
  MouseState mouse;
  mouse.SetDevice(&device);
  EXPECT_FALSE(mouse.Reset(input));
  device.physicalLeft = true;
  mouse.PollButtons(input);
  EXPECT_TRUE(input.leftButtonHeld);
  EXPECT_FALSE(input.rightButtonHeld);

  device.swapped = true;
  // The swap is read in Reset, so setting it on the device does nothing until this call. Reset
  // also clears the held flag while the physical button is still down; only the next poll sets
  // flags again.
  EXPECT_TRUE(mouse.Reset(input));
  EXPECT_FALSE(input.leftButtonHeld);
  mouse.PollButtons(input);  // the physical left button is the secondary one
  EXPECT_FALSE(input.leftButtonHeld);
  EXPECT_TRUE(input.rightButtonHeld);
  device.physicalLeft = false;
  device.physicalRight = true;
  mouse.PollButtons(input);
  EXPECT_TRUE(input.leftButtonHeld);
}

TEST(MouseState, ResetForgetsLatchesAndWheel) {
  FakeInputHost host;
  InputState input(host, host);
  MouseState mouse;
  // Leaves a finished click, the double click flag and a wheel sum of 300 behind, so that each has
  // something to lose in Reset.
  mouse.OnLeftDoubleDown();
  mouse.OnLeftUp();
  mouse.OnWheel(-300);
  input.rightButtonHeld = true;
  EXPECT_FALSE(mouse.Reset(input));  // no device: nothing swapped
  EXPECT_FALSE(mouse.TakeLeftClick());
  EXPECT_FALSE(mouse.DoubleClick());
  EXPECT_EQ(mouse.WheelSum(), 0);
  EXPECT_FALSE(input.rightButtonHeld);
  // Polling without a device reads the buttons as up instead of calling through the null pointer.
  mouse.PollButtons(input);
  EXPECT_FALSE(input.leftButtonHeld);
}

TEST(MouseState, SetCursorPositionStoresThePointAndMovesThePointer) {
  FakeMouse device;
  MouseState mouse;
  mouse.OnMove({5, 6});
  mouse.SetCursorPosition({300, 200});  // no device yet: only the point
  EXPECT_EQ(mouse.Point(), (platform::IntPoint{300, 200}));
  // Still the starting value: the move made without a device did not reach it, and is not made up
  // for when the device is set.
  EXPECT_EQ(device.movedX, -1);
  mouse.SetDevice(&device);
  mouse.SetCursorPosition({400, 250});
  EXPECT_EQ(mouse.Point(), (platform::IntPoint{400, 250}));
  EXPECT_EQ(device.movedX, 400);
  EXPECT_EQ(device.movedY, 250);
}

}  // namespace
