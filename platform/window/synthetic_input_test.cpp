/*
 * Opens a real window, posts synthetic input and polls it back, checking that the messages match
 * the desktop's in kind, order and content.
 */
#include "platform/window/synthetic_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/window.h"

namespace platform {
namespace {

TEST(SyntheticInput, ComesOutAsTheDesktopsMouseMessages) {
  auto window = Window::Create("Synthetic", false, {});
  ASSERT_TRUE(window);
  std::vector<WindowMessage> messages;
  // Takes out what opening the window queued, so that the count further down covers the posted
  // events alone.
  window->PollMessages(messages);

  struct Step {
    SyntheticMouse action;
    MessageKind kind;
  } steps[] = {{SyntheticMouse::Move, MessageKind::MouseMove},   {SyntheticMouse::LeftDown, MessageKind::LeftDown},
               {SyntheticMouse::LeftUp, MessageKind::LeftUp},    {SyntheticMouse::RightDown, MessageKind::RightDown},
               {SyntheticMouse::RightUp, MessageKind::RightUp}};
  int32_t x = 10;
  // Each event gets its own x, 10 to 14, which ties every message to its step and shows that the
  // order held.
  for (const Step& step : steps) ASSERT_TRUE(PostSyntheticMouse(step.action, x++, 20));
  messages.clear();
  window->PollMessages(messages);
  // Stops the test on a mismatch, as the loop indexes `steps` by message number.
  ASSERT_EQ(messages.size(), std::size(steps));
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].kind, steps[i].kind);
    EXPECT_EQ(messages[i].x, 10 + static_cast<int32_t>(i));
    EXPECT_EQ(messages[i].y, 20);
  }
}

// Keys by SDL's names, pressed and let go; unknown names are no key.
TEST(SyntheticInput, KeyPressesComeOutAsTheDesktopsKeyMessages) {
  auto window = Window::Create("Synthetic", false, {});
  ASSERT_TRUE(window);
  std::vector<WindowMessage> messages;
  window->PollMessages(messages);
  const int32_t home = SyntheticKeyFromName("Home");
  // Stops here on 0, which is no key to post.
  ASSERT_NE(home, 0);
  EXPECT_EQ(SyntheticKeyFromName("Hoem"), 0);
  EXPECT_EQ(SyntheticKeyFromName(""), 0);
  ASSERT_TRUE(PostSyntheticKeyPress(home));
  messages.clear();
  window->PollMessages(messages);
  // Exactly two, because Home brings no control character between its press and release.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].kind, MessageKind::KeyDown);
  EXPECT_EQ(messages[1].kind, MessageKind::KeyUp);
  for (const WindowMessage& message : messages) EXPECT_EQ(message.code, 0x24u);  // the Home key's virtual key
}

}  // namespace
}  // namespace platform
