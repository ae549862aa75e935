/*
 * Passes hand-made messages to RouteWindowInput and checks both its answer and its effect. Mouse
 * results are read from a real MouseState; key and character results come from the call list that
 * FakeInputHost records behind a real InputState.
 */
#include "shell/window_input.h"

#include <gtest/gtest.h>

#include "fake_input_host.h"

namespace {

using platform::MessageKind;
using platform::WindowMessage;

WindowMessage Message(MessageKind kind, uint32_t code = 0, int32_t x = 0, int32_t y = 0, int32_t wheel = 0) {
  WindowMessage m;
  m.kind = kind;
  m.code = code;
  // A message with a code gets repeat 1, the 0x1 at the end of the expected calls below.
  m.repeat = code ? 1 : 0;
  m.x = x;
  m.y = y;
  m.wheelDelta = wheel;
  return m;
}

TEST(WindowInput, MouseMessagesOnlySetLatchesAndKeysGoThroughTheInputState) {
  FakeInputHost host;
  InputState input(host, host);
  MouseState mouse;
  // The order matters: the full click comes before the double click, so its release is what the
  // left latch shows afterwards.
  for (const WindowMessage& m :
       {Message(MessageKind::MouseMove, 0, 120, 80), Message(MessageKind::LeftDown),
        Message(MessageKind::LeftUp), Message(MessageKind::LeftDoubleDown), Message(MessageKind::Wheel, 0, 0, 0, 120),
        Message(MessageKind::Wheel, 0, 0, 0, 99999), Message(MessageKind::KeyDown, 'A'),
        Message(MessageKind::Char, 'a'), Message(MessageKind::KeyUp, 'A')})
    EXPECT_TRUE(RouteWindowInput(m, mouse, input));
  EXPECT_EQ(mouse.Point(), (platform::IntPoint{120, 80}));
  EXPECT_EQ(mouse.LeftLatch(), MouseLatch::Released);  // the double click's press waits behind the click
  EXPECT_TRUE(mouse.DoubleClick());
  // The second delta, 99999, arrives clamped to 32767. Both count as negative in the sum, which is
  // wider than 16 bits.
  EXPECT_EQ(mouse.WheelSum(), -120 - 32767);  // a Windows delta is 16 bits
  // One KeyDown makes two calls, "keydown" and "key"; the mouse messages leave none.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"keydown 0x41 0x1", "key 0x41 0x1", "char 0x61 0x1",
                                                  "keyup 0x41 0x1"}));
}

TEST(WindowInput, WindowMessagesAreLeftToTheGameFlow) {
  FakeInputHost host;
  InputState input(host, host);
  MouseState mouse;
  for (MessageKind kind : {MessageKind::FocusGained, MessageKind::FocusLost, MessageKind::Minimized,
                           MessageKind::Restored, MessageKind::Maximized, MessageKind::SizeChanged,
                           MessageKind::Close, MessageKind::Quit, MessageKind::RenderDeviceReset})
    EXPECT_FALSE(RouteWindowInput(Message(kind), mouse, input));
  // A false answer must also mean that nothing reached the host.
  EXPECT_TRUE(host.calls.empty());
}

}  // namespace
