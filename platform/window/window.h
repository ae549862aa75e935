#pragma once
// The game's one top-level window: windowed (a framed client area of a fixed
// size) or desktop full screen on the same window, never a display-mode
// change. Sizes and points are window pixels; nothing is scaled for the
// engine. While the window has the focus the system cursor is hidden over its
// client area (the engine draws its own).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/point.h"
#include "platform/os/rect.h"
#include "platform/window/mouse_device.h"
#include "platform/window/window_message.h"

struct SDL_Window;

namespace platform {

class Window final : public MouseDevice {
 public:
  // The client size of the windowed mode when the caller gives none.
  static constexpr int32_t kDefaultWidth = 800;
  static constexpr int32_t kDefaultHeight = 600;

  // Starts the video system, creates and shows the window and gives it the
  // focus; the first messages taken report that focus (some drivers never
  // send one). `title` is code page 1252. `windowedRect` is where the window
  // goes on the desktop in windowed mode, as PlacementOnScreen gives it: the
  // client area's size, and the corner of the frame a window manager puts
  // around it (the client area's corner without one); an empty one means the
  // default size, centred. `openGl` makes it ready for an OpenGL renderer where the video
  // driver has OpenGL (elsewhere it is made without). Null, with `error` set
  // when given, when it cannot be made.
  static std::unique_ptr<Window> Create(std::string_view title, bool fullScreen, const IntRect& windowedRect,
                                        std::string* error = nullptr, bool openGl = false);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Switches the same window between its modes; `windowedRect` as for Create.
  // False when the desktop refused (the window keeps its old mode).
  bool SetFullScreen(bool fullScreen, const IntRect& windowedRect);
  bool IsFullScreen() const;

  // The client area: on the desktop, and in its own pixels (0, 0, width, height).
  IntRect ClientRectOnScreen() const;
  IntRect ClientRect() const;
  // Where the window is, in the terms Create and SetFullScreen take: the
  // client area moved up and left by the frame's borders. Given back, it
  // puts the client area where it is now (a window manager places a window
  // by its frame's corner).
  IntRect PlacementOnScreen() const;
  // Where the desktop's pointer is, in client pixels, while it is over this
  // window; nothing when it is elsewhere or the desktop does not say.
  std::optional<IntPoint> PointerInClient() const;
  // (0, 0, width, height) of the desktop's display mode on the window's display.
  IntRect DisplayRect() const;

  bool HasFocus() const;
  void SetCursorVisible(bool visible);
  // Keeps the pointer inside a rectangle of the client area, or lets it go.
  void ConfineMouse(const IntRect& clientRect);
  void ReleaseMouse();
  // While captured, the mouse messages of a drag (the button's release above
  // all) reach this window wherever on the desktop the pointer is. False when
  // the desktop refused.
  bool CaptureMouse(bool capture);
  // Raises the window and restores it when minimised (a second start of the
  // program asks for this).
  void BringToFront();

  // Appends the messages of every waiting event, without blocking.
  void PollMessages(std::vector<WindowMessage>& out);
  // Waits up to `timeoutMs` for an event, then appends as PollMessages does.
  void WaitMessages(std::vector<WindowMessage>& out, int32_t timeoutMs);

  // MouseDevice. The desktop applies the user's button swap before events
  // reach the program, so the buttons read here are never swapped.
  bool ButtonsSwapped() const override;
  bool IsButtonDown(uint32_t virtualKey) const override;
  void MoveCursor(int32_t x, int32_t y) override;

  // For the renderer, which draws into this window.
  SDL_Window* SdlWindow() const { return window_; }

 private:
  struct State;
  Window(SDL_Window* window, std::unique_ptr<State> state);
  void Take(std::vector<WindowMessage>& out, size_t from);

  SDL_Window* window_;
  std::unique_ptr<State> state_;
};

}  // namespace platform
