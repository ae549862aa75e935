#include "platform/window/window.h"

#include <SDL.h>

#include <optional>

#include "platform/os/codepage.h"
#include "platform/window/event_translation.h"
#include "platform/window/virtual_keys.h"

namespace platform {

struct Window::State {
  TranslationState translation;
  std::vector<WindowMessage> pending;  // reported before the first event
};

namespace {

struct Placement {
  int x, y, width, height;
};

Placement WindowedPlacement(const IntRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0)
    return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Window::kDefaultWidth, Window::kDefaultHeight};
  return {rect.left, rect.top, rect.Width(), rect.Height()};
}

// The whole of a display on the desktop; nothing when it is not known.
std::optional<Placement> DisplayPlacement(int display) {
  SDL_Rect bounds{};
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
    return std::nullopt;
  return Placement{bounds.x, bounds.y, bounds.w, bounds.h};
}

}  // namespace

std::unique_ptr<Window> Window::Create(std::string_view title, bool fullScreen, const IntRect& windowedRect,
                                       std::string* error, bool openGl) {
  // The close button and the desktop's close keys only ask (a Close
  // message): SDL would also post a quit when its last window is asked to
  // close, and a quit ends the program without the save question.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  Placement place = WindowedPlacement(windowedRect);
  // Full screen is asked of the window manager; without one, the window keeps
  // whatever size it was made with while SDL reports the display's. Made as
  // large as the display, it covers the screen either way.
  if (fullScreen) place = DisplayPlacement(0).value_or(place);
  const Uint32 flags = SDL_WINDOW_SHOWN | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  const std::string utf8 = Cp1252ToUtf8(title);
  SDL_Window* window = nullptr;
  // A driver without OpenGL refuses the flag.
  if (openGl)
    window = SDL_CreateWindow(utf8.c_str(), place.x, place.y, place.width, place.height, flags | SDL_WINDOW_OPENGL);
  if (!window) window = SDL_CreateWindow(utf8.c_str(), place.x, place.y, place.width, place.height, flags);
  if (!window) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  auto state = std::make_unique<State>();
  std::unique_ptr<Window> created(new Window(window, std::move(state)));
  SDL_RaiseWindow(window);
  SDL_StartTextInput();
  // The dummy and offscreen drivers never send a focus event.
  SDL_Event gained{};
  gained.type = SDL_WINDOWEVENT;
  gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  TranslateEvent(gained, created->state_->translation, created->state_->pending);
  created->SetCursorVisible(false);
  return created;
}

Window::Window(SDL_Window* window, std::unique_ptr<State> state) : window_(window), state_(std::move(state)) {}

Window::~Window() {
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::SetFullScreen(bool fullScreen, const IntRect& windowedRect) {
  if (fullScreen) {
    // As at creation: covering the display before asking, the window fills
    // the screen also where no window manager answers the request.
    if (!IsFullScreen()) {
      if (std::optional<Placement> place = DisplayPlacement(SDL_GetWindowDisplayIndex(window_))) {
        SDL_SetWindowPosition(window_, place->x, place->y);
        SDL_SetWindowSize(window_, place->width, place->height);
      }
    }
    return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  }
  if (SDL_SetWindowFullscreen(window_, 0) != 0) return false;
  Placement place = WindowedPlacement(windowedRect);
  SDL_SetWindowSize(window_, place.width, place.height);
  SDL_SetWindowPosition(window_, place.x, place.y);
  return true;
}

bool Window::IsFullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

IntRect Window::ClientRectOnScreen() const {
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &width, &height);
  return {x, y, x + width, y + height};
}

IntRect Window::PlacementOnScreen() const {
  IntRect rect = ClientRectOnScreen();
  int top = 0, left = 0;
  // Only a desktop with a window manager frames the window.
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) return rect;
  return {rect.left - left, rect.top - top, rect.right - left, rect.bottom - top};
}

std::optional<IntPoint> Window::PointerInClient() const {
  // SDL knows the pointer is over the window from the desktop's own events;
  // a driver without a desktop never says so.
  if (SDL_GetMouseFocus() != window_) return std::nullopt;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const IntRect client = ClientRectOnScreen();
  return IntPoint{x - client.left, y - client.top};
}

IntRect Window::ClientRect() const {
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  return {0, 0, width, height};
}

IntRect Window::DisplayRect() const {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return ClientRect();
  return {0, 0, mode.w, mode.h};
}

bool Window::HasFocus() const { return state_->translation.focused; }

void Window::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void Window::ConfineMouse(const IntRect& clientRect) {
  SDL_Rect rect{clientRect.left, clientRect.top, clientRect.Width(), clientRect.Height()};
  SDL_SetWindowMouseRect(window_, &rect);
}

void Window::ReleaseMouse() { SDL_SetWindowMouseRect(window_, nullptr); }

bool Window::CaptureMouse(bool capture) { return SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE) == 0; }

void Window::BringToFront() {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

void Window::PollMessages(std::vector<WindowMessage>& out) {
  size_t from = out.size();
  out.insert(out.end(), state_->pending.begin(), state_->pending.end());
  state_->pending.clear();
  SDL_Event event;
  while (SDL_PollEvent(&event)) TranslateEvent(event, state_->translation, out);
  Take(out, from);
}

void Window::WaitMessages(std::vector<WindowMessage>& out, int32_t timeoutMs) {
  size_t from = out.size();
  SDL_Event event;
  if (state_->pending.empty() && SDL_WaitEventTimeout(&event, timeoutMs))
    TranslateEvent(event, state_->translation, out);
  Take(out, from);
  PollMessages(out);
}

// The window's own share of the messages: the cursor follows the focus.
void Window::Take(std::vector<WindowMessage>& out, size_t from) {
  for (size_t i = from; i < out.size(); ++i) {
    if (out[i].kind == MessageKind::FocusGained) SetCursorVisible(false);
    if (out[i].kind == MessageKind::FocusLost) SetCursorVisible(true);
  }
}

bool Window::ButtonsSwapped() const { return false; }

bool Window::IsButtonDown(uint32_t virtualKey) const {
  const uint32_t buttons = state_->translation.buttonsHeld;
  if (virtualKey == vk::kLeftButton) return (buttons & SDL_BUTTON_LMASK) != 0;
  if (virtualKey == vk::kRightButton) return (buttons & SDL_BUTTON_RMASK) != 0;
  return false;
}

void Window::MoveCursor(int32_t x, int32_t y) { SDL_WarpMouseInWindow(window_, x, y); }

}  // namespace platform
