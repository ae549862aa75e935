/*
 * Runs real Window objects through creation, message polling, the OpenGL fallback and mode
 * switches, checking them both by their own methods and by SDL's queries. Each test makes its own
 * window, whose destructor releases the video subsystem again. Poll drains the focus message left
 * by Create along with SDL's queue, so a test that pushes its own events calls it first.
 */
#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

// Tests run with the dummy video driver: no display, no focus events.

std::vector<WindowMessage> Poll(Window& window) {
  std::vector<WindowMessage> messages;
  window.PollMessages(messages);
  return messages;
}

TEST(Window, CreationGivesTitleSizeAndFocus) {
  std::string error;
  auto window = Window::Create("Caf\xE9 \x80", false, {}, &error);
  ASSERT_TRUE(window) << error;
  // The title goes in as code page 1252 and SDL holds UTF-8: 0xE9 becomes C3 A9 and 0x80, the euro
  // sign, becomes E2 82 AC.
  EXPECT_STREQ(SDL_GetWindowTitle(window->SdlWindow()), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(window->ClientRect(), (IntRect{0, 0, 800, 600}));
  EXPECT_FALSE(window->IsFullScreen());
  EXPECT_TRUE(window->HasFocus());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

  // Create leaves its focus message in the pending list, which PollMessages reports ahead of SDL's
  // events.
  std::vector<WindowMessage> first = Poll(*window);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front().kind, MessageKind::FocusGained);
  for (size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i].kind, MessageKind::FocusGained);
}

TEST(Window, EventsComeOutAsMessagesAndTheCursorFollowsTheFocus) {
  // The rectangle holds edges, not sizes: 740 - 100 gives 640 and 580 - 100 gives 480.
  auto window = Window::Create("Pump", false, {100, 100, 740, 580});
  ASSERT_TRUE(window);
  EXPECT_EQ(window->ClientRect(), (IntRect{0, 0, 640, 480}));
  Poll(*window);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  SDL_PushEvent(&key);
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&lost);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);

  std::vector<MessageKind> kinds;
  std::vector<WindowMessage> messages;
  // The wait takes the first queued event and the poll inside it the rest, so one call returns
  // them all. Three events make four messages, as Return yields a KeyDown and a Char.
  window->WaitMessages(messages, 1000);
  for (const WindowMessage& m : messages) kinds.push_back(m.kind);
  EXPECT_EQ(kinds, (std::vector<MessageKind>{MessageKind::KeyDown, MessageKind::Char, MessageKind::FocusLost,
                                             MessageKind::Quit}));
  EXPECT_FALSE(window->HasFocus());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(Window, AskedForOpenGlOnADriverWithoutItIsMadeAllTheSame) {
  std::string error;
  auto window = Window::Create("No OpenGL", false, {}, &error, true);
  ASSERT_TRUE(window) << error;
  // The flag's absence shows that the window came from the second attempt, made without OpenGL.
  EXPECT_EQ(SDL_GetWindowFlags(window->SdlWindow()) & SDL_WINDOW_OPENGL, 0u);
  EXPECT_EQ(window->ClientRect(), (IntRect{0, 0, 800, 600}));
  EXPECT_TRUE(window->HasFocus());
}

TEST(Window, SwitchesBetweenFullScreenAndWindowedOnTheSameWindow) {
  auto window = Window::Create("Modes", true, {});
  ASSERT_TRUE(window);
  SDL_Window* sdl = window->SdlWindow();
  EXPECT_TRUE(window->IsFullScreen());
  IntRect display = window->DisplayRect();
  EXPECT_GT(display.Width(), 0);
  EXPECT_GT(display.Height(), 0);
  ASSERT_TRUE(window->SetFullScreen(false, {}));
  EXPECT_FALSE(window->IsFullScreen());
  EXPECT_EQ(window->ClientRect(), (IntRect{0, 0, 800, 600}));
  ASSERT_TRUE(window->SetFullScreen(true, {}));
  EXPECT_TRUE(window->IsFullScreen());
  // Switching modes must keep the SDL window, because the renderer draws into that pointer.
  EXPECT_EQ(window->SdlWindow(), sdl);
}

}  // namespace
}  // namespace platform
